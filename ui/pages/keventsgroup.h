#pragma once

#include <QWidget>
#include <array>
#include <functional>

class KButton;
class KColorEdit;
class KControl;
class KEasingPreview;
class KFloatSpinEdit;
class KGeometryInstance;
class KGroupBox;
class KGroupBoxContainer;
class KHintWindow;
class KImageComboBox;
class KInnerEdit;
class KPageHost;
class KPropertyPage;
class KScene;
class KSpinEdit;

// The "Events" group of the geometry pages (how the selected instance
// answers a click and the mouse over it in the published movie) and the
// four pop-ups of its "Event properties" buttons. Every geometry page has a
// group of its own, made by Create; the pop-ups exist once, made by the
// first Create, and belong to the window given at construction.
//
// The group's controls carry names that are the same in every copy
// ("cmbMouseClickEvent", "edtMouseClickEventEdit", "cmbMouseOverEvent",
// "edtMouseOverEventEdit"); their handlers read the control that raised the
// event. The pop-ups' controls are the fields below (each also named as
// its field). Every handler edits the instance that Editable gives at the
// moment of the event and does nothing without one.
class KEventsGroup {
 public:
  // The instance the handlers edit: null without a scene, while the window
  // fills its controls or without a selected geometry instance.
  using EditableInstance = std::function<KGeometryInstance*()>;
  // The scene whose cameras the photo target list offers; may be null.
  using SceneSource = std::function<const KScene*()>;

  KEventsGroup(QWidget* window, EditableInstance editable, SceneSource scene);
  // The window's one set of pop-ups, made at the first call: its handlers
  // edit the selected geometry instance of the host's scene, never while
  // the host updates. It lives as long as the host's window.
  static KEventsGroup& Of(KPageHost& host);
  KEventsGroup(const KEventsGroup&) = delete;
  KEventsGroup& operator=(const KEventsGroup&) = delete;

  // The page's copy of the group in its container, the window's pop-ups
  // made at the first call; and its refresh from the instance.
  static KGroupBox* Create(KPropertyPage& page, KGroupBoxContainer* container);
  static void Refresh(KPropertyPage& page, const KGeometryInstance* instance, KGroupBox* group);

  // A new group in the container, collapsed; null (logged) when a control
  // cannot be made.
  KGroupBox* Create(KGroupBoxContainer* container);
  // Shows the instance's events in the group's boxes and enables the two
  // buttons for the events that have properties; nothing when either is
  // null. Sets no value of the instance.
  static void Refresh(const KGeometryInstance* instance, KGroupBox* group);

  // The buttons' handlers: fill a pop-up from the editable instance and
  // open it beside the button. Nothing when the sender is no KButton.
  void MouseClickEventPropertiesClick(KControl* sender);
  void MouseOverEventPropertiesClick(KControl* sender);

  // The tween part shared by the colour and the transform pop-ups.
  struct TweenGroup {
    KGroupBox* group = nullptr;
    KImageComboBox* tween = nullptr;
    std::array<KFloatSpinEdit*, 3> parameters{};
    KEasingPreview* curve = nullptr;
  };

  KHintWindow* hintLinkEvent = nullptr;
  KInnerEdit* edtLinkURL = nullptr;
  KImageComboBox* cmbLinkTarget = nullptr;
  KHintWindow* hintPhotoTargetEvent = nullptr;
  KImageComboBox* cmbPhotoTargetCamera = nullptr;
  KSpinEdit* edtClickTransition = nullptr;
  KHintWindow* hintColorEvent = nullptr;
  KColorEdit* colMouseOverColor = nullptr;
  KSpinEdit* edtColorTransition = nullptr;
  TweenGroup colorTween;
  KHintWindow* hintTransformEvent = nullptr;
  std::array<KFloatSpinEdit*, 3> edtMouseOverXYZ{};
  KSpinEdit* edtTransformTransition = nullptr;
  TweenGroup transformTween;

 private:
  bool CreatePopups();
  bool CreateTweenGroup(KHintWindow* window, int top, const char* const captions[3],
                        const char* prefix, TweenGroup& tween);
  // The tween group from the instance: its tween picked (when opening),
  // each parameter edit's range, value and enabled state; then the curve.
  void ConfigureTween(const KGeometryInstance& instance, TweenGroup& tween, bool pickTween);
  static void DrawTweenCurve(TweenGroup& tween);
  void TweenChange(TweenGroup& tween);
  void TweenParameterChange(TweenGroup& tween, int index, bool commit);
  void MouseOverPointChange(bool commit);
  void MouseOverColorChange(bool commit);
  // Opens the pop-up for the instance; when it closes with a change of that
  // instance still open (a value confirmed but its control not left), the
  // change is recorded as its undo step.
  void Open(KHintWindow* popup, KControl* button, const KGeometryInstance& instance);
  void Closed(KHintWindow* popup);

  QWidget* window_;
  EditableInstance editable_;
  SceneSource scene_;
  bool popupsMade_ = false;
  // The instance each pop-up was opened for (0: none).
  std::array<unsigned, 4> openedFor_{};
};
