#pragma once

#include <optional>
#include <string>

#include "core/kpoint.h"
#include "objects/keditmode.h"
#include "ui/pages/kcommand.h"

class KCheckBox;
class KControlsContainer;
class KDownImageButton;
class KFloatSpinEdit;
class KGroupBox;
class KHintWindow;
class KImageButton;
class KMainWindowHost;
class KPanel;
class KScene;
class QMenu;

// The main window's transform tools: the edit tools of the tool strip
// (snap, move pivot, select, move, rotate, scale) and the key strip's auto
// key and set key buttons, the tool commands and their enabling by the
// selection, the pivot commands, and the numerical transform pop-up, whose
// typed values apply live to the selection and are committed as one undo
// step (or as keys in auto-key mode) when the focus leaves it. Closing with
// the selection where the pop-up found it (its values shown alike, the
// offsets added up to none) records nothing: no step, no key, and the
// object has its record from the opening back exactly.
class KTransformCommands {
 public:
  // The edit tools the pop-up applies.
  enum class Tool { None, Move, Rotate, Scale, Pivot };

  explicit KTransformCommands(KMainWindowHost& host);

  // The tool strip's first buttons (snap to scale) and the key strip's
  // two, each bound to its action; the pop-up, owned by the window.
  void AddToolButtons(KControlsContainer* strip);
  void AddKeyButtons(KPanel* strip);
  void CreatePopup();
  // Binds the tool, auto key, snap, pivot and numerical transform actions.
  void Bind();

  // The commands follow the selection and the pressed tool (the window
  // applies their rules), the Set key button its command; a pressed tool
  // that went disabled gives way to Move (or Select).
  void UpdateToolActions();
  // Move pressed, the other tools up (a new scene).
  void ResetTools();
  bool ToolDown(KCommand id) const;
  bool AutoKey() const;
  // The pressed tool whose action is enabled.
  Tool PressedTool() const;

  // A tool or the numerical transform asked for while its command is off
  // (its faded button pressed, its key): the status line says what it
  // needs, and a tool that AUTO makes available for the selected light or
  // camera is chosen as soon as AUTO is on. The words stand until a tool is
  // chosen or the selection or AUTO change. False (nothing done) for
  // another command.
  bool Refused(KCommand id);
  // The words of the refusal that stands; "" when none does.
  const std::string& RefusalNote() const;

  void ToolExecute(KDownImageButton* button, KEditMode editMode);
  void AutoKeyExecute();
  void SnapExecute();
  void CenterPivotPointExecute();
  void CenterPivotPointToObjectExecute();
  void ManualObjectTransformExecute();
  void FillTransformPopup();
  // Applies the edits; closing when the pop-up's exit calls it.
  void ApplyTransformPopup(bool closing);
  void OffsetValuesClick();

 private:
  KDownImageButton* ButtonOf(KCommand id) const;
  // What the pop-up shows of the selection for the tool (in absolute mode):
  // false when the tool does not work on it. The target is a camera's, for
  // Move.
  bool ReadValues(const KScene& scene, Tool tool, KPoint& values, KPoint& target) const;
  // The selection is where the pop-up found it, and its open change began
  // with the pop-up's first application: the change is dropped, the record
  // as the change found it again. False (nothing done) otherwise.
  bool RevertUnchanged(KScene& scene);

  KMainWindowHost& host_;
  KDownImageButton* btnSnap_ = nullptr;
  KDownImageButton* btnMovePivot_ = nullptr;
  KDownImageButton* btnSelect_ = nullptr;
  KDownImageButton* btnMove_ = nullptr;
  KDownImageButton* btnRotate_ = nullptr;
  KDownImageButton* btnScale_ = nullptr;
  KDownImageButton* btnAutoKey_ = nullptr;
  KImageButton* btnSetKey_ = nullptr;
  KHintWindow* hwTransform_ = nullptr;
  KGroupBox* gbTransform_ = nullptr;
  KCheckBox* cbOffsetValues_ = nullptr;
  KFloatSpinEdit* edtTransformX_ = nullptr;
  KFloatSpinEdit* edtTransformY_ = nullptr;
  KFloatSpinEdit* edtTransformZ_ = nullptr;
  KFloatSpinEdit* edtTargetX_ = nullptr;
  KFloatSpinEdit* edtTargetY_ = nullptr;
  KFloatSpinEdit* edtTargetZ_ = nullptr;
  // Applications since the pop-up opened.
  int applyCount_ = 0;
  // Shown and not committed yet.
  bool transformOpen_ = false;
  // The selection and its values when the pop-up opened, and whether a
  // change of its own was open then.
  struct Opening {
    unsigned id = 0;
    Tool tool = Tool::None;
    KPoint values;
    KPoint target;
    bool changePending = false;
  };
  Opening opening_;
  // The command asked for while off, with the selection and AUTO it was
  // refused for.
  struct Refusal {
    KCommand command = KCommand::SelectObject;
    unsigned selection = 0;
    bool autoKey = false;
    bool waitsForAuto = false;
    std::string note;
  };
  std::optional<Refusal> refusal_;
};
