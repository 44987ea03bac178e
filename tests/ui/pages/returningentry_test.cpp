// Entries that come back to the value they began with, in the real window:
// a box's size on its page (1.000, whose arrow steps up and down are not
// of one size: 1.010 goes down by 0.0101) and the numerical transform
// pop-up's X (the scale 1, with and without auto key, and the offset of a
// turned box's rotation, whose steps there and back leave the angles a
// little off), changed by the arrows, the wheel or the value it shows
// typed, and ended by Esc, Tab or Enter. None records an undo step or a
// key, the values are those it began with exactly, not ones that only show
// as them, and the next undo takes back the step before the entry (the
// selection). A real change is one step.
#include <gtest/gtest.h>

#include <QWheelEvent>
#include <array>

#include "objects/kbezierspline.h"
#include "objects/kgeometryinstance.h"
#include "pagefixture.h"
#include "primitives/kgeometryresourceboxcreator.h"

namespace {

// How the value is changed and brought back.
enum class Way { Arrows, Wheel, Typed };
// The key that ends the entry.
enum class End { Esc, Tab, Enter };

const Way kWays[] = {Way::Arrows, Way::Wheel, Way::Typed};
const End kEnds[] = {End::Esc, End::Tab, End::Enter};

const char* Name(Way way) {
  return way == Way::Arrows ? "arrows" : way == Way::Wheel ? "wheel" : "typed";
}
const char* Name(End end) { return end == End::Esc ? "Esc" : end == End::Tab ? "Tab" : "Enter"; }

// Everything the pop-up's tools change on a box.
std::array<KPoint, 8> Pose(const KGeometryInstance& box) {
  const auto& p = box.Parameters;
  return {p.BasePosition, p.BaseRotation, p.BaseScale, p.BasePivot,
          p.Position,     p.Rotation,     p.Scale,     p.Pivot};
}

class ReturningEntryTest : public PageTest {
 protected:
  // A key to the window that has the keyboard: the main window's, or a
  // pop-up's.
  void FocusKey(Qt::Key key) {
    QWindow* target = QGuiApplication::focusWindow();
    QTest::keyClick(target != nullptr ? target : window->windowHandle(), key);
    QApplication::processEvents();
  }
  // A click on the spin edit's up (or down) arrow.
  void Arrow(KFloatSpinEdit* spin, bool up) {
    const QPoint at(spin->CaptionWith() + spin->EditWith() + 12, up ? 5 : 16);
    QTest::mouseClick(spin, Qt::LeftButton, {}, at);
    QApplication::processEvents();
  }
  // A notch of the wheel over the spin edit's entry box.
  void Wheel(KFloatSpinEdit* spin, bool up) {
    const QPointF at = QPointF(spin->Edit()->geometry().center());
    QWheelEvent wheel(at, spin->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(spin, &wheel);
    QApplication::processEvents();
  }
  // Steps up times, then as many down (up alone when back is false); or
  // types the digit the field shows the value with ("1" over 1.000).
  void Change(KFloatSpinEdit* spin, Way way, int times, bool back, Qt::Key digit) {
    if (way == Way::Typed) {
      Focus(spin);
      spin->Edit()->selectAll();
      FocusKey(digit);
      return;
    }
    for (const bool up : {true, false}) {
      if (!up && !back) break;
      for (int i = 0; i < times; ++i) {
        way == Way::Arrows ? Arrow(spin, up) : Wheel(spin, up);
      }
    }
  }
  void Finish(End end) {
    FocusKey(end == End::Esc ? Qt::Key_Escape : end == End::Tab ? Qt::Key_Tab : Qt::Key_Return);
  }

  KHintWindow* Popup() { return FindControl<KHintWindow>(*window, "hwTransform"); }
  // The pop-up closes as a click in a view closes it.
  void ClosePopup() {
    window->activateWindow();
    Leave();
    Popup()->HideWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), kEventMs));
    QApplication::processEvents();
  }
  void SetAutoKey(bool on) {
    FindControl<KDownImageButton>(*window, "btnAutoKey")->SetDown(on);
    Execute(KCommand::AutoKey);
  }

  // A box and a sphere, then the box selected as a click in the list
  // selects it; the box's id.
  unsigned BoxAfterSphere() {
    const unsigned box = Create(KCommand::CreateBox);
    const unsigned sphere = Create(KCommand::CreateSphere);
    Select(box);
    EXPECT_NE(Scene().Selection().GetId(), sphere);
    return box;
  }
  float SizeOf(unsigned box) {
    const auto* creator = dynamic_cast<const KGeometryResourceBoxCreator*>(
        Scene().GetGeometryResource(Scene().GetGeometryInstance(box)->ResourceId)->Creator.get());
    return creator != nullptr ? creator->GetParameters().Size : -1.0f;
  }
  KFloatSpinEdit* Size() { return Control<KFloatSpinEdit>(Page(KPageSet::Box), "edtBoxSize"); }
};

TEST_F(ReturningEntryTest, APageFieldBackAtItsValueRecordsNoStep) {
  for (const Way way : kWays) {
    for (const int times : {1, 3}) {
      if (way == Way::Typed && times == 3) continue;
      for (const End end : kEnds) {
        SCOPED_TRACE(testing::Message() << Name(way) << " x" << times << ", " << Name(end));
        const unsigned box = BoxAfterSphere();
        ASSERT_EQ(SizeOf(box), 1.0f);
        const std::size_t before = UndoCount();
        Change(Size(), way, times, true, Qt::Key_1);
        Finish(end);
        Leave();
        EXPECT_EQ(SizeOf(box), 1.0f) << "exactly the value it began with";
        EXPECT_EQ(Size()->Edit()->text(), "1.000");
        ASSERT_EQ(UndoCount(), before);
        Execute(KCommand::Undo);
        EXPECT_NE(Scene().Selection().GetId(), box) << "the undo took back the selection";
      }
    }
  }
}

TEST_F(ReturningEntryTest, APageFieldChangedIsOneStep) {
  for (const Way way : {Way::Arrows, Way::Wheel}) {
    SCOPED_TRACE(Name(way));
    const unsigned box = BoxAfterSphere();
    const std::size_t before = UndoCount();
    Change(Size(), way, 1, false, Qt::Key_1);
    Leave();
    EXPECT_FLOAT_EQ(SizeOf(box), 1.01f);
    ASSERT_EQ(UndoCount(), before + 1);
    Execute(KCommand::Undo);
    EXPECT_EQ(SizeOf(box), 1.0f);
    EXPECT_EQ(Scene().Selection().GetId(), box);
  }
}

// Back where the pop-up found the box: no step, no key, the box's values
// as they were; changed: one step (or one key).
TEST_F(ReturningEntryTest, ThePopupBackAtItsValuesRecordsNoStepAndNoKey) {
  const struct {
    const char* what;
    bool autoKey;
    bool offset;
    KCommand tool;
  } cases[] = {
      {"scale", false, false, KCommand::ScaleObject},
      {"scale in auto-key mode", true, false, KCommand::ScaleObject},
      {"rotation by offsets", false, true, KCommand::RotateObject},
  };
  for (const auto& c : cases) {
    SetAutoKey(c.autoKey);
    FindControl<KCheckBox>(*window, "cbOffsetValues")->SetChecked(c.offset);
    for (const Way way : kWays) {
      for (const End end : kEnds) {
        for (const bool back : {true, false}) {
          if (way == Way::Typed && !back) continue;
          SCOPED_TRACE(testing::Message() << c.what << ", " << Name(way) << ", " << Name(end)
                                          << (back ? "" : ", changed"));
          const unsigned id = Create(KCommand::CreateBox);
          KGeometryInstance* box = Scene().GetGeometryInstance(id);
          if (c.offset) {
            // Turned, so that turns by offsets there and back do not add
            // up to nothing exactly.
            box->SetRotation(KPoint(33.3f, 41.7f, 0), false);
            box->SetRotation(KPoint(33.3f, 41.7f, 0), true);
          }
          Create(KCommand::CreateSphere);
          Select(id);
          Execute(c.tool);
          window->Playback().GoToFrame(5, true);
          const auto pose = Pose(*box);
          const std::size_t before = UndoCount();
          Key(Qt::Key_F8);
          ASSERT_TRUE(QTest::qWaitFor([&] { return Popup()->isVisible(); }, kEventMs));
          auto* x = FindControl<KFloatSpinEdit>(*window, "edtTransformX");
          ASSERT_EQ(x->Value(), c.offset ? 0.0f : 1.0f);
          Change(x, way, 1, back, c.offset ? Qt::Key_0 : Qt::Key_1);
          Finish(end);
          if (Popup()->isVisible()) ClosePopup();
          const bool keyed =
              box->ScaleSpline->HasKeyAtFrame(5) || box->RotationSpline->HasKeyAtFrame(5);
          EXPECT_EQ(keyed, c.autoKey && !back);
          if (back) {
            EXPECT_EQ(Pose(*box), pose) << "exactly the values it began with";
            ASSERT_EQ(UndoCount(), before);
            Execute(KCommand::Undo);
            EXPECT_NE(Scene().Selection().GetId(), id) << "the undo took back the selection";
          } else {
            EXPECT_NE(Pose(*box), pose);
            ASSERT_EQ(UndoCount(), before + 1);
            Execute(KCommand::Undo);
            EXPECT_EQ(Pose(*box), pose);
          }
        }
      }
    }
  }
  FindControl<KCheckBox>(*window, "cbOffsetValues")->SetChecked(false);
}

}  // namespace
