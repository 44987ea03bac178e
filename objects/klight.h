#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "core/kfinallight.h"
#include "core/kmatrix.h"
#include "core/kpoint.h"
#include "core/krotate.h"
#include "objects/kanimatedobject.h"
#include "objects/kbezierspline.h"
#include "objects/klightparameters.h"
#include "objects/kmanipulatorstate.h"

class KHistory;
class KHistoryAction;
class KHistoryItem;
class KMouseInfo;
class KObjectScene;
class KProjectionInfo;

// A light of the scene: a point light (type 0) placed by its position, or a
// directional light (type 1) whose rotation turns the direction (0, 0, -1).
// Two tracks animate position and rotation; a point light's rotation track
// is never keyed nor evaluated. Every key goes to the scene's frame.
class KLight : public KAnimatedObject<KLight, KLightParameters>, public KManipulatorState {
 public:
  static constexpr int TypePoint = 0;
  static constexpr int TypeDirectional = 1;

  // White; the tracks get their first keys as the options for new objects
  // ask (with a scene only, as no undo step), then are evaluated.
  KLight(KObjectScene* scene, KHistory* history, const std::string& name, unsigned id, int type);
  ~KLight() override;

  KLight(const KLight&) = delete;
  KLight& operator=(const KLight&) = delete;

  bool IsDirectional() const { return Parameters.Type == TypeDirectional; }

  bool CommitChanges(KHistoryAction* action) override;
  KMatrix GetMatrix(int frame) override;
  void SetFrame(int frame);
  void CreateKeys(int operation, bool force);

  // The setters of the light page (value, commit); they notify 1|2. The
  // colour comes as 0xRRGGBB and is compared as such.
  void SetName(const std::string& name, bool commit);
  void SetVisible(bool value, bool commit);
  void SetColor(int rgb, bool commit);

  // The pose setters are KAnimatedObject's: SetPosition, RotateBy,
  // SetRotation.

  // matrix = matrix x T(position) x Rz x Ry x Rx.
  void MultLocalMatrix(KMatrix& matrix) const;
  // Appends the light's record for the renderer (the projection is not
  // used); a type other than point and directional appends nothing.
  void GetFinalLight(std::vector<KFinalLight>& lights, const KProjectionInfo* projection) const;

  // Makes this light a duplicate of source, keeping its own name. Mode 1
  // copies the tracks; mode 2 keys the source's pose; any other mode leaves
  // the tracks empty and the light at the origin.
  void Clone(const KLight* source, int mode);

  // The symbol in the views (klightdrawing.cpp): a translucent sphere with
  // three circles for a point light, a disc, cone and fading tube along the
  // direction for a directional one; its lengths are divided by the view
  // scale so that it keeps its size on screen in the orthographic views.
  // Lighting is left on.
  void Draw(bool selected, const KProjectionInfo& projection) const;
  // As the camera's: the box of the symbol, projected.
  bool HitTestBody(const KMouseInfo& mouse, const KProjectionInfo& projection, float& depth) const;
  // The motion path of the position track at the scene's frame.
  void DrawSplines(const KProjectionInfo& projection, bool moveMode) const;

  // The record of a current document (17 + name bytes): Save ("KLight Error
  // during saving file (n)") and Load from a body of size bytes ("KLight
  // Error during loading file (n)"); LoadParameters reads the record of an
  // older document (19 + n bytes). A record that fails leaves the light as
  // it was.
  bool Save(std::ostream& out, int& counter) const;
  bool Load(std::istream& in, std::int64_t size);
  bool LoadParameters(std::istream& in, std::int64_t size);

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

  KPoint FramePosition;
  KPoint FrameRotation;
  std::unique_ptr<KBezierSpline> PositionSpline;
  std::unique_ptr<KBezierSpline> RotationSpline;

 private:
  friend class KEditableParameters<KLight, KLightParameters>;
  KHistory* ParametersHistory() const { return History; }
  std::unique_ptr<KHistoryItem> MakeParametersItem(KHistoryAction* action,
                                                   const KLightParameters& snapshot);
};
