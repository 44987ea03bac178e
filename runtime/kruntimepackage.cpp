/*
 * Wraps the embedded package's array and length in a span, without copying.
 */
#include "runtime/kruntimepackage.h"

std::span<const uint8_t> GetRuntimePackage() { return {g_RuntimePackage, g_RuntimePackageLength}; }
