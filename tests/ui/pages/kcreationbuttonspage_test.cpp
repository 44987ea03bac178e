/*
 * Checks the three creation pages against fixed tables: first the captions and layout of their
 * buttons, then the effect of clicking one button on each page, and last that a disabled command
 * ignores its click. The clicks share one scene, so each check compares the undo count with the
 * one taken just before it.
 */
#include "ui/pages/kcreationbuttonspage.h"

#include <gtest/gtest.h>

#include <vector>

#include "objects/kcamera.h"
#include "objects/klight.h"
#include "pagefixture.h"
#include "ui/controls/kimagebutton.h"

namespace {

// The buttons of a creation page in their order.
std::vector<KImageButton*> ButtonsOf(KPage* page) {
  std::vector<KImageButton*> buttons;
  // Looks exactly two levels down, at the components of the page's own components. The order found
  // is the one the caption table and the button indices below rely on.
  for (KControl* owned : KControl::Components(page)) {
    for (KControl* control : KControl::Components(owned)) {
      if (auto* button = dynamic_cast<KImageButton*>(control)) {
        buttons.push_back(button);
      }
    }
  }
  return buttons;
}

// Each page holds its commands' buttons in order, captioned as the
// commands; a click runs the command.
class CreationPagesTest : public PageTest {};

TEST_F(CreationPagesTest, RunTheirCommands) {
  struct Case {
    int page;
    std::vector<const char*> captions;
  };
  const Case cases[] = {
      {KPageSet::GeometryButtons,
       {"Plane", "Textured plane", "Box", "Sphere", "Extruded sphere", "Torus", "Cylinder", "Arrow",
        "Text", "Gear-wheel", "Linear extrude", "Radial extrude", "Import geometry"}},
      {KPageSet::CameraButtons, {"Free camera", "Target camera", "Photo target", "Presentation"}},
      {KPageSet::LightButtons, {"Point light", "Directional light"}},
  };
  for (const Case& c : cases) {
    const std::vector<KImageButton*> buttons = ButtonsOf(Page(c.page));
    // Ends the test on a mismatch, because the loop below uses the button's index to read the
    // captions.
    ASSERT_EQ(buttons.size(), c.captions.size()) << c.page;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i]->Caption().toStdString(), c.captions[i]);
      EXPECT_GT(buttons[i]->Height(), 20);  // the picture with the caption under it
    }
  }
  // Buttons flow in rows from the left.
  const std::vector<KImageButton*> geometry = ButtonsOf(Page(KPageSet::GeometryButtons));
  EXPECT_EQ(geometry[0]->Left(), 5);
  EXPECT_LT(geometry[0]->Left(), geometry[1]->Left());

  // The button is a zero-based index into ButtonsOf: 2 is "Box" on the geometry page and "Photo
  // target" on the camera page, 1 is "Directional light".
  struct Click {
    int page;
    std::size_t button;
    const char* kind;
    int type;
  };
  for (const Click click : {Click{KPageSet::GeometryButtons, 2, "instance", 5},
                            Click{KPageSet::CameraButtons, 2, "camera", 2},
                            Click{KPageSet::LightButtons, 1, "light", 1}}) {
    SCOPED_TRACE(click.kind);
    Page(click.page)->Activate();
    QApplication::processEvents();
    KImageButton* button = ButtonsOf(Page(click.page))[click.button];
    const std::size_t before = UndoCount();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QApplication::processEvents();
    EXPECT_EQ(UndoCount(), before + 1);
    // Wrapping the kind in std::string makes == compare the text instead of two pointers.
    if (std::string(click.kind) == "instance") {
      ASSERT_NE(Scene().GetSelected<KGeometryResourceBoxCreator>(), nullptr);
    } else if (std::string(click.kind) == "camera") {
      ASSERT_NE(Scene().GetSelected<KCamera>(), nullptr);
      EXPECT_EQ(Scene().GetSelected<KCamera>()->Parameters.Type, click.type);
    } else {
      ASSERT_NE(Scene().GetSelected<KLight>(), nullptr);
      EXPECT_EQ(Scene().GetSelected<KLight>()->Parameters.Type, click.type);
    }
  }
  // A disabled command's button takes no click.
  Action(KCommand::CreateBox).SetEnabled(false);
  // The loop above activated the light page last, so the geometry page is brought back before its
  // button is clicked.
  Page(KPageSet::GeometryButtons)->Activate();
  QApplication::processEvents();
  const std::size_t before = UndoCount();
  QTest::mouseClick(geometry[2], Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(UndoCount(), before);
  // Enabled again before the screenshot, so the picture is taken with the command available.
  Action(KCommand::CreateBox).SetEnabled(true);
  Screenshot(Page(KPageSet::GeometryButtons), "ui_page_geometry_buttons");
}

}  // namespace
