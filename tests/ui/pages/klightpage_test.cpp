// The light page: the colour follows the typing and makes one undo step
// when left, the name is renamed live, "Visible" changes at once and
// records its step when left; and the page as it shows.
#include "ui/pages/klightpage.h"

#include <gtest/gtest.h>

#include "objects/klight.h"
#include "pagefixture.h"
#include "ui/controls/kcheckbox.h"

namespace {

class LightPageTest : public PageTest {
 protected:
  KLightPage* LightPage() { return window->Host().Pages()->Get<KLightPage>(KPageSet::Light); }
  KLight& Light(unsigned id) { return *Scene().Objects().Find<KLight>(id); }
};

TEST_F(LightPageTest, TheColourFollowsTheTypingAndIsOneStepWhenLeft) {
  const unsigned light = Create(KCommand::CreatePointLight);
  auto* colour = Control<KColorEdit>(LightPage()->Parameters(), "colLightColor");
  ASSERT_EQ(colour->Value(), 0xFFFFFF) << "a new light is white";
  struct Case {
    const char* typed;
    int rgb;
    std::size_t steps;
  };
  // The second begins where the first's redo left the colour.
  const Case cases[] = {{"FF80", 0x00FF80, 1}, {"FFFFFF", 0xFFFFFF, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const int before = Light(light).Parameters.Color.ToRGB();
    const std::size_t steps = UndoCount();
    Type(colour, c.typed);
    EXPECT_EQ(Light(light).Parameters.Color.ToRGB(), c.rgb) << "live, before leaving";
    EXPECT_EQ(UndoCount(), steps);
    Leave();
    EXPECT_EQ(UndoCount(), steps + c.steps);
    if (c.steps == 1) {
      Execute(KCommand::Undo);
      EXPECT_EQ(Light(light).Parameters.Color.ToRGB(), before);
      EXPECT_EQ(colour->Value(), before);
      Execute(KCommand::Redo);
    }
  }
  // Typed away and back before leaving: the change ends where it began.
  const std::size_t steps = UndoCount();
  Type(colour, "80");
  Type(colour, "FFFFFF");
  Leave();
  EXPECT_EQ(UndoCount(), steps);
}

TEST_F(LightPageTest, TheNameAndVisibilityChangeAtOnceAndRecordOneStepWhenLeft) {
  const unsigned light = Create(KCommand::CreateDirectionalLight);
  const std::string name = Light(light).Parameters.Name;
  auto* edit = Control<KTextEdit>(LightPage()->Properties(), "edtObjectName");
  EXPECT_EQ(edit->Text().toStdString(), name);
  std::size_t steps = UndoCount();
  Type(edit, "Sun");
  EXPECT_EQ(Light(light).Parameters.Name, "Sun") << "renamed as typed";
  EXPECT_EQ(UndoCount(), steps);
  Leave();
  EXPECT_EQ(UndoCount(), steps + 1);
  Execute(KCommand::Undo);
  EXPECT_EQ(Light(light).Parameters.Name, name);
  EXPECT_EQ(edit->Text().toStdString(), name);

  auto* visible = Control<KCheckBox>(LightPage()->Properties(), "cbObjectVisible");
  ASSERT_TRUE(visible->Checked());
  const QPoint mark(visible->width() - 6, visible->height() / 2);
  steps = UndoCount();
  QTest::mouseClick(visible, Qt::LeftButton, {}, mark);
  EXPECT_FALSE(Light(light).Parameters.Visible);
  EXPECT_EQ(UndoCount(), steps);
  Leave();
  EXPECT_EQ(UndoCount(), steps + 1);
  // Twice over and left: back where it began, no step.
  QTest::mouseClick(visible, Qt::LeftButton, {}, mark);
  QTest::mouseClick(visible, Qt::LeftButton, {}, mark);
  Leave();
  EXPECT_FALSE(Light(light).Parameters.Visible);
  EXPECT_EQ(UndoCount(), steps + 1);
}

TEST_F(LightPageTest, ThePageShows) {
  Create(KCommand::CreatePointLight);
  ASSERT_EQ(ShownPage(), Page(KPageSet::Light));
  const QImage picture = Screenshot(FindControl<KPanel>(*window, "pnlBottom"), "page_light");
  EXPECT_FALSE(picture.isNull());
}

}  // namespace
