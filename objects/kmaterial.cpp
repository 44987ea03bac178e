#include "objects/kmaterial.h"

#include <utility>

#include "objects/kobjectscene.h"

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
