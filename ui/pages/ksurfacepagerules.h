#pragma once

#include <optional>

// The rules of the surface page that depend on the surface's values alone:
// which fill controls a fill shader shows, which controls its shading and
// its lines leave usable, and which shading button shows a stored shading.
class KSurfacePageRules {
 public:
  // The fill controls in view: the texture's label, list and manager button;
  // the cartoon's levels, line colour and thickness; the fill colour.
  struct ShaderControls {
    bool texture;
    bool cartoon;
    bool fillColor;
    bool operator==(const ShaderControls&) const = default;
  };
  // 0 none, 1 solid colour, 2 cartoon, 3 texture; no value for any other
  // shader (the page then leaves the controls as they are).
  static std::optional<ShaderControls> ControlsOfShader(int fillShader);

  // Self illumination, specular colour and shininess: not with lighting off.
  static bool LightingControlsEnabled(int shading);
  // "Shaking lines" needs the lines; its range needs both.
  static bool ShakingLinesEnabled(bool surfaceLines);
  static bool LineRangeEnabled(bool surfaceLines, bool shakingLines);

  // The shading buttons in the order of the values: 0 lighting disabled,
  // 1 smooth, 2 flat; any other stored value shows smooth.
  enum ShadingRadio { RadioLightingDisabled = 0, RadioSmooth = 1, RadioFlat = 2 };
  static ShadingRadio RadioOfShading(int shading);
};
