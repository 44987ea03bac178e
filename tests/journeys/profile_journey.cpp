// The profile on the extrude page: a new radial extrusion, four points
// clicked into the profile editor one after another; from the second point
// on every click changes the extrusion in the views. Ctrl+Z then takes the
// points back one by one, each undo giving the views of the step before,
// down to the views of the extrusion without a profile.
#include <vector>

#include "journeys/journeyfixture.h"
#include "journeys/mainwindowplaces.h"

namespace {

using namespace mainwindowplaces;

// The points, in profile editor pixels from the origin (250 a scene unit):
// a square's three sides beside the axis.
const QPoint kPoints[] = {{50, -50}, {125, -50}, {125, 50}, {50, 50}};

class ProfileJourney : public JourneyTest {};

TEST_F(ProfileJourney, ClickedPointsChangeTheExtrusionAndUndoTakesThemBack) {
  Start();
  driver_.Click(kGeometryTab.x(), kGeometryTab.y());
  const QImage empty = Steady(driver_, kAllViews);
  driver_.Click(kCreateRadialExtrude.x(), kCreateRadialExtrude.y());
  // The extrusion, still without a profile, is selected: its manipulator
  // shows in the views.
  ASSERT_TRUE(driver_.WaitForChange(kAllViews, empty, 10000)) << driver_.ProgramErrors();
  std::vector<QImage> steps = {Steady(driver_, kAllViews)};
  KJourneyDriver::SaveArtifact(steps.back(), "profile_0");
  const QImage editorBefore = Steady(driver_, kProfileEditor);

  for (size_t i = 0; i < std::size(kPoints); ++i) {
    SCOPED_TRACE(i);
    const QPoint at = kProfileOrigin + kPoints[i];
    const QImage editor = Steady(driver_, kProfileEditor);
    driver_.Click(at.x(), at.y());
    // The point shows in the editor at once.
    EXPECT_TRUE(driver_.WaitForChange(kProfileEditor, editor, 5000)) << "no point drawn";
    if (i == 0) {
      // One point makes no surface yet.
      steps.push_back(Steady(driver_, kAllViews));
      EXPECT_EQ(KJourneyDriver::DifferingShare(steps.back(), steps.front(), 0), 0.0);
    } else {
      EXPECT_TRUE(driver_.WaitForChange(kAllViews, steps.back(), 5000))
          << "the extrusion does not change in the views";
      steps.push_back(Steady(driver_, kAllViews));
    }
    KJourneyDriver::SaveArtifact(steps.back(), "profile_" + std::to_string(i + 1));
  }
  KJourneyDriver::SaveArtifact(Steady(driver_, kProfileEditor), "profile_editor");

  // Undo, step by step, back to the extrusion without a profile (the keys
  // go to the window once it has the keyboard).
  ASSERT_TRUE(driver_.WaitForKeyboard("Ombrisk3D", kBoxMs)) << "the window is not active";
  for (size_t i = std::size(kPoints); i > 0; --i) {
    SCOPED_TRACE(i);
    driver_.PressKey(XK_z, KJourneyDriver::kControl);
    const QImage& expected = steps[i - 1];
    EXPECT_TRUE(KJourneyDriver::WaitUntil(
        [&] {
          return KJourneyDriver::DifferingShare(driver_.Screenshot(kAllViews), expected, 0) == 0;
        },
        5000))
        << "after Ctrl+Z the views are not those of the step before";
  }
  const QImage undone = Steady(driver_, kAllViews);
  KJourneyDriver::SaveArtifact(undone, "profile_undone");
  EXPECT_EQ(KJourneyDriver::DifferingShare(undone, steps.front(), 0), 0.0);
  EXPECT_EQ(KJourneyDriver::DifferingShare(Steady(driver_, kProfileEditor), editorBefore, 0), 0.0)
      << "the profile editor still shows points";
}

}  // namespace
