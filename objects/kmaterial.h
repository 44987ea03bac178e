#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "core/kobject.h"
#include "history/kparametersedit.h"
#include "objects/kmaterialparameters.h"

class KHistory;
class KHistoryAction;
class KHistoryItem;
class KObjectScene;

// The drawing properties that a mesh's faces are drawn with. The scene owns
// its materials by id; the meshes refer to them by id. Parameters,
// ParametersSnapshot, ChangePending and the change protocol (BeginChange,
// EndChange, CancelChange) come from KEditableParameters: an edit becomes
// one KHistoryItemSceneMaterial, always an undo step of its own.
class KMaterial : public KObject, public KEditableParameters<KMaterial, KMaterialParameters> {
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

  // The setters of the surface page (value, commit): each stores the value
  // and notifies 32|1|2 (SetShading and SetTexture 4|1|2); a committing call
  // records one undo step unless the value is the one the change began
  // with. Colours come as 0xRRGGBB and are compared as such; the two
  // setters without a commit flag always commit.
  void SetFillShaderColor(int rgb, bool commit);
  void SetSpecularColor(int rgb, bool commit);
  void SetLinesColor(int rgb, bool commit);
  void SetSurfaceLines(bool value, bool commit);
  void SetDoubleSided(bool value, bool commit);
  void SetShakingLines(bool value, bool commit);
  void SetFillShader(int value);
  void SetShading(int value, bool commit);
  void SetSelfIllumination(float value, bool commit);  // into 0 .. 1
  void SetShininess(float value, bool commit);         // into 0 .. 1000
  void SetTransparency(int value, bool commit);
  void SetBlending(int value);
  void SetLinesThickness(float value, bool commit);
  void SetSurfacePoints(bool value, bool commit);
  void SetPointsSize(float value, bool commit);
  void SetPointsColor(int rgb, bool commit);
  void SetCartoonShaderLineColor(int rgb, bool commit);
  void SetCartoonShaderLineThickness(float value, bool commit);
  void SetCartoonShaderLevels(int value, bool commit);
  void SetCartoonLineRange(float value, bool commit);
  void SetTexture(int textureId, bool commit);
  // Another name: one undo step and 32|1|2; the same name: nothing.
  void SetName(const std::string& name);

  // Records the open change as an undo step of its own: a material's change
  // never joins another step.
  void EndChange() { KEditableParameters::EndChange(); }

  // Every field of the source's parameters but the name; no undo step, no
  // notification, the snapshot untouched.
  void Assign(const KMaterial& source);

  // The record in the scene document (26 fields, 86 bytes and the name).
  // Save adds every field's size to count (on a KCountingStream it only
  // counts). Load reads a record of size bytes: a
  // record that ends before the specular colour keeps the one it has (black
  // when the record's specular flag is off), and what a longer record holds
  // after it is skipped. Load fails (logged) at the first field that the
  // record or the stream cannot hold; the fields read so far stay.
  bool Save(std::ostream& out, int& count) const;
  bool Load(std::istream& in, int size);

  KHistory* History;
  KObjectScene* Scene;
  unsigned Id;

 private:
  friend class KEditableParameters<KMaterial, KMaterialParameters>;
  KHistory* ParametersHistory() const { return History; }
  std::unique_ptr<KHistoryItem> MakeParametersItem(KHistoryAction* action,
                                                   const KMaterialParameters& snapshot);

  void SetColor(KColor KMaterialParameters::*field, int rgb, bool commit);
  KColor WithAlpha(const KColor& color) const;
};
