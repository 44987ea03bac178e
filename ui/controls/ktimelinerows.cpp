/*
 * Turns a scene into the flat row list of the timeline and leads row ids back to objects and
 * splines. Build runs a RowBuilder over the scene, which appends each object and then the track
 * rows TrackRowIds names for it. FindTrack and ObjectKeyFrames both walk the list Tracks gives. No
 * state is kept between calls, and callers do not own the spline pointers they get.
 */
#include "ui/controls/ktimelinerows.h"

#include <algorithm>
#include <set>

#include "objects/kbezierspline.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "scene/kscene.h"

namespace {

bool Contains(const std::vector<int>& ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Collects the rows by appending, so the order of the calls is the order of the rows. It holds
// references to the scene and both id lists, which must outlive it.
class RowBuilder {
 public:
  RowBuilder(const KScene& scene, const std::vector<int>& expanded,
             const std::vector<int>& selected)
      : scene_(scene), expanded_(expanded), selected_(selected) {}

  // Appends the object's row and then its track rows one level deeper: an instance at level 1 is
  // followed by Position, Rotation and Scale at level 2.
  void Object(int level, int id, const std::string& caption, int image, bool multiSelectable) {
    KTimelineRows::Row row;
    row.level = level;
    row.id = id;
    row.caption = caption;
    row.image = image;
    row.selected = Contains(selected_, id);
    row.multiSelectable = multiSelectable;
    row.expanded = Contains(expanded_, id);
    rows.push_back(std::move(row));
    for (int trackId : KTimelineRows::TrackRowIds(scene_, id)) {
      KTimelineRows::Row track;
      track.level = level + 1;
      track.id = trackId;
      track.caption = Caption(trackId);
      // For the first track the last row is the object itself, later it is the track before, which
      // took over the same flag. It must be read before the push.
      track.expanded = rows.back().expanded;
      rows.push_back(std::move(track));
    }
  }

  void Group(int level, const KGeometryGroup& group) {
    // Marked before the members are walked, so that a loop ends: if group 5 holds 6 and 6 holds 5,
    // the rows are 5 and 6, and the second 5 is skipped.
    visited_.insert(group.Id);
    Object(level, static_cast<int>(group.Id), group.Parameters.Name, KTimelineRows::ImageGroup,
           true);
    for (std::uint32_t member : group.Parameters.ChildIds) {
      // A member id that is neither an instance nor a group gets no row.
      if (const KGeometryInstance* instance = scene_.GetGeometryInstance(member)) {
        Object(level + 1, static_cast<int>(member), instance->Parameters.Name,
               KTimelineRows::ImageInstance, true);
      } else if (const KGeometryGroup* inner = scene_.GetGeometryGroup(member)) {
        if (visited_.count(member) == 0) Group(level + 1, *inner);
      }
    }
  }

  std::vector<KTimelineRows::Row> rows;

 private:
  static std::string Caption(int trackId) {
    switch (trackId) {
      case KTimelineRows::TrackRowPosition:
        return "Position";
      case KTimelineRows::TrackRowTarget:
        return "Target position";
      case KTimelineRows::TrackRowRotation:
        return "Rotation";
      // Of the ids TrackRowIds gives, only TrackRowScale gets here.
      default:
        return "Scale";
    }
  }

  const KScene& scene_;
  const std::vector<int>& expanded_;
  const std::vector<int>& selected_;
  std::set<unsigned> visited_;
};

}  // namespace

// Track row ids repeat under every object, so such an id says which kind of track is meant but not
// whose; callers need the object's id as well.
bool KTimelineRows::IsTrackRow(int id) {
  return id == TrackRowPosition || id == TrackRowTarget || id == TrackRowRotation ||
         id == TrackRowScale;
}

std::vector<KTimelineRows::Row> KTimelineRows::Build(const KScene& scene,
                                                     const std::vector<int>& expanded,
                                                     const std::vector<int>& selected) {
  RowBuilder builder(scene, expanded, selected);
  for (const auto& [id, instance] : scene.Objects().Instances()) {
    // Instances in a group are left to Group, which puts them under it; without this test they
    // would show twice.
    if (!instance->Parameters.InGroup)
      builder.Object(0, static_cast<int>(id), instance->Parameters.Name, ImageInstance, true);
  }
  for (const auto& [id, group] : scene.Objects().Groups()) {
    if (!group->Parameters.InGroup) builder.Group(0, *group);
  }
  for (const auto& [id, light] : scene.Objects().Lights())
    builder.Object(0, static_cast<int>(id), light->Parameters.Name, ImageLight, false);
  for (const auto& [id, camera] : scene.Objects().Cameras())
    builder.Object(0, static_cast<int>(id), camera->Parameters.Name, ImageCamera, false);
  // A member of a local object is not moved on return by itself; without std::move the whole list
  // would be copied.
  return std::move(builder.rows);
}

std::vector<int> KTimelineRows::TrackRowIds(const KScene& scene, int objectId) {
  const auto id = static_cast<unsigned>(objectId);
  if (scene.GetGeometryInstance(id) != nullptr || scene.GetGeometryGroup(id) != nullptr)
    return {TrackRowPosition, TrackRowRotation, TrackRowScale};
  if (const KLight* light = scene.Objects().Find<KLight>(id)) {
    // Only a directional light shows a rotation row, though Tracks lists the rotation spline for
    // every light.
    if (light->Parameters.Type == KLight::TypeDirectional)
      return {TrackRowPosition, TrackRowRotation};
    return {TrackRowPosition};
  }
  if (const KCamera* camera = scene.Objects().Find<KCamera>(id)) {
    // A range test that relies on the order of the KCamera type constants: a type placed between
    // these two gets a target row as well.
    if (camera->Parameters.Type >= KCamera::TypeTarget &&
        camera->Parameters.Type <= KCamera::TypePresentation)
      return {TrackRowTarget, TrackRowPosition, TrackRowRotation};
    return {TrackRowPosition, TrackRowRotation};
  }
  return {};
}

KSplineContainer* KTimelineRows::FindObject(const KScene* scene, int objectId) {
  if (scene == nullptr) return nullptr;
  const auto id = static_cast<unsigned>(objectId);
  if (KGeometryInstance* instance = scene->GetGeometryInstance(id)) return instance;
  if (KGeometryGroup* group = scene->GetGeometryGroup(id)) return group;
  if (KLight* light = scene->Objects().Find<KLight>(id)) return light;
  // Also the answer for an unknown id, as Find then gives null.
  return scene->Objects().Find<KCamera>(id);
}

std::vector<KTimelineRows::Track> KTimelineRows::Tracks(const KScene* scene, int objectId) {
  if (scene == nullptr) return {};
  const auto id = static_cast<unsigned>(objectId);
  // Instances and groups name their three splines alike, so one generic lambda serves both.
  auto node = [](const auto& object) {
    return std::vector<Track>{{SlotPosition, TrackRowPosition, 2, object.PositionSpline.get()},
                              {SlotRotation, TrackRowRotation, 4, object.RotationSpline.get()},
                              {SlotScale, TrackRowScale, 3, object.ScaleSpline.get()}};
  };
  if (const KGeometryInstance* instance = scene->GetGeometryInstance(id)) return node(*instance);
  if (const KGeometryGroup* group = scene->GetGeometryGroup(id)) return node(*group);
  if (const KLight* light = scene->Objects().Find<KLight>(id))
    return {{SlotPosition, TrackRowPosition, 2, light->PositionSpline.get()},
            {SlotRotation, TrackRowRotation, 4, light->RotationSpline.get()}};
  // The target is listed whatever the camera's type, so its track may be null and users of the
  // list have to check it.
  if (const KCamera* camera = scene->Objects().Find<KCamera>(id))
    return {{SlotPosition, TrackRowPosition, 2, camera->PositionSpline.get()},
            {SlotTarget, TrackRowTarget, 2, camera->GetTargetSpline()},
            {SlotRotation, TrackRowRotation, 4, camera->RotationSpline.get()}};
  return {};
}

KBezierSpline* KTimelineRows::FindTrack(const KScene* scene, int objectId, int rowId) {
  for (const Track& track : Tracks(scene, objectId)) {
    // The matching entry ends the search even when its track is null.
    if (track.rowId == rowId) return track.track;
  }
  return nullptr;
}

std::vector<int> KTimelineRows::ObjectKeyFrames(const KScene* scene, int objectId) {
  std::vector<int> frames;
  for (const Track& track : Tracks(scene, objectId)) {
    if (track.track != nullptr) track.track->GetKeyFrames(frames);
  }
  // std::unique drops only neighbouring repeats, so the sort has to come first: 10, 1, 10 becomes
  // 1, 10, 10 and then 1, 10.
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  return frames;
}

bool KTimelineRows::IsFixedCamera(const KScene* scene, int objectId) {
  if (scene == nullptr) return false;
  const KCamera* camera = scene->Objects().Find<KCamera>(static_cast<unsigned>(objectId));
  return camera != nullptr && (camera->Parameters.Type == KCamera::TypePhotoTarget ||
                               camera->Parameters.Type == KCamera::TypePresentation);
}
