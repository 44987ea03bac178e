#pragma once

#include <array>
#include <functional>
#include <optional>

#include "platform/kshortcutsuspension.h"
#include "ui/controls/khintwindow.h"

class KBezierSpline;
class KEasingPreview;
class KFloatSpinEdit;
class KGroupBox;
class KImageComboBox;
class KScene;

// The pop-up in which the user edits one key of the timeline: its X, Y and
// Z value, its spline type and its easing with up to three parameters,
// with a preview of the easing curve. It stays open until it is hidden
// explicitly: by Esc, by Enter (once the field has committed what was
// typed), or by its owner.
//
// The key is held as (object id, track row, frame) and looked up in the
// scene on every use, so that a key or object that is gone (undo, delete, a
// new document) is simply no longer edited. Every change goes through the
// track's key setters: typing builds one open change that leaving the field
// records as one undo step; a choice in a combo box is a step at once.
//
// While the pop-up is shown the main window's single-key shortcuts are
// suspended, once per opening, whatever way it is hidden again.
class KKeyValueEditor : public KHintWindow {
 public:
  explicit KKeyValueEditor(QObject* owner);
  ~KKeyValueEditor() override;

  // Clears the target, then targets the key at the frame on the object's
  // track row and shows the pop-up at the point of the parent's client
  // area. False, with the pop-up left as it was, when the scene holds no
  // such track or key.
  bool Open(KScene* scene, int objectId, int rowId, int frame, int x, int y);
  // Hides the pop-up and forgets the target.
  void Close();
  bool HasTarget() const { return scene_ != nullptr; }
  // The targeted track and the key's index in it, or null when the key is
  // no longer there.
  KBezierSpline* Target(int* index) const;

  // Raised after a typed value reached the key.
  std::function<void()> OnKeyChange;

  KFloatSpinEdit* ValueEdit(int axis) const { return values_[axis]; }
  KFloatSpinEdit* ParamEdit(int param) const { return params_[param]; }
  KImageComboBox* SplineType() const { return splineType_; }
  KImageComboBox* Easing() const { return easing_; }
  KEasingPreview* Preview() const { return preview_; }

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void KeyValueChange(bool commit);
  void SplineTypeChange();
  void EasingTypeChange();
  void EasingParamChange(int param, bool commit);
  // The parameter fields' ranges for the easing type and their values
  // from the key (0 without one), without raising their OnChange.
  void LoadParams(KBezierSpline* track, int index);
  void UpdateEasingPreview();
  void AttachParams();

  KGroupBox* valuesBox_ = nullptr;
  KGroupBox* splineBox_ = nullptr;
  KGroupBox* tweenBox_ = nullptr;
  std::array<KFloatSpinEdit*, 3> values_{};
  std::array<KFloatSpinEdit*, 3> params_{};
  KImageComboBox* splineType_ = nullptr;
  KImageComboBox* easing_ = nullptr;
  KEasingPreview* preview_ = nullptr;

  KScene* scene_ = nullptr;
  int objectId_ = -1;
  int rowId_ = 0;
  int frame_ = 0;
  std::optional<KSuspendedShortcuts> suspension_;
};
