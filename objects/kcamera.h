#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "core/kmatrix.h"
#include "core/kpoint.h"
#include "core/krotate.h"
#include "objects/kanimatedobject.h"
#include "objects/kbezierspline.h"
#include "objects/kcameraparameters.h"
#include "objects/kmanipulatorstate.h"

class KHistory;
class KHistoryAction;
class KHistoryItem;
class KMouseInfo;
class KObjectScene;
class KProjectionInfo;

// A camera of the scene: a viewpoint that the camera view looks through and
// the published movie uses. A free camera (type 0) is aimed by its rotation;
// the targeted types (target, photo target, presentation) look at their
// target, rolled by the z angle. Three tracks animate target, position and
// rotation; photo target and presentation cameras are keyed at frame 1
// only. In its own frame a camera looks along -Z with +Y up.
class KCamera : public KAnimatedObject<KCamera, KCameraParameters>, public KManipulatorState {
 public:
  static constexpr int TypeFree = 0;
  static constexpr int TypeTarget = 1;
  static constexpr int TypePhotoTarget = 2;
  static constexpr int TypePresentation = 3;

  // Where a camera stands and looks while its tracks have no key.
  static const KPoint TargetedPosition;  // (-2, 0, 0)
  static const KPoint FreeRotation;      // (90, 0, -90)

  // Gives the tracks their first keys as the options for new objects ask
  // (with a scene only, as no undo step), then evaluates them.
  KCamera(KObjectScene* scene, KHistory* history, const std::string& name, unsigned id, int type);
  ~KCamera() override;

  KCamera(const KCamera&) = delete;
  KCamera& operator=(const KCamera&) = delete;

  bool IsTargeted() const { return Parameters.Type != TypeFree; }
  // The frame that keys go to: 1 for photo target and presentation cameras.
  int KeyFrame() const;

  bool CommitChanges(KHistoryAction* action) override;
  KMatrix GetMatrix(int frame) override;
  void SetFrame(int frame);
  // Keys the tracks after a manipulation or edit (operation: the edit mode)
  // as one undo step; force keys unchanged tracks too.
  void CreateKeys(int operation, bool force);
  // The target track; null for a free camera.
  KBezierSpline* GetTargetSpline() const;

  // The setters of the camera page (value, commit).
  void SetName(const std::string& name, bool commit);
  void SetVisible(bool value, bool commit);
  void SetFieldOfView(float value, bool commit);  // above 179: 179
  void SetMouseEventsRotateX(bool value, bool commit);
  void SetMouseEventsMinRotateX(float value, bool commit);
  void SetMouseEventsMaxRotateX(float value, bool commit);
  void SetMouseEventsMultiplierRotateX(float value, bool commit);
  void SetMouseEventsRotateY(bool value, bool commit);
  void SetMouseEventsMinRotateY(float value, bool commit);
  void SetMouseEventsMaxRotateY(float value, bool commit);
  void SetMouseEventsMultiplierRotateY(float value, bool commit);
  void SetMouseEventsZoom(bool value, bool commit);
  void SetMouseEventsMinZoom(float value, bool commit);
  void SetMouseEventsMaxZoom(float value, bool commit);
  void SetMouseEventsMultiplierZoom(float value, bool commit);  // below 0.01: 0.01
  void SetEnableMoving(bool value, bool commit);
  void SetEnableScaling(bool value, bool commit);
  void SetRotationX(float value, bool commit);
  void SetRotationY(float value, bool commit);
  void SetRotationZ(float value, bool commit);

  // The pose setters besides those of KAnimatedObject (SetPosition,
  // RotateBy, SetRotation); they notify nothing.
  void SetPositionAndTarget(const KPoint& position, const KPoint& target, bool commit);
  void SetTarget(const KPoint& target, bool commit);

  // The camera's placement (its frame to the world) and the view through it
  // (the world to its frame) at the current pose, and the view at frame 1.
  // The Apply forms multiply the current OpenGL matrix by them.
  KMatrix GetModelMatrix() const;
  KMatrix GetViewMatrix() const;
  KMatrix GetViewMatrixAtFirstFrame() const;
  void ApplyModelMatrix() const;
  void ApplyViewMatrix() const;
  void ApplyViewMatrixAtFirstFrame() const;

  // The up vector of a targeted camera at position looking at target,
  // rolled by roll degrees: world Z made perpendicular to the view, turned
  // toward the side. A view along Z or onto its own position gives zero.
  static KVector UpVector(const KPoint& position, const KPoint& target, float roll);

  // Makes this camera a duplicate of source, keeping its own name. Mode 1
  // copies the tracks; mode 2 keys the source's pose; any other mode leaves
  // the tracks empty.
  void Clone(const KCamera* source, int mode);

  // The symbol in the views (kcameradrawing.cpp): a film camera with its
  // reels, its field of view and, for the targeted types, a cube at the
  // target, in scene units under the current GL matrix. Selected cameras
  // draw their lines in the selection colour. Lighting is left on.
  void Draw(bool selected, const KProjectionInfo& projection) const;
  // Whether the click falls in the screen rectangle of the projected body
  // box; depth then becomes the box's nearest projected depth.
  bool HitTestBody(const KMouseInfo& mouse, const KProjectionInfo& projection, float& depth) const;
  // The motion paths of the position and target tracks at the scene's
  // frame.
  void DrawSplines(const KProjectionInfo& projection, bool moveMode) const;

  // The record of a current document (70 + name bytes): Save writes it
  // ("KCamera Error during saving file (n)"), Load reads it from a body of
  // size bytes and skips what a later writer added ("KCamera Error during
  // loading file (n)"). LoadParameters reads the record of an older
  // document, of record version 1 (54 + n bytes) or 2 (68 + n). A record
  // that fails leaves the camera as it was.
  bool Save(std::ostream& out, int& counter) const;
  bool Load(std::istream& in, std::int64_t size);
  bool LoadParameters(std::istream& in, std::int64_t size, int recordVersion);

  // The manipulator (edit modes 2 move and 4 rotate; see KTransformNode
  // for the operations): the handle layout, drawing, picking and the drag
  // with the mouse.
  KManipulatorLayout GetManipulatorLayout(int mode,
                                          const KProjectionInfo& projection) const override;
  void DrawManipulator(const KProjectionInfo& projection, int mode) override;
  int HitTestManipulator(int mode, const KMouseInfo& mouse,
                         const KProjectionInfo& projection) override;
  bool MouseDown(int mode, const KMouseInfo& mouse, const KProjectionInfo& projection) override;
  bool MouseMove(int mode, const KMouseInfo& mouse, const KProjectionInfo& projection) override;
  bool MouseUp(int mode, const KMouseInfo& mouse, const KProjectionInfo& projection,
               bool autoKey) override;
  // The pose against the tracks' values at the last SetFrame while a
  // handle drag is under way; empty otherwise.
  std::string GetManipulationText(int mode) const override;

  KPoint FrameTarget;
  KPoint FramePosition;
  KPoint FrameRotation;
  std::unique_ptr<KBezierSpline> TargetSpline;
  std::unique_ptr<KBezierSpline> PositionSpline;
  std::unique_ptr<KBezierSpline> RotationSpline;

 private:
  friend class KEditableParameters<KCamera, KCameraParameters>;
  KHistory* ParametersHistory() const { return History; }
  std::unique_ptr<KHistoryItem> MakeParametersItem(KHistoryAction* action,
                                                   const KCameraParameters& snapshot);

  // The defaults of empty tracks.
  KPoint DefaultPosition() const;
  KPoint DefaultRotation() const;
  KMatrix ViewMatrix(const KPoint& position, const KPoint& target, const KPoint& rotation) const;
  void SetMinimum(float KCameraParameters::*field, float KCameraParameters::*maximum, float value,
                  bool commit);
  void SetMaximum(float KCameraParameters::*field, float KCameraParameters::*minimum, float value,
                  bool commit);
};
