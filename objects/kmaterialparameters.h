#pragma once

#include <cstdint>
#include <string>

#include "core/kcolor.h"

// The editable record of a material (a surface in the user interface).
struct KMaterialParameters {
  KColor FillColor;  // the material's constructor picks it from the palette
  KColor LinesColor{1.0f, 1.0f, 1.0f};
  bool SurfaceLines = false;
  bool ShakingLines = false;
  bool DoubleSided = false;
  std::int32_t Shading = 1;  // 0 lighting disabled, 1 smooth, 2 flat
  bool ReservedFlag = false;
  float ReservedValue = 0.025f;
  float SelfIllumination = 0.1f;
  bool SpecularEnabled = true;
  float Shininess = 20.0f;
  std::int32_t FillShader = 1;  // 0 none, 1 solid colour, 2 cartoon, 3 texture
  float LinesMaxRange = 0.02f;
  KColor CartoonShaderLineColor;
  float CartoonShaderLineThickness = 3.0f;
  std::int32_t CartoonShaderLevels = 5;
  float LinesThickness = 1.0f;
  bool SurfacePoints = false;
  float PointsSize = 2.0f;
  KColor PointsColor{1.0f, 1.0f, 1.0f};
  std::int32_t Transparency = 100;  // opacity in percent; 100 is opaque
  std::int32_t Blending = 0;        // 0 normal, 1 add
  std::int32_t TextureId = 0;       // the texture of the texture fill; 0 none
  std::string Name;
  KColor SpecularColor{1.0f, 1.0f, 1.0f};
};
