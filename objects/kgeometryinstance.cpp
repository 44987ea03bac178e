/*
 * Holds the setters, cloning and record formats of a placed mesh. Most setters hand a member of
 * the parameters to SetParameter with the commit flag and the notification to send; the mouse-over
 * event and the tween also adjust related values. Save writes the current record and Load reads it
 * back in the same order, while LoadParameters reads two older layouts. Both readers work on
 * copies and store parameters, id and resource id together at the end, so a failure part way
 * changes nothing.
 */
#include "objects/kgeometryinstance.h"

#include <utility>

#include "core/kmemory.h"
#include "core/krecordreader.h"
#include "core/kstreamutils.h"
#include "objects/khistoryitemscenegeometryinstance.h"

namespace {

using P = KGeometryInstanceParameters;

// Colours are compared in packed form, so two that pack to the same number count as no change.
bool SameRGB(const KColor& before, int rgb) { return before.ToRGB() == rgb; }

}  // namespace

// The resource id is stored as given, with no check that the scene has such a resource. The tracks
// are started last, once the instance's own fields are set.
KGeometryInstance::KGeometryInstance(KObjectScene* scene, KHistory* history,
                                     const std::string& name, unsigned id, unsigned resourceId)
    : KTransformNode(scene, history, name, id), ResourceId(resourceId) {
  StartTracks();
}

KGeometryInstance::~KGeometryInstance() = default;

// The item takes the snapshot it is handed, not the current parameters, so the state before a
// change can be recorded after the change is made.
std::unique_ptr<KHistoryItem> KGeometryInstance::MakeParametersItem(
    KHistoryAction* action, const KGeometryInstanceParameters& snapshot) {
  return MakeUniqueOrLog<KHistoryItemSceneGeometryInstance>(nullptr, action, Scene, 2, this,
                                                            &snapshot);
}

void KGeometryInstance::Clone(const KGeometryInstance* source, unsigned flags) {
  if (source == nullptr) return;
  // Settings go first because CloneTracks then decides the pose; in the other order the copied
  // pose would overwrite its result. Id and ResourceId are not in Parameters and stay the clone's
  // own.
  CopyParametersKeepingName(source->Parameters);
  CloneTracks(*source, flags);
}

void KGeometryInstance::SetMouseClickEvent(int value, bool commit) {
  SetParameter(&P::MouseClickEvent, static_cast<std::int32_t>(value), commit, NotifyModified);
}

void KGeometryInstance::SetLinkTarget(int value, bool commit) {
  SetParameter(&P::LinkTarget, static_cast<std::int32_t>(value), commit, NotifyModified);
}

void KGeometryInstance::SetLinkURL(const std::string& value, bool commit) {
  SetParameter(&P::LinkURL, value, commit, NotifyModified,
               [](const std::string& before, const std::string& url) {
                 // Only the text before the first NUL counts: "ab" and "ab" followed by a NUL and
                 // "c" are the same link. Without a NUL, find gives npos and substr takes the
                 // whole text.
                 return before.substr(0, before.find('\0')) == url.substr(0, url.find('\0'));
               });
}

void KGeometryInstance::SetMouseClickCamera(unsigned value, bool commit) {
  SetParameter(&P::MouseClickCamera, static_cast<std::uint32_t>(value), commit, NotifyModified);
}

void KGeometryInstance::SetMouseClickTransition(unsigned value, bool commit) {
  SetParameter(&P::MouseClickTransition, static_cast<std::uint32_t>(value), commit, NotifyModified);
}

void KGeometryInstance::SetMouseOverEvent(int value, bool commit) {
  // The change is opened before the points are touched, so that their reset belongs to the same
  // change as the new event.
  BeginChange();
  // The old event must be compared before SetParameter stores the new one. Going from 11 to 12
  // resets the points, choosing 12 again keeps them, and so does an event outside 11 to 13. The
  // neutral scale is 1, not 0.
  if (value != Parameters.MouseOverEvent && value >= 11 && value <= 13) {
    Parameters.MouseOverMove = KPoint();
    Parameters.MouseOverScale = KPoint(1.0f, 1.0f, 1.0f);
    Parameters.MouseOverRotate = KPoint();
  }
  SetParameter(&P::MouseOverEvent, static_cast<std::int32_t>(value), commit, NotifyModified);
}

void KGeometryInstance::SetMouseOverTransition(unsigned value, bool commit) {
  SetParameter(&P::MouseOverTransition, static_cast<std::uint32_t>(value), commit, NotifyModified);
}

void KGeometryInstance::SetTween(int type, bool commit) {
  // The notification is held back with 0 and sent at the end, so listeners see the new type
  // together with its parameters.
  SetParameter(&P::TweenType, static_cast<std::int32_t>(type), commit, 0);
  // The defaults are set even when the type is the one already chosen, so tuned values are lost.
  // SetTween(5) gives 5, -1, -1; a following SetTween(2) sets only the first to 1 and leaves the
  // other two at -1. Other types leave all three alone.
  if (type >= 1 && type <= 3) {
    Parameters.TweenParameter = 1.0f;
  } else if (type >= 4 && type <= 6) {
    Parameters.TweenParameter = 5.0f;
    Parameters.TweenParameter1 = -1.0f;
    Parameters.TweenParameter2 = -1.0f;
  }
  Notify(this, NotifyModified);
}

void KGeometryInstance::SetTweenParameter(float value, bool commit) {
  SetParameter(&P::TweenParameter, value, commit, NotifyModified);
}

void KGeometryInstance::SetTweenParameter1(float value, bool commit) {
  SetParameter(&P::TweenParameter1, value, commit, NotifyModified);
}

void KGeometryInstance::SetTweenParameter2(float value, bool commit) {
  SetParameter(&P::TweenParameter2, value, commit, NotifyModified);
}

void KGeometryInstance::SetColor(int rgb, bool commit) {
  // The test ignores the new KColor and compares the old colour with the number the caller gave.
  SetParameter(&P::FillColor, KColor(rgb), commit, NotifyModified,
               [rgb](const KColor& before, const KColor&) { return SameRGB(before, rgb); });
}

void KGeometryInstance::SetColor2(int rgb, bool commit) {
  SetParameter(&P::LinesColor, KColor(rgb), commit, NotifyModified,
               [rgb](const KColor& before, const KColor&) { return SameRGB(before, rgb); });
}

void KGeometryInstance::SetMouseOverMove(float x, float y, float z, bool commit) {
  SetParameter(&P::MouseOverMove, KPoint(x, y, z), commit, NotifyModified);
}

void KGeometryInstance::SetMouseOverRotate(float x, float y, float z, bool commit) {
  SetParameter(&P::MouseOverRotate, KPoint(x, y, z), commit, NotifyModified);
}

void KGeometryInstance::SetMouseOverScale(float x, float y, float z, bool commit) {
  SetParameter(&P::MouseOverScale, KPoint(x, y, z), commit, NotifyModified);
}

bool KGeometryInstance::Save(std::ostream& out, int& counter) const {
  using S = KStreamUtils;
  const P& p = Parameters;
  // The empty first entry lets field n use M[n], the same numbers that Load gives to its reads.
  // Keep both in step when a field is added.
  static const char* const M[] = {
      nullptr,
      "KGeometryInstance Error during saving file (1)",
      "KGeometryInstance Error during saving file (2)",
      "KGeometryInstance Error during saving file (3)",
      "KGeometryInstance Error during saving file (4)",
      "KGeometryInstance Error during saving file (5)",
      "KGeometryInstance Error during saving file (6)",
      "KGeometryInstance Error during saving file (7)",
      "KGeometryInstance Error during saving file (8)",
      "KGeometryInstance Error during saving file (9)",
      "KGeometryInstance Error during saving file (10)",
      "KGeometryInstance Error during saving file (11)",
      "KGeometryInstance Error during saving file (12)",
      "KGeometryInstance Error during saving file (13)",
      "KGeometryInstance Error during saving file (14)",
      "KGeometryInstance Error during saving file (15)",
      "KGeometryInstance Error during saving file (16)",
      "KGeometryInstance Error during saving file (17)",
      "KGeometryInstance Error during saving file (18)",
      "KGeometryInstance Error during saving file (19)",
      "KGeometryInstance Error during saving file (20)",
      "KGeometryInstance Error during saving file (21)",
      "KGeometryInstance Error during saving file (22)",
      "KGeometryInstance Error during saving file (23)",
      "KGeometryInstance Error during saving file (24)",
      "KGeometryInstance Error during saving file (25)",
  };
  // The order of this chain is the file format. It stops at the first write that fails, so what
  // was written before stays in the stream and the caller must treat the record as incomplete. The
  // casts pick the overload for each value; the base rotation goes out as a plain point. The base
  // layer at the end is four points of 12 bytes, the 48 bytes between a record of 113 and one of
  // 161.
  return S::Save(out, counter, p.Visible, M[1]) && S::SaveText(out, counter, p.Name, M[2]) &&
         S::Save(out, counter, static_cast<int>(Id), M[3]) &&
         S::Save(out, counter, static_cast<int>(ResourceId), M[4]) &&
         S::Save(out, counter, p.Pivot, M[5]) &&
         S::Save(out, counter, static_cast<int>(p.MouseClickEvent), M[6]) &&
         S::Save(out, counter, static_cast<int>(p.LinkTarget), M[7]) &&
         S::SaveText(out, counter, p.LinkURL, M[8]) &&
         S::Save(out, counter, static_cast<unsigned>(p.MouseClickTransition), M[9]) &&
         S::Save(out, counter, static_cast<unsigned>(p.MouseClickCamera), M[10]) &&
         S::Save(out, counter, static_cast<int>(p.MouseOverEvent), M[11]) &&
         S::Save(out, counter, static_cast<unsigned>(p.MouseOverTransition), M[12]) &&
         S::Save(out, counter, static_cast<int>(p.TweenType), M[13]) &&
         S::Save(out, counter, p.TweenParameter, M[14]) &&
         S::Save(out, counter, p.TweenParameter1, M[15]) &&
         S::Save(out, counter, p.TweenParameter2, M[16]) &&
         S::Save(out, counter, p.FillColor, M[17]) && S::Save(out, counter, p.LinesColor, M[18]) &&
         S::Save(out, counter, p.MouseOverMove, M[19]) &&
         S::Save(out, counter, p.MouseOverScale, M[20]) &&
         S::Save(out, counter, p.MouseOverRotate, M[21]) &&
         S::Save(out, counter, p.BasePivot, M[22]) &&
         S::Save(out, counter, p.BasePosition, M[23]) &&
         S::Save(out, counter, p.BaseScale, M[24]) &&
         S::Save(out, counter, static_cast<const KPoint&>(p.BaseRotation), M[25]);
}

bool KGeometryInstance::Load(std::istream& in, std::int64_t size) {
  KRecordReader reader(in, size, "KGeometryInstance");
  // The copy starts from the present parameters, so fields the record does not carry keep their
  // values: the animated pose, the group membership and, in a short record, the base layer.
  P p = Parameters;
  std::uint32_t id = Id;
  std::uint32_t resourceId = ResourceId;
  if (!reader.Read(p.Visible, 1) || !reader.ReadDocumentText(p.Name, 2) || !reader.Read(id, 3) ||
      !reader.Read(resourceId, 4) || !reader.Read(p.Pivot, 5) ||
      !reader.Read(p.MouseClickEvent, 6) || !reader.Read(p.LinkTarget, 7) ||
      !reader.ReadDocumentText(p.LinkURL, 8) || !reader.Read(p.MouseClickTransition, 9) ||
      !reader.Read(p.MouseClickCamera, 10) || !reader.Read(p.MouseOverEvent, 11) ||
      !reader.Read(p.MouseOverTransition, 12) || !reader.Read(p.TweenType, 13) ||
      !reader.Read(p.TweenParameter, 14) || !reader.Read(p.TweenParameter1, 15) ||
      !reader.Read(p.TweenParameter2, 16) || !reader.Read(p.FillColor, 17) ||
      !reader.Read(p.LinesColor, 18) || !reader.Read(p.MouseOverMove, 19) ||
      !reader.Read(p.MouseOverScale, 20) || !reader.Read(p.MouseOverRotate, 21))
    return false;
  // The base layer is there only when the record goes on; a record that
  // ends inside it fails at the field it cuts.
  if (reader.Remaining() != 0 &&
      (!reader.Read(p.BasePivot, 22) || !reader.Read(p.BasePosition, 23) ||
       !reader.Read(p.BaseScale, 24) || !reader.Read(p.BaseRotation, 25)))
    return false;
  if (!reader.SkipRest(22)) return false;
  // Nothing can fail from here on. The new state is stored without an undo item or a notification,
  // so a caller that needs either must see to it.
  Parameters = std::move(p);
  Id = id;
  ResourceId = resourceId;
  return true;
}

bool KGeometryInstance::LoadParameters(std::istream& in, std::int64_t size, int version) {
  // Other versions are turned away before a byte is read, so the stream has not moved.
  if (version != 1 && version != 2) return false;
  KRecordReader reader(in, size, "KGeometryInstance::LoadParameters");
  P p = Parameters;
  std::uint32_t id = Id;
  std::uint32_t resourceId = ResourceId;
  // Field 20 is one byte with no place in the current parameters; it is read only to bring the
  // stream to field 21.
  std::uint8_t ignored = 0;
  const char* memory = "KGeometryInstance::LoadParameters memory error";
  // The older layout stores a colour as separate r, g and b values. All three reads share one
  // field number, so a failure names the colour and not the component.
  auto readRGB = [&](KColor& color, int n) {
    return reader.Read(color.r, n) && reader.Read(color.g, n) && reader.Read(color.b, n);
  };
  // This order differs from Load: the click transition and camera come after the mouse-over
  // points, and each text takes two field numbers. There is no base layer, so the instance keeps
  // the one it has.
  if (!reader.Read(p.Visible, 1) || !reader.ReadDocumentText16(p.Name, 2, 3, memory) ||
      !reader.Read(id, 4) || !reader.Read(resourceId, 5) || !reader.Read(p.Pivot, 6) ||
      !reader.Read(p.MouseClickEvent, 7) || !reader.Read(p.LinkTarget, 8) ||
      !reader.ReadDocumentText16(p.LinkURL, 9, 10, memory) || !reader.Read(p.MouseOverEvent, 11) ||
      !reader.Read(p.MouseOverTransition, 12) || !reader.Read(p.TweenType, 13) ||
      !reader.Read(p.TweenParameter, 14) || !readRGB(p.FillColor, 15) ||
      !readRGB(p.LinesColor, 16) || !reader.Read(p.MouseOverMove, 17) ||
      !reader.Read(p.MouseOverScale, 18) || !reader.Read(p.MouseOverRotate, 19) ||
      !reader.Read(ignored, 20) || !reader.Read(p.MouseClickTransition, 21) ||
      !reader.Read(p.MouseClickCamera, 22))
    return false;
  // Version 1 ends after field 22, and bytes left over mean a damaged record. It carries only the
  // first tween parameter, so the other two keep their present values; version 2 adds them as
  // fields 23 and 24.
  if (version == 1) {
    if (reader.Remaining() != 0)
      return reader.Fail("KGeometryInstance::LoadParameters file corruption");
  } else if (!reader.Read(p.TweenParameter1, 23) || !reader.Read(p.TweenParameter2, 24)) {
    return false;
  }
  Parameters = std::move(p);
  Id = id;
  ResourceId = resourceId;
  return true;
}
