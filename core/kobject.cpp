/*
 * Defines the virtual destructor of the scene objects' root out of line.
 */
#include "core/kobject.h"

KObject::~KObject() = default;
