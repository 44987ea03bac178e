#include "objects/kmaterial.h"

#include <utility>

#include "core/kmemory.h"
#include "objects/khistoryitemscenematerial.h"
#include "objects/kobjectscene.h"

namespace {

// Flags of a change that the surfaces show at once, and of one that
// rebuilds the meshes.
constexpr int Refresh = NotifyCreatorRefresh | NotifyRedraw | NotifyModified;
constexpr int Rebuild = NotifyRebuild | NotifyRedraw | NotifyModified;

float Clamp(float value, float minimum, float maximum) {
  return value < minimum ? minimum : (value > maximum ? maximum : value);
}

}  // namespace

KMaterial::KMaterial(KHistory* history, KObjectScene* scene, unsigned id, std::string name)
    : History(history), Scene(scene), Id(id) {
  Parameters.Name = std::move(name);
  Parameters.FillColor.NextDefaultColor();
  ParametersSnapshot = Parameters;
}

KMaterial::~KMaterial() = default;

void KMaterial::Notify(KObject* sender, int flags) {
  flags &= ~NotifyCreatorRefresh;
  if (Scene != nullptr && sender != Scene) Scene->Notify(sender, flags);
}

std::unique_ptr<KHistoryItem> KMaterial::MakeParametersItem(KHistoryAction* action,
                                                            const KMaterialParameters& snapshot) {
  return MakeUniqueOrLog<KHistoryItemSceneMaterial>(nullptr, action, Scene, 2, this, &snapshot);
}

KColor KMaterial::WithAlpha(const KColor& color) const {
  KColor result = color;
  result.a = static_cast<float>(static_cast<long double>(Parameters.Transparency) * 0.01L);
  return result;
}

KColor KMaterial::GetFillColor() const { return WithAlpha(Parameters.FillColor); }
KColor KMaterial::GetLinesColor() const { return WithAlpha(Parameters.LinesColor); }
KColor KMaterial::GetCartoonShaderLineColor() const {
  return WithAlpha(Parameters.CartoonShaderLineColor);
}
KColor KMaterial::GetPointsColor() const { return WithAlpha(Parameters.PointsColor); }
KColor KMaterial::GetSpecularColor() const { return WithAlpha(Parameters.SpecularColor); }

void KMaterial::SetColor(KColor KMaterialParameters::*field, int rgb, bool commit) {
  // The snapshot's colour is compared as the int the setter was given.
  SetParameter(field, KColor(rgb), commit, Refresh,
               [rgb](const KColor& before, const KColor&) { return before.ToRGB() == rgb; });
}

void KMaterial::SetFillShaderColor(int rgb, bool commit) {
  SetColor(&KMaterialParameters::FillColor, rgb, commit);
}
void KMaterial::SetSpecularColor(int rgb, bool commit) {
  SetColor(&KMaterialParameters::SpecularColor, rgb, commit);
}
void KMaterial::SetLinesColor(int rgb, bool commit) {
  SetColor(&KMaterialParameters::LinesColor, rgb, commit);
}
void KMaterial::SetPointsColor(int rgb, bool commit) {
  SetColor(&KMaterialParameters::PointsColor, rgb, commit);
}
void KMaterial::SetCartoonShaderLineColor(int rgb, bool commit) {
  SetColor(&KMaterialParameters::CartoonShaderLineColor, rgb, commit);
}
void KMaterial::SetSurfaceLines(bool value, bool commit) {
  SetParameter(&KMaterialParameters::SurfaceLines, value, commit, Refresh);
}
void KMaterial::SetDoubleSided(bool value, bool commit) {
  SetParameter(&KMaterialParameters::DoubleSided, value, commit, Refresh);
}
void KMaterial::SetShakingLines(bool value, bool commit) {
  SetParameter(&KMaterialParameters::ShakingLines, value, commit, Refresh);
}
void KMaterial::SetFillShader(int value) {
  SetParameter(&KMaterialParameters::FillShader, value, true, Refresh);
}
void KMaterial::SetShading(int value, bool commit) {
  SetParameter(&KMaterialParameters::Shading, value, commit, Rebuild);
}
void KMaterial::SetSelfIllumination(float value, bool commit) {
  SetParameter(&KMaterialParameters::SelfIllumination, Clamp(value, 0.0f, 1.0f), commit, Refresh);
}
void KMaterial::SetShininess(float value, bool commit) {
  SetParameter(&KMaterialParameters::Shininess, Clamp(value, 0.0f, 1000.0f), commit, Refresh);
}
void KMaterial::SetTransparency(int value, bool commit) {
  SetParameter(&KMaterialParameters::Transparency, value, commit, Refresh);
}
void KMaterial::SetBlending(int value) {
  SetParameter(&KMaterialParameters::Blending, value, true, Refresh);
}
void KMaterial::SetLinesThickness(float value, bool commit) {
  SetParameter(&KMaterialParameters::LinesThickness, value, commit, Refresh);
}
void KMaterial::SetSurfacePoints(bool value, bool commit) {
  SetParameter(&KMaterialParameters::SurfacePoints, value, commit, Refresh);
}
void KMaterial::SetPointsSize(float value, bool commit) {
  SetParameter(&KMaterialParameters::PointsSize, value, commit, Refresh);
}
void KMaterial::SetCartoonShaderLineThickness(float value, bool commit) {
  SetParameter(&KMaterialParameters::CartoonShaderLineThickness, value, commit, Refresh);
}
void KMaterial::SetCartoonShaderLevels(int value, bool commit) {
  SetParameter(&KMaterialParameters::CartoonShaderLevels, value, commit, Refresh);
}
void KMaterial::SetCartoonLineRange(float value, bool commit) {
  SetParameter(&KMaterialParameters::LinesMaxRange, value, commit, Refresh);
}
void KMaterial::SetTexture(int textureId, bool commit) {
  SetParameter(&KMaterialParameters::TextureId, textureId, commit, Rebuild);
}

void KMaterial::SetName(const std::string& name) {
  if (name == Parameters.Name) return;
  BeginChange();
  EndChange();
  Parameters.Name = name;
  Notify(this, Refresh);
}
