/*
 * Defines the projection record's defaulted constructor and destructor out of line.
 */
#include "core/kprojectioninfo.h"

KProjectionInfo::KProjectionInfo() = default;

KProjectionInfo::~KProjectionInfo() = default;
