// Installs the creators of primitives/ before main, as the program's entry
// does at its start: every test program, fuzz target and benchmark that
// links a library at or above primitives/ gets this file
// (ombrisk_creators_at_start in cmake/ombrisk.cmake) instead of installing
// the factory by hand.
#include "primitives/kgeometryresourcebasecreator.h"

namespace {

const bool installed = (InstallGeometryResourceCreators(), true);

}  // namespace
