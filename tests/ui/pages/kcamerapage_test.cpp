// The camera pages: the mouse-input group of the targeted cameras, the
// switches that enable their blocks, the setters' clamps behind the fields
// and the presentation camera's own fields; and the page as it shows.
#include "ui/pages/kcamerapage.h"

#include <gtest/gtest.h>

#include "objects/kcamera.h"
#include "pagefixture.h"
#include "ui/controls/kcheckbox.h"
#include "ui/pages/kpresentationcamerapage.h"

namespace {

// Drives the camera pages through the running window: a test creates a camera by command, clicks
// or types into the page's controls, then compares the camera's stored Parameters and the undo
// count with what the controls show. The helpers look up the page or the camera afresh on each
// call.
class CameraPageTest : public PageTest {
 protected:
  KCameraPage* CameraPage() { return window->Host().Pages()->Get<KCameraPage>(KPageSet::Camera); }
  KPresentationCameraPage* PresentationPage() {
    return window->Host().Pages()->Get<KPresentationCameraPage>(KPageSet::PresentationCamera);
  }
  // The result of Find is dereferenced unchecked, so the id must be that of a camera in the scene,
  // such as the one Create has just returned.
  KCamera& Camera(unsigned id) { return *Scene().Objects().Find<KCamera>(id); }
  // Presses 6 pixels in from the left edge at mid height, not at the centre, which is mouseClick's
  // default. Pending events are then run, so that the page has reacted before the caller's next
  // check.
  void Click(KCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QApplication::processEvents();
  }
};

TEST_F(CameraPageTest, OnlyTargetedCamerasShowTheMouseGroupWithTheirValues) {
  struct Case {
    KCommand action;
    bool shown;
  };
  // The free camera comes first, so the hidden group's values are compared before this test has
  // created a targeted camera that could have filled it.
  const Case cases[] = {{KCommand::CreateFreeCamera, false},
                        {KCommand::CreateTargetCamera, true},
                        {KCommand::CreatePhotoTargetCamera, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    const unsigned camera = Create(c.action);
    // isVisible is true only when every parent shows too, so the targeted cases also prove that
    // the page itself is on screen.
    EXPECT_EQ(CameraPage()->MouseEvents()->isVisible(), c.shown);
    // Refreshed also while hidden: the camera's own values, not the ones the
    // group was made with.
    const KCameraParameters& p = Camera(camera).Parameters;
    KGroupBox* group = CameraPage()->MouseEvents();
    EXPECT_FLOAT_EQ(Control<KFloatSpinEdit>(group, "edtCameraMouseEventsMinRotateX")->Value(),
                    p.MouseEventsMinRotateX);
    EXPECT_FLOAT_EQ(Control<KFloatSpinEdit>(group, "edtCameraMouseEventsMaxZoom")->Value(),
                    p.MouseEventsMaxZoom);
    EXPECT_FLOAT_EQ(
        Control<KFloatSpinEdit>(group, "edtCameraMouseEventsMultiplierRotateY")->Value(),
        p.MouseEventsMultiplierRotateY);
    EXPECT_FLOAT_EQ(Control<KFloatSpinEdit>(CameraPage()->Parameters(), "edtFOV")->Value(),
                    p.FieldOfView);
  }
}

TEST_F(CameraPageTest, ABlockSwitchEnablesItsFieldsAtOnceAndIsOneStepWhenLeft) {
  const unsigned camera = Create(KCommand::CreateTargetCamera);
  KGroupBox* group = CameraPage()->MouseEvents();
  auto* rotate = Control<KCheckBox>(group, "cbCameraMouseEventsRotateX");
  const char* const fields[] = {"edtCameraMouseEventsMinRotateX", "edtCameraMouseEventsMaxRotateX",
                                "edtCameraMouseEventsMultiplierRotateX"};
  // The starting state is read from the camera, so the test holds whichever way the switch stands
  // by default.
  const bool on = Camera(camera).Parameters.MouseEventsRotateX;
  for (const char* field : fields) {
    EXPECT_EQ(Control<KFloatSpinEdit>(group, field)->isEnabled(), on) << field;
  }
  const std::size_t steps = UndoCount();
  Click(rotate);
  EXPECT_EQ(Camera(camera).Parameters.MouseEventsRotateX, !on);
  for (const char* field : fields) {
    EXPECT_EQ(Control<KFloatSpinEdit>(group, field)->isEnabled(), !on) << field;
  }
  // The other blocks keep their state.
  EXPECT_EQ(Control<KFloatSpinEdit>(group, "edtCameraMouseEventsMinZoom")->isEnabled(),
            Camera(camera).Parameters.MouseEventsZoom);
  // The click has already changed the camera, but the undo step is counted only after Leave.
  EXPECT_EQ(UndoCount(), steps);
  Leave();
  EXPECT_EQ(UndoCount(), steps + 1);
  // One undo has to bring back all three: the camera's value, the check box and the enabled state
  // of the fields.
  Execute(KCommand::Undo);
  EXPECT_EQ(Camera(camera).Parameters.MouseEventsRotateX, on);
  EXPECT_EQ(rotate->Checked(), on);
  for (const char* field : fields) {
    EXPECT_EQ(Control<KFloatSpinEdit>(group, field)->isEnabled(), on) << field;
  }
}

// Typed, confirmed with Enter and left: what the camera stores and the
// field then shows (the control's range first, then the setter's clamp).
TEST_F(CameraPageTest, TheFieldsClampAsTheControlsAndTheSettersSay) {
  const unsigned camera = Create(KCommand::CreateTargetCamera);
  // Every block on, so that its fields can be typed into.
  for (const char* box :
       {"cbCameraMouseEventsRotateX", "cbCameraMouseEventsRotateY", "cbCameraMouseEventsZoom"}) {
    auto* check = Control<KCheckBox>(CameraPage()->MouseEvents(), box);
    if (!check->Checked()) {
      Click(check);
    }
  }
  // Ends any edit the clicks above began, so that their undo step is not counted in the first case
  // below.
  Leave();
  struct Case {
    const char* field;
    const char* typed;
    // A pointer to member lets the one loop read a different parameter for each case, as
    // p.*c.value.
    float KCameraParameters::*value;
    float stored;
  };
  const KCameraParameters& p = Camera(camera).Parameters;
  // Both limits are copied before the cases run, because the expected values are built from them:
  // a minimum typed as 20 must end 0.001 below the maximum, and a maximum typed as -20 must end
  // 0.001 above the minimum.
  const float maxX = p.MouseEventsMaxRotateX;
  const float minY = p.MouseEventsMinRotateY;
  // The multipliers differ: a typed 0 becomes 0.01 for the zoom, while the rotation ones keep 0
  // and even -2 as typed.
  const Case cases[] = {
      {"edtFOV", "200", &KCameraParameters::FieldOfView, 179.0f},
      {"edtFOV", "10", &KCameraParameters::FieldOfView, 15.0f},
      {"edtCameraMouseEventsMinRotateX", "20", &KCameraParameters::MouseEventsMinRotateX,
       maxX - 0.001f},
      {"edtCameraMouseEventsMaxRotateY", "-20", &KCameraParameters::MouseEventsMaxRotateY,
       minY + 0.001f},
      {"edtCameraMouseEventsMultiplierZoom", "0", &KCameraParameters::MouseEventsMultiplierZoom,
       0.01f},
      {"edtCameraMouseEventsMultiplierRotateX", "0",
       &KCameraParameters::MouseEventsMultiplierRotateX, 0.0f},
      {"edtCameraMouseEventsMultiplierRotateY", "-2",
       &KCameraParameters::MouseEventsMultiplierRotateY, -2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Searched from the whole page, since edtFOV lies outside the mouse group that holds the other
    // fields.
    auto* edit = Control<KFloatSpinEdit>(CameraPage()->Page(), c.field);
    const std::size_t steps = UndoCount();
    Type(edit, c.typed, Finish::Enter);
    Leave();
    // The tolerance of 1e-5 is far smaller than the 0.001 gap, so a value stored exactly at the
    // opposite limit would fail.
    EXPECT_NEAR(p.*c.value, c.stored, 1e-5);
    // The field must show the stored value, not the typed one: after "200" it reads as 179
    // formatted.
    EXPECT_EQ(edit->Edit()->text(), KFloatSpinEdit::Format(p.*c.value));
    // Confirming with Enter and then leaving must together make one step, not two.
    EXPECT_EQ(UndoCount(), steps + 1);
  }
}

TEST_F(CameraPageTest, ThePresentationCameraFieldsEachMakeOneStep) {
  const unsigned camera = Create(KCommand::CreatePresentationCamera);
  ASSERT_EQ(ShownPage(), Page(KPageSet::PresentationCamera));
  EXPECT_EQ(ShownPage()->Title().toStdString(), "Presentation camera");
  const KCameraParameters& p = Camera(camera).Parameters;
  struct Case {
    const char* field;
    const char* typed;
    float KCameraParameters::*value;
    float stored;
  };
  // The rotation is clamped, not wrapped: -400 ends at -360, where wrapping would give -40.
  const Case cases[] = {
      {"edtRotationX", "45", &KCameraParameters::RotationX, 45.0f},
      {"edtRotationY", "-400", &KCameraParameters::RotationY, -360.0f},
      {"edtRotationZ", "12.5", &KCameraParameters::RotationZ, 12.5f},
      {"edtFOV", "60", &KCameraParameters::FieldOfView, 60.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const std::size_t steps = UndoCount();
    Type(Control<KFloatSpinEdit>(PresentationPage()->Parameters(), c.field), c.typed, Finish::Tab);
    Leave();
    EXPECT_FLOAT_EQ(p.*c.value, c.stored);
    EXPECT_EQ(UndoCount(), steps + 1);
  }
  for (const char* name : {"cbEnableMoving", "cbEnableScaling"}) {
    SCOPED_TRACE(name);
    auto* box = Control<KCheckBox>(PresentationPage()->Parameters(), name);
    const bool before = box->Checked();
    const std::size_t steps = UndoCount();
    Click(box);
    Leave();
    EXPECT_EQ(box->Checked(), !before);
    // The name is turned into a std::string so that its characters are compared, not the addresses
    // of two literals. p refers to the live parameters, so it shows the value after the click.
    EXPECT_EQ(std::string(name) == "cbEnableMoving" ? p.EnableMoving : p.EnableScaling, !before);
    EXPECT_EQ(UndoCount(), steps + 1);
  }
}

TEST_F(CameraPageTest, TheCameraPageShows) {
  Create(KCommand::CreateTargetCamera);
  ASSERT_EQ(ShownPage(), Page(KPageSet::Camera));
  EXPECT_EQ(ShownPage()->Title().toStdString(), "Target camera");
  Screenshot(FindControl<KPanel>(*window, "pnlBottom"), "page_camera");
  // Creating the second camera is what switches the panel to the other page; that page's identity
  // and title are asserted in the test before this one.
  Create(KCommand::CreatePresentationCamera);
  Screenshot(FindControl<KPanel>(*window, "pnlBottom"), "page_presentation_camera");
}

}  // namespace
