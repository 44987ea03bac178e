/*
 * Defines the creator interface's destructor out of line, in one place.
 */
#include "mesh/kgeometryresourcecreator.h"

KGeometryResourceCreator::~KGeometryResourceCreator() = default;
