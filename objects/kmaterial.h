#pragma once

#include <string>

#include "core/kobject.h"
#include "objects/kmaterialparameters.h"

class KHistory;
class KObjectScene;

// The drawing properties that a mesh's faces are drawn with. The scene owns
// its materials by id; the meshes refer to them by id. The change protocol,
// the setters and the record in the scene document join this class with the
// material editing.
class KMaterial : public KObject {
 public:
  // Default parameters with the given name; the fill colour is the next
  // colour of the run's default palette.
  KMaterial(KHistory* history, KObjectScene* scene, unsigned id, std::string name);
  ~KMaterial() override;

  // Drops flag 32 and passes the rest to the scene, unless the scene is the
  // sender.
  void Notify(KObject* sender, int flags) override;

  // The stored colours with alpha = transparency / 100.
  KColor GetFillColor() const;
  KColor GetLinesColor() const;
  KColor GetCartoonShaderLineColor() const;
  KColor GetPointsColor() const;
  KColor GetSpecularColor() const;

  KMaterialParameters Parameters;
  KHistory* History;
  KObjectScene* Scene;
  bool ChangePending = false;
  KMaterialParameters ParametersSnapshot;
  unsigned Id;

 private:
  KColor WithAlpha(const KColor& color) const;
};
