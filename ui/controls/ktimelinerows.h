#pragma once

#include <string>
#include <vector>

class KBezierSpline;
class KScene;
class KSplineContainer;

// What the keyframe timeline shows of a scene, apart from the tree that
// shows it: the rows of every animatable object and the tracks behind them.
//
// An object row's id is the object's scene id; a track row sits under its
// object and has one of the four track row ids. An id is looked up as a
// geometry instance, then a group, a light and a camera, and the first kind
// found decides; every walker of the timeline keeps that order.
class KTimelineRows {
 public:
  static constexpr int TrackRowPosition = 0x0FFFFFFF;
  static constexpr int TrackRowTarget = 0x0FFFFFFE;
  static constexpr int TrackRowRotation = 0x0FFFFFFD;
  static constexpr int TrackRowScale = 0x0FFFFFFC;

  // The pictures of the object kinds (indices into the timeline's images).
  static constexpr int ImageInstance = 0;
  static constexpr int ImageCamera = 1;
  static constexpr int ImageLight = 2;
  static constexpr int ImageGroup = 4;
  // The program's pictures of those indices (26 x 23), from the id on.
  static constexpr int ImagePictures = 22000;
  static constexpr int ImageCount = 5;

  // The clipboard slots of the track kinds, in their stored order.
  static constexpr int SlotRotation = 0;
  static constexpr int SlotPosition = 1;
  static constexpr int SlotTarget = 2;
  static constexpr int SlotScale = 3;
  static constexpr int SlotCount = 4;

  // One row of the tree, in the order the tree gets them (pre-order): a
  // row's parent is the nearest row before it one level up.
  struct Row {
    int level = 0;
    int id = -1;
    std::string caption;
    int image = -1;
    bool selected = false;
    bool multiSelectable = true;
    bool expanded = true;
  };

  // One track of an object with what stands for its kind: the clipboard
  // slot, the track row id and the edit mode (2 move, 3 scale, 4 rotate).
  struct Track {
    int slot = 0;
    int rowId = 0;
    int editMode = 0;
    KBezierSpline* track = nullptr;  // null: the object has no such track now
  };

  static bool IsTrackRow(int id);

  // Every row of the scene: the instances in no group, the groups in no
  // group with their members under them in member order, the lights, the
  // cameras, each kind in ascending id order, each object followed by its
  // track rows. An object is expanded when its id is in expanded and
  // selected when it is in selected. A member list that leads back into a
  // group already shown is not followed again.
  static std::vector<Row> Build(const KScene& scene, const std::vector<int>& expanded,
                                const std::vector<int>& selected);
  // The track row ids of the object, in row order; empty for an id the
  // scene does not hold.
  static std::vector<int> TrackRowIds(const KScene& scene, int objectId);

  // The object of the id; null when the scene holds none.
  static KSplineContainer* FindObject(const KScene* scene, int objectId);
  // The track a row shows, null when the object or the track is missing.
  static KBezierSpline* FindTrack(const KScene* scene, int objectId, int rowId);
  // The tracks of the object in the order the clipboards walk them
  // (instance and group: position, rotation, scale; light: position,
  // direction; camera: position, target, rotation).
  static std::vector<Track> Tracks(const KScene* scene, int objectId);
  // The frames of all keys of the object, ascending, each once.
  static std::vector<int> ObjectKeyFrames(const KScene* scene, int objectId);
  // A photo-target or presentation camera, whose keys stay where they are.
  static bool IsFixedCamera(const KScene* scene, int objectId);
};
