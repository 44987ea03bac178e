/*
 * Translates the numbers stored in a surface into what the page shows and allows, without state
 * and without touching a control. KSurfacePage asks during Refresh and in the getter of its
 * shading buttons.
 */
#include "ui/pages/ksurfacepagerules.h"

std::optional<KSurfacePageRules::ShaderControls> KSurfacePageRules::ControlsOfShader(
    int fillShader) {
  switch (fillShader) {
    case 0:
      return ShaderControls{false, false, false};
    case 1:
      return ShaderControls{false, false, true};
    // Cartoon keeps the fill colour in view beside its own controls.
    case 2:
      return ShaderControls{false, true, true};
    case 3:
      return ShaderControls{true, false, false};
    default:
      return std::nullopt;
  }
}

bool KSurfacePageRules::LightingControlsEnabled(int shading) { return shading != 0; }

bool KSurfacePageRules::ShakingLinesEnabled(bool surfaceLines) { return surfaceLines; }

bool KSurfacePageRules::LineRangeEnabled(bool surfaceLines, bool shakingLines) {
  return surfaceLines && shakingLines;
}

// Value 1 needs no test: it falls through to smooth, as a stray 5 does.
KSurfacePageRules::ShadingRadio KSurfacePageRules::RadioOfShading(int shading) {
  if (shading == 0) return RadioLightingDisabled;
  if (shading == 2) return RadioFlat;
  return RadioSmooth;
}
