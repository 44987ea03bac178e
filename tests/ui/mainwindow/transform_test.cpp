// The numerical transform pop-up of the main window: values typed into its
// edits move the selection live, and leaving the pop-up commits them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>

#include "history/khistory.h"
#include "mainwindowfixture.h"
#include "objects/kbezierspline.h"
#include "objects/kcamera.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscenedocumentwriter.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kinneredit.h"
#include "ui/dialogs/modalrun.h"

namespace {

class TransformTest : public MainWindowTest {
 protected:
  KGeometryInstance* SelectBox() {
    KGeometryInstance* box = Scene().CreateGeometryInstanceWithGeometryResourceArray(
        CreatorTypeBox, "Box", "", nullptr, nullptr);
    Scene().SelectObject(box->Id, nullptr);
    return box;
  }

  void Open() {
    QTest::keyClick(window->windowHandle(), Qt::Key_F8);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return FindControl<KHintWindow>(*window, "hwTransform")->isVisible(); }, kEventMs));
  }

  // Types the text into the edit and accepts it with Enter.
  void Type(KFloatSpinEdit* edit, const char* text) {
    KInnerEdit* field = edit->Edit();
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
  }

  // The focus goes back to the views, which closes the pop-up.
  void Close() {
    window->activateWindow();
    window->Host().ActiveView()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    FindControl<KHintWindow>(*window, "hwTransform")->HideWindow();
    // The main window is active again before the pop-up opens next, so that
    // its late activation cannot take the pop-up's keyboard.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), kEventMs));
    QApplication::processEvents();
  }

  // The scene's document as it would be saved.
  std::string Document() {
    std::ostringstream out;
    EXPECT_TRUE(KSceneDocumentWriter(Scene()).SaveDocument(out));
    return out.str();
  }

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
    QApplication::processEvents();
  }

  void SetAutoKey(bool on) {
    FindControl<KDownImageButton>(*window, "btnAutoKey")->SetDown(on);
    Action(KCommand::AutoKey).Execute();
  }
};

// The command follows the pressed tool: off under Select, on under Move.
TEST_F(TransformTest, TheCommandNeedsAManipulatingTool) {
  SelectBox();
  Action(KCommand::SelectObject).Execute();
  EXPECT_FALSE(Action(KCommand::ManualObjectTransform).Enabled());
  QTest::keyClick(window->windowHandle(), Qt::Key_F8);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !(FindControl<KHintWindow>(*window, "hwTransform")->isVisible()); }, kEventMs));
  Action(KCommand::MoveObject).Execute();
  EXPECT_TRUE(Action(KCommand::ManualObjectTransform).Enabled());
  Open();
  EXPECT_EQ(FindControl<KGroupBox>(*window, "gbTransform")->Caption(), "Move");
  EXPECT_FALSE(FindControl<KFloatSpinEdit>(*window, "edtTargetX")->isVisible());
  EXPECT_EQ(FindControl<KHintWindow>(*window, "hwTransform")->width(), 225);
  Screenshot(*FindControl<KHintWindow>(*window, "hwTransform"), "ui_mainwindow_transform");
  Close();
}

// Absolute X = 2 moves the box live without a step; leaving the pop-up
// records the move as one undo step, or, in auto-key mode, as a position
// key at the current frame.
TEST_F(TransformTest, AnAbsoluteValueIsLiveAndOneStepOnClosing) {
  for (const bool autoKey : {false, true}) {
    SCOPED_TRACE(autoKey ? "auto key" : "no auto key");
    SetAutoKey(autoKey);
    KGeometryInstance* box = SelectBox();
    Action(KCommand::MoveObject).Execute();
    window->Playback().GoToFrame(6, true);
    const std::size_t steps = window->Host().History()->GetUndoCount();
    Open();
    EXPECT_EQ(FindControl<KFloatSpinEdit>(*window, "edtTransformX")->Value(), 0.0f);
    Type(FindControl<KFloatSpinEdit>(*window, "edtTransformX"), "2");
    const KPoint& live = autoKey ? box->Parameters.Position : box->Parameters.BasePosition;
    EXPECT_EQ(live.x, 2.0f);
    EXPECT_EQ(window->Host().History()->GetUndoCount(), steps);
    Close();
    EXPECT_EQ(window->Host().History()->GetUndoCount(), steps + 1);
    if (autoKey) {
      ASSERT_TRUE(box->PositionSpline->HasKeyAtFrame(6));
      EXPECT_EQ(box->PositionSpline->GetValueAtFrame(6).x, 2.0f);
    } else {
      EXPECT_EQ(box->Parameters.BasePosition.x, 2.0f);
      Action(KCommand::Undo).Execute();
      EXPECT_EQ(box->Parameters.BasePosition.x, 0.0f);
    }
    // Opening and closing again without a change records nothing.
    const std::size_t after = window->Host().History()->GetUndoCount();
    Open();
    Close();
    EXPECT_EQ(window->Host().History()->GetUndoCount(), after);
  }
}

// Offset values: three steps of 0.5 move the box by 1.5, the edit back at
// 0 after each, and closing records the whole movement as one step.
TEST_F(TransformTest, OffsetStepsAddUpToOneUndoStep) {
  KGeometryInstance* box = SelectBox();
  Action(KCommand::MoveObject).Execute();
  const std::size_t steps = window->Host().History()->GetUndoCount();
  Open();
  FindControl<KCheckBox>(*window, "cbOffsetValues")->SetChecked(true);
  window->Transform().OffsetValuesClick();
  for (int i = 1; i <= 3; ++i) {
    Type(FindControl<KFloatSpinEdit>(*window, "edtTransformX"), "0.5");
    EXPECT_FLOAT_EQ(box->Parameters.BasePosition.x, 0.5f * static_cast<float>(i));
    EXPECT_EQ(FindControl<KFloatSpinEdit>(*window, "edtTransformX")->Value(), 0.0f);
  }
  EXPECT_EQ(window->Host().History()->GetUndoCount(), steps);
  Close();
  EXPECT_EQ(window->Host().History()->GetUndoCount(), steps + 1);
  EXPECT_FLOAT_EQ(box->Parameters.BasePosition.x, 1.5f);
  Action(KCommand::Undo).Execute();
  EXPECT_EQ(box->Parameters.BasePosition.x, 0.0f);
  FindControl<KCheckBox>(*window, "cbOffsetValues")->SetChecked(false);
}

// A pop-up closed without a change after an undone move leaves nothing
// behind: the next step of the object holds the state just before it, so
// undoing a scale never brings the undone move back. By the keys a user
// presses: 3 Move, 5 Scale, F8, Ctrl+Z.
TEST_F(TransformTest, AnUnchangedCloseLeavesNoSnapshotForTheNextStep) {
  KGeometryInstance* box = SelectBox();
  const std::string start = Document();
  Key(Qt::Key_3);
  Open();
  ClickCentre(FindControl<KCheckBox>(*window, "cbOffsetValues"));
  ASSERT_TRUE(FindControl<KCheckBox>(*window, "cbOffsetValues")->Checked());
  for (int i = 0; i < 3; ++i) Type(FindControl<KFloatSpinEdit>(*window, "edtTransformX"), "0.5");
  Close();
  ASSERT_FLOAT_EQ(box->Parameters.BasePosition.x, 1.5f);
  const std::size_t moved = window->Host().History()->GetUndoCount();

  // Opened again, offsets off, closed without a change: no step.
  Open();
  ClickCentre(FindControl<KCheckBox>(*window, "cbOffsetValues"));
  ASSERT_FALSE(FindControl<KCheckBox>(*window, "cbOffsetValues")->Checked());
  EXPECT_FLOAT_EQ(FindControl<KFloatSpinEdit>(*window, "edtTransformX")->Value(), 1.5f);
  Close();
  EXPECT_EQ(window->Host().History()->GetUndoCount(), moved);
  EXPECT_FALSE(box->ChangePending);

  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(box->Parameters.BasePosition.x, 0.0f);
  EXPECT_EQ(Document(), start);

  Key(Qt::Key_5);
  Open();
  Type(FindControl<KFloatSpinEdit>(*window, "edtTransformX"), "2");
  Close();
  EXPECT_EQ(box->Parameters.BaseScale.x, 2.0f);
  EXPECT_EQ(box->Parameters.BasePosition.x, 0.0f) << "the scale step brought the move back";
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(box->Parameters.BaseScale.x, 1.0f);
  EXPECT_EQ(box->Parameters.BasePosition.x, 0.0f) << "undoing the scale brought the move back";
  EXPECT_EQ(Document(), start);

  Key(Qt::Key_3);
  Open();
  EXPECT_EQ(FindControl<KFloatSpinEdit>(*window, "edtTransformX")->Value(), 0.0f);
  Close();
}

// A value the user did not type is never rewritten: the pop-up closed
// without a change, by Esc or by the focus going to a view, leaves the
// object's values bit for bit and records no step, with the Move and the
// Scale tool; and when X alone is typed, Y and Z are applied as the object
// had them, also a Z within 1e-7 of what the field held before.
TEST_F(TransformTest, AValueNotTypedIsNeverRewritten) {
  KGeometryInstance* box = SelectBox();
  const KPoint position(0.56004917f, -8.123456f, 3e-8f);
  box->SetPosition(position, false);
  box->SetPosition(position, true);
  box->SetScale(KPoint(1.23456789f, 0.3333333f, 2.0f), false);
  box->SetScale(KPoint(1.23456789f, 0.3333333f, 2.0f), true);
  const std::string start = Document();
  const std::size_t steps = window->Host().History()->GetUndoCount();
  for (const Qt::Key tool : {Qt::Key_3, Qt::Key_5}) {
    for (const bool escape : {true, false}) {
      SCOPED_TRACE(testing::Message() << (tool == Qt::Key_3 ? "Move" : "Scale")
                                      << (escape ? ", Esc" : ", the focus to a view"));
      Key(tool);
      Open();
      if (escape) {
        // Esc into the pop-up once the server has made it the active window.
        KHintWindow* popup = FindControl<KHintWindow>(*window, "hwTransform");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QGuiApplication::focusWindow() == popup->windowHandle(); }, kEventMs));
        QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !(FindControl<KHintWindow>(*window, "hwTransform")->isVisible()); },
            kEventMs));
      }
      Close();
      EXPECT_EQ(window->Host().History()->GetUndoCount(), steps);
      EXPECT_FALSE(box->ChangePending);
      EXPECT_EQ(Document(), start) << "the pop-up rewrote a value";
    }
  }

  // Another box at the origin: its Z of 0 replaces the field's 3e-8.
  Key(Qt::Key_3);
  Open();
  Close();
  KGeometryInstance* other = SelectBox();
  Open();
  Type(FindControl<KFloatSpinEdit>(*window, "edtTransformX"), "2");
  Close();
  EXPECT_EQ(other->Parameters.BasePosition.x, 2.0f);
  EXPECT_EQ(other->Parameters.BasePosition.y, 0.0f);
  EXPECT_EQ(other->Parameters.BasePosition.z, 0.0f);
}

// An entry that ends where it began leaves the document as it was, bit for
// bit, with no step: a click on a ring of the rotate manipulator (a turn of
// nothing, whose rotation read back from the box's matrix is -0 about Y),
// and a value typed into the pop-up and then typed back as -0, with the
// Rotate, Move and Pivot tools. Each left a zero with its sign turned,
// which compares equal to the zero before it and so was never recorded:
// undoing every step then no longer gave the document back.
TEST_F(TransformTest, AnEntryEndingWhereItBeganLeavesTheDocumentAsItWas) {
  struct Case {
    const char* what;
    Qt::Key tool;
    bool ring;
  };
  const Case cases[] = {
      {"a rotate ring clicked in a view", Qt::Key_4, true},
      {"Rotate, X typed 5 and then -0", Qt::Key_4, false},
      {"Move, X typed 5 and then -0", Qt::Key_3, false},
      {"Pivot, X typed 5 and then -0", Qt::Key_7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KGeometryInstance* box = SelectBox();
    Key(c.tool);
    std::string start = Document();
    std::size_t steps = window->Host().History()->GetUndoCount();
    if (c.ring) {
      // Pressed along the line right of the box's centre until a ring takes
      // the press, and let go where it was pressed.
      KGLWindow* view = window->Host().ActiveView();
      ASSERT_NE(view, nullptr);
      const QPoint centre(view->width() / 2, view->height() / 2);
      bool taken = false;
      for (int dx = 0; dx < view->width() / 2 && !taken; dx += 2) {
        start = Document();
        steps = window->Host().History()->GetUndoCount();
        const QPoint at = centre + QPoint(dx, 0);
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        taken = !box->GetManipulationText(4).empty();
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        if (Scene().GetSelected<KGeometryInstance>() != box) Scene().SelectObject(box->Id, nullptr);
      }
      ASSERT_TRUE(taken) << "no ring took a press";
    } else {
      Open();
      Type(FindControl<KFloatSpinEdit>(*window, "edtTransformX"), "5");
      Type(FindControl<KFloatSpinEdit>(*window, "edtTransformX"), "-0");
      Close();
    }
    EXPECT_EQ(window->Host().History()->GetUndoCount(), steps);
    EXPECT_FALSE(box->ChangePending);
    const KGeometryInstanceParameters& p = box->Parameters;
    for (const float value :
         {p.BasePivot.x, p.BasePosition.x, p.BaseRotation.x, p.BaseRotation.y, p.BaseRotation.z}) {
      EXPECT_FALSE(std::signbit(value)) << "a zero came back as -0";
    }
    EXPECT_EQ(Document(), start);
  }
}

// A tool pressed while it is off for the selected light or camera (AUTO
// off) changes nothing and says that it waits for AUTO; AUTO on then
// chooses it, and F8 opens the pop-up whose value becomes a key at the
// current frame. A tool the kind never takes says so and is not chosen by
// AUTO. Pressed with the mouse on its faded button, or by its key.
TEST_F(TransformTest, AToolAskedForWhileOffIsChosenOnceAutoIsOnAndF8KeysTheObject) {
  struct Case {
    const char* what;
    KCommand create;
    const char* button;
    Qt::Key key;  // 0: the button is clicked
    const char* note;
    bool chosen;
  };
  const Case cases[] = {
      {"Move clicked for a target camera", KCommand::CreateTargetCamera, "btnMove", Qt::Key(0),
       "Move object (3): chosen as soon as AUTO is on", true},
      {"Rotate clicked for a directional light", KCommand::CreateDirectionalLight, "btnRotate",
       Qt::Key(0), "Rotate object (4): chosen as soon as AUTO is on", true},
      {"Move's key for a point light", KCommand::CreatePointLight, "btnMove", Qt::Key_3,
       "Move object (3): chosen as soon as AUTO is on", true},
      {"Rotate clicked for a point light", KCommand::CreatePointLight, "btnRotate", Qt::Key(0),
       "Rotate object (4): does not work on point lights", false},
      {"Scale clicked for a free camera", KCommand::CreateFreeCamera, "btnScale", Qt::Key(0),
       "Scale object (5): does not work on lights and cameras", false},
  };
  KGLWindow* view = window->Host().ActiveView();
  auto* autoKey = FindControl<KDownImageButton>(*window, "btnAutoKey");
  auto* select = FindControl<KDownImageButton>(*window, "btnSelect");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetAutoKey(false);
    ASSERT_TRUE(Action(c.create).Execute());
    auto* tool = FindControl<KDownImageButton>(*window, c.button);
    ASSERT_FALSE(tool->Enabled());
    ASSERT_TRUE(select->Down());
    window->Playback().GoToFrame(10, true);
    const std::size_t steps = window->Host().History()->GetUndoCount();
    if (c.key == Qt::Key(0)) {
      ClickCentre(tool);
    } else {
      view->setFocus(Qt::OtherFocusReason);
      Key(c.key);
    }
    EXPECT_TRUE(select->Down());
    EXPECT_FALSE(tool->Down());
    view->grabFramebuffer();
    // The words lead the line, where a narrow view does not cut them.
    EXPECT_EQ(view->GetCaption().rfind(c.note, 0), 0u) << view->GetCaption();
    if (c.create == KCommand::CreateTargetCamera) {
      QApplication::processEvents();
      Screenshot(*window, "ui_mainwindow_tool_waits_for_auto");
    }

    ClickCentre(autoKey);
    ASSERT_TRUE(autoKey->Down());
    EXPECT_EQ(tool->Down(), c.chosen);
    EXPECT_EQ(select->Down(), !c.chosen);
    view->grabFramebuffer();
    EXPECT_EQ(view->GetCaption().find(c.note), std::string::npos) << "the words went with AUTO";
    EXPECT_EQ(window->Host().History()->GetUndoCount(), steps) << "asking edits nothing";
    if (!c.chosen) continue;

    Open();
    KFloatSpinEdit* x = FindControl<KFloatSpinEdit>(*window, "edtTransformX");
    Type(x, "5");
    Close();
    EXPECT_EQ(window->Host().History()->GetUndoCount(), steps + 1);
    const bool move = std::string(c.button) == "btnMove";
    const KBezierSpline* spline = nullptr;
    if (auto* camera = Scene().GetSelected<KCamera>()) {
      spline = (move ? camera->PositionSpline : camera->RotationSpline).get();
    } else if (auto* light = Scene().GetSelected<KLight>()) {
      spline = (move ? light->PositionSpline : light->RotationSpline).get();
    }
    ASSERT_NE(spline, nullptr);
    ASSERT_TRUE(spline->HasKeyAtFrame(10));
    EXPECT_FLOAT_EQ(spline->GetValueAtFrame(10).x, 5.0f);
    // The key is one undo step.
    Action(KCommand::Undo).Execute();
    EXPECT_FALSE(spline->HasKeyAtFrame(10));
  }
}

// F8 while no transform tool works on the selection opens nothing and says
// in the status line what it needs; choosing a tool takes the words away.
TEST_F(TransformTest, F8WithoutATransformToolSaysWhatItNeeds) {
  struct Case {
    const char* what;
    std::optional<KCommand> create;  // none: nothing selected
    bool autoKey;
    const char* needs;
  };
  const Case cases[] = {
      {"a box, Select", KCommand::CreateBox, false, "choose Move, Rotate or Scale"},
      {"a target camera, AUTO on, Select", KCommand::CreateTargetCamera, true,
       "choose Move or Rotate"},
      {"a point light, AUTO off", KCommand::CreatePointLight, false,
       "turn AUTO on and choose Move"},
      {"a free camera, AUTO off", KCommand::CreateFreeCamera, false,
       "turn AUTO on and choose Move or Rotate"},
      {"nothing selected", std::nullopt, false,
       "select one object and choose Move, Rotate or Scale"},
  };
  KGLWindow* view = window->Host().ActiveView();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetAutoKey(c.autoKey);
    if (c.create) {
      ASSERT_TRUE(Action(*c.create).Execute());
      Action(KCommand::SelectObject).Execute();
    } else {
      Scene().SelectObject(0, nullptr);
    }
    ASSERT_FALSE(Action(KCommand::ManualObjectTransform).Enabled());
    const std::string words = std::string("Numerical object transform (F8): ") + c.needs;
    const std::size_t steps = window->Host().History()->GetUndoCount();
    view->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_F8);
    EXPECT_FALSE(FindControl<KHintWindow>(*window, "hwTransform")->isVisible());
    view->grabFramebuffer();
    EXPECT_EQ(view->GetCaption().rfind(words, 0), 0u) << view->GetCaption();
    EXPECT_EQ(window->Host().History()->GetUndoCount(), steps);
    if (c.create == KCommand::CreateBox) {
      QApplication::processEvents();
      Screenshot(*window, "ui_mainwindow_f8_needs_a_tool");
      Action(KCommand::MoveObject).Execute();
      view->grabFramebuffer();
      EXPECT_EQ(view->GetCaption().find(words), std::string::npos) << "a tool was chosen";
    }
  }
}

}  // namespace
