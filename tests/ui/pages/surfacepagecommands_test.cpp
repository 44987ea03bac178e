// The main window's commands that bring up the surface page: shown, switched
// with the page of the selection, and shown for the selected geometry's own
// surface.
#include "objects/kmaterial.h"
#include "pagefixture.h"
#include "ui/controls/kbutton.h"

namespace {

using SurfacePageCommandsTest = PageTest;

TEST_F(SurfacePageCommandsTest, TheShortcutsShowAndSwitchTheSurfacePage) {
  EXPECT_EQ(ShownPage(), Page(KPageSet::GeometryButtons));
  Key(Qt::Key_7, Qt::AltModifier);
  EXPECT_EQ(ShownPage(), Page(KPageSet::Surface));

  // A cylinder made now stays behind the surface page; the switch goes
  // back and forth between the two.
  Create(KCommand::CreateCylinder);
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
  const unsigned arrow = Create(KCommand::CreateArrow);
  const unsigned own = Scene().GetCurrentMaterial()->Id;
  Execute(KCommand::CreateSurface);
  ASSERT_NE(Scene().GetCurrentMaterial()->Id, own);
  Select(arrow);
  ASSERT_EQ(ShownPage(), Page(KPageSet::Arrow));
  KButton* edit = nullptr;
  // The controls declare no meta-object of their own: found as widgets.
  for (QWidget* widget : Page(KPageSet::Arrow)->findChildren<QWidget*>()) {
    auto* button = dynamic_cast<KButton*>(widget);
    if (button != nullptr && button->Caption() == "Edit surface") {
      edit = button;
    }
  }
  ASSERT_NE(edit, nullptr);
  const auto click = [&] {
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    QApplication::processEvents();
  };
  const std::size_t steps = UndoCount();
  click();
  EXPECT_EQ(Scene().GetCurrentMaterial()->Id, own);
  EXPECT_EQ(ShownPage(), Page(KPageSet::Surface));
  EXPECT_EQ(UndoCount(), steps + 1);
  // Already current: no step.
  Execute(KCommand::SwitchMaterialAndGeometry);
  ASSERT_EQ(ShownPage(), Page(KPageSet::Arrow));
  click();
  EXPECT_EQ(UndoCount(), steps + 1);
  Execute(KCommand::Undo);
  EXPECT_NE(Scene().GetCurrentMaterial()->Id, own);
}

}  // namespace
