// The main window's commands that bring up the surface page: shown, switched
// with the page of the selection, and shown for the selected geometry's own
// surface.
#include "objects/kmaterial.h"
#include "pagefixture.h"

namespace {

using SurfacePageCommandsTest = PageTest;

TEST_F(SurfacePageCommandsTest, TheShortcutsShowAndSwitchTheSurfacePage) {
  EXPECT_EQ(ShownPage(), Page(KPageSet::GeometryButtons));
  Key(Qt::Key_7, Qt::AltModifier);
  EXPECT_EQ(ShownPage(), Page(KPageSet::Surface));

  // A cylinder made now stays behind the surface page; the switch goes
  // back and forth between the two.
  Create("actionCreateCylinder");
  EXPECT_EQ(ShownPage(), Page(KPageSet::Surface));
  Key(Qt::Key_QuoteLeft, Qt::ControlModifier);
  EXPECT_EQ(ShownPage(), Page(KPageSet::Cylinder));
  Key(Qt::Key_QuoteLeft, Qt::ControlModifier);
  EXPECT_EQ(ShownPage(), Page(KPageSet::Surface));
  Key(Qt::Key_QuoteLeft, Qt::ControlModifier);
  EXPECT_EQ(ShownPage(), Page(KPageSet::Cylinder));

  // With nothing selected there is no page to go back to.
  Select(0);
  Key(Qt::Key_QuoteLeft, Qt::ControlModifier);
  EXPECT_EQ(ShownPage(), Page(KPageSet::Surface));
  Key(Qt::Key_QuoteLeft, Qt::ControlModifier);
  EXPECT_EQ(ShownPage(), Page(KPageSet::Surface));
}

TEST_F(SurfacePageCommandsTest, EditSurfaceMakesTheSelectedGeometrysSurfaceCurrent) {
  // Without a selected geometry nothing happens.
  const std::size_t empty = UndoCount();
  window->EditSurfaceClick();
  EXPECT_EQ(ShownPage(), Page(KPageSet::GeometryButtons));
  EXPECT_EQ(UndoCount(), empty);

  const unsigned arrow = Create("actionCreateArrow");
  const unsigned own = Scene().GetCurrentMaterial()->Id;
  Execute("actionCreateSurface");
  ASSERT_NE(Scene().GetCurrentMaterial()->Id, own);
  Select(arrow);
  const std::size_t steps = UndoCount();
  window->EditSurfaceClick();
  EXPECT_EQ(Scene().GetCurrentMaterial()->Id, own);
  EXPECT_EQ(ShownPage(), Page(KPageSet::Surface));
  EXPECT_EQ(UndoCount(), steps + 1);
  // Already current: no step.
  window->EditSurfaceClick();
  EXPECT_EQ(UndoCount(), steps + 1);
  Execute("actionUndo");
  EXPECT_NE(Scene().GetCurrentMaterial()->Id, own);
}

}  // namespace
