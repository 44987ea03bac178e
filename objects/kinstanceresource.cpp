/*
 * Gives the instance resource interface its virtual destructor, defined out of line.
 */
#include "objects/kinstanceresource.h"

KInstanceResource::~KInstanceResource() = default;
