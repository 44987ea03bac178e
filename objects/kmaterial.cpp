/*
 * Holds the settings of a scene material and changes, saves and loads them. The setters other than
 * SetName go through SetParameter with a flag set, Refresh or Rebuild, that says what has to be
 * redone. The colour getters put the transparency in as alpha. Save and Load handle the same 26
 * fields in the same order, so a change to one has to be matched in the other. Load and Assign
 * write the fields directly, without calling Notify.
 */
#include "objects/kmaterial.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

#include "core/kmemory.h"
#include "core/krecordreader.h"
#include "core/kstreamutils.h"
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
  // Taken last, so that the snapshot starts out with the name and the default colour already in
  // place.
  ParametersSnapshot = Parameters;
}

KMaterial::~KMaterial() = default;

void KMaterial::Notify(KObject* sender, int flags) {
  flags &= ~NotifyCreatorRefresh;
  // A notification sent by the scene itself is not handed back to it, and a material without a
  // scene passes nothing on.
  if (Scene != nullptr && sender != Scene) Scene->Notify(sender, flags);
}

std::unique_ptr<KHistoryItem> KMaterial::MakeParametersItem(KHistoryAction* action,
                                                            const KMaterialParameters& snapshot) {
  return MakeUniqueOrLog<KHistoryItemSceneMaterial>(nullptr, action, Scene, 2, this, &snapshot);
}

KColor KMaterial::WithAlpha(const KColor& color) const {
  KColor result = color;
  // Transparency counts in hundredths of alpha: 100 gives 1, 25 gives 0.25 and 0 gives 0. The
  // alpha held in the colour itself is replaced.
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

// The member pointer picks the colour to change, so the five colour setters share this code. The
// comparison goes through ToRGB, so a difference that the int form does not show counts as none.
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
// There is no commit argument: the change is passed on as committed at once, as in SetBlending.
void KMaterial::SetFillShader(int value) {
  SetParameter(&KMaterialParameters::FillShader, value, true, Refresh);
}
void KMaterial::SetShading(int value, bool commit) {
  // Shading and the texture are the two settings here that send Rebuild; the other setters send
  // Refresh.
  SetParameter(&KMaterialParameters::Shading, value, commit, Rebuild);
}
void KMaterial::SetSelfIllumination(float value, bool commit) {
  // A value out of range is stored as the nearest limit: 1.4 becomes 1 and -0.2 becomes 0.
  // Shininess works the same way up to 1000.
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
  // An unchanged name stops here, before a change is opened or anything is notified.
  if (name == Parameters.Name) return;
  BeginChange();
  EndChange();
  Parameters.Name = name;
  Notify(this, Refresh);
}

void KMaterial::Assign(const KMaterial& source) {
  // The name is set aside because the assignment would overwrite it, and it is put back last. Id,
  // Scene and the snapshot also stay as they are, since only Parameters is copied.
  std::string name = std::move(Parameters.Name);
  Parameters = source.Parameters;
  Parameters.Name = std::move(name);
}

bool KMaterial::Save(std::ostream& out, int& count) const {
  const KMaterialParameters& p = Parameters;
  int field = 0;
  std::string message;
  // Each call raises field before writing, so the message carries the number of the field that
  // failed. The && chain below stops there, with the earlier fields already written.
  auto save = [&](const auto& value) {
    message = "KMaterial Error during saving file (" + std::to_string(++field) + ")";
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
      return KStreamUtils::SaveText(out, count, value, message.c_str());
    else
      return KStreamUtils::Save(out, count, value, message.c_str());
  };
  // This order is the record's layout. The braces in int{...} refuse a narrowing conversion, so a
  // field widened beyond int would fail to compile rather than be cut short in the file.
  return save(p.FillColor) && save(p.LinesColor) && save(p.SurfaceLines) && save(p.ShakingLines) &&
         save(p.DoubleSided) && save(int{p.Shading}) && save(p.ReservedFlag) &&
         save(p.ReservedValue) && save(p.SelfIllumination) && save(p.SpecularEnabled) &&
         save(p.Shininess) && save(int{p.FillShader}) && save(p.LinesMaxRange) &&
         save(p.CartoonShaderLineColor) && save(p.CartoonShaderLineThickness) &&
         save(static_cast<unsigned>(p.CartoonShaderLevels)) && save(p.LinesThickness) &&
         save(p.SurfacePoints) && save(p.PointsSize) && save(p.PointsColor) &&
         save(static_cast<unsigned>(p.Transparency)) && save(int{p.Blending}) &&
         save(int{p.TextureId}) && save(p.Name) && save(static_cast<int>(Id)) &&
         save(p.SpecularColor);
}

bool KMaterial::Load(std::istream& in, int size) {
  // The fields are read straight into the live Parameters, so a failed read leaves those before it
  // already replaced.
  KMaterialParameters& p = Parameters;
  KRecordReader reader(in, size, "KMaterial");
  if (!reader.Read(p.FillColor, 1) || !reader.Read(p.LinesColor, 2) ||
      !reader.Read(p.SurfaceLines, 3) || !reader.Read(p.ShakingLines, 4) ||
      !reader.Read(p.DoubleSided, 5) || !reader.Read(p.Shading, 6) ||
      !reader.Read(p.ReservedFlag, 7) || !reader.Read(p.ReservedValue, 8) ||
      !reader.Read(p.SelfIllumination, 9) || !reader.Read(p.SpecularEnabled, 10))
    return false;
  // In a record without a specular colour this black stays; otherwise field 26 replaces it. With
  // the flag set and no stored colour, the object keeps the specular colour it had.
  if (!p.SpecularEnabled) p.SpecularColor = KColor(0.0f, 0.0f, 0.0f);
  // The levels and the transparency are stored unsigned; their bits go into
  // the int fields as they are.
  std::uint32_t levels = 0;
  std::uint32_t transparency = 0;
  std::int32_t id = 0;
  if (!reader.Read(p.Shininess, 11) || !reader.Read(p.FillShader, 12) ||
      !reader.Read(p.LinesMaxRange, 13) || !reader.Read(p.CartoonShaderLineColor, 14) ||
      !reader.Read(p.CartoonShaderLineThickness, 15) || !reader.Read(levels, 16))
    return false;
  // A value of -1 is saved as 4294967295 and comes back here as -1.
  p.CartoonShaderLevels = static_cast<std::int32_t>(levels);
  if (!reader.Read(p.LinesThickness, 17) || !reader.Read(p.SurfacePoints, 18) ||
      !reader.Read(p.PointsSize, 19) || !reader.Read(p.PointsColor, 20) ||
      !reader.Read(transparency, 21))
    return false;
  p.Transparency = static_cast<std::int32_t>(transparency);
  if (!reader.Read(p.Blending, 22) || !reader.Read(p.TextureId, 23) ||
      !reader.ReadDocumentText(p.Name, 24) || !reader.Read(id, 25))
    return false;
  // The stored id replaces the one given to the constructor.
  Id = static_cast<unsigned>(id);
  // Older records end before the specular colour.
  if (reader.Remaining() >= 4 && !reader.Read(p.SpecularColor, 26)) return false;
  // Passes over what the record holds beyond the known fields. A rest of one to three bytes after
  // field 25 is too short for a colour and is left to this call as well.
  return reader.SkipRest("KMaterial Error during loading file (skip)");
}
