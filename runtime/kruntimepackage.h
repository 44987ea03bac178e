#pragma once

#include <cstdint>
#include <span>

// The ActionScript package "Ombrisk3D.swc" the program carries: a SWC
// archive with the runtime library that the template movie plays, for the
// projects that developers build around a published scene.
extern const unsigned char g_RuntimePackage[];
extern const uint32_t g_RuntimePackageLength;

// The package's bytes.
std::span<const uint8_t> GetRuntimePackage();
