// The timeline and scene pages in the real main window: the frames shared
// by both pages, the timeline and the frame bar; the movie's frame size and
// the clipping distances in the four views; the antialiasing choice; an
// entry on these pages that a selection change ends.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <cstdlib>
#include <functional>

#include "pagefixture.h"
#include "publish/ksceneheadervalues.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kframecontrolbar.h"
#include "ui/controls/kframemodeler.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/pages/kscenepage.h"
#include "ui/pages/ktimelinepage.h"

namespace {

class FramePagesTest : public PageTest {
 protected:
  KTimelinePage* Timeline() {
    return window->Host().Pages()->Get<KTimelinePage>(KPageSet::Timeline);
  }
  KScenePage* ScenePage() { return window->Host().Pages()->Get<KScenePage>(KPageSet::ScenePage); }
  template <class T = KSpinEdit>
  T* SceneControl(KGroupBox* group, const char* name) {
    return Control<T>(group, name);
  }
  KSpinEdit* SceneTotal() {
    return SceneControl(ScenePage()->FramesGroup(), "edtSceneTotalFrames");
  }
  // Everything that shows the scene's total frames.
  std::vector<int> Totals() {
    return {Scene().GetParameters().TotalFrames,
            Timeline()->TotalFrames()->Value(),
            SceneTotal()->Value(),
            Timeline()->CurrentFrame()->MaxValue(),
            Timeline()->StartFrame()->MaxValue(),
            Timeline()->EndFrame()->MaxValue(),
            window->Host().Timeline()->Max(),
            window->Host().FrameBar()->Max()};
  }
  std::vector<int> FrameSizes() {
    std::vector<int> sizes;
    for (KGLWindow* view : window->ViewsPanel().Windows()) {
      sizes.push_back(view->GetFrameWidth());
      sizes.push_back(view->GetFrameHeight());
    }
    return sizes;
  }
};

std::vector<int> Same(int value, std::size_t n) { return std::vector<int>(n, value); }

TEST_F(FramePagesTest, TotalFramesAreOneStepShownOnBothPagesTheTimelineAndTheBar) {
  ASSERT_EQ(Totals(), Same(500, 8));
  struct Case {
    const char* name;
    KSpinEdit* edit;
    int value;
  };
  const std::vector<Case> cases = {{"timeline page", Timeline()->TotalFrames(), 60},
                                   {"scene page", SceneTotal(), 240}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> before = Totals();
    const std::size_t steps = UndoCount();
    Type(c.edit, QString::number(c.value), Finish::Enter);
    EXPECT_EQ(Totals(), Same(c.value, 8));
    EXPECT_EQ(UndoCount(), steps);
    Leave();
    EXPECT_EQ(UndoCount(), steps + 1);
    Execute(KCommand::Undo);
    EXPECT_EQ(Totals(), before);
    Execute(KCommand::Redo);
    EXPECT_EQ(Totals(), Same(c.value, 8));
  }
  // A lower total clamps the frame edits' values.
  EXPECT_EQ(Timeline()->EndFrame()->Value(), 50);
  Type(Timeline()->TotalFrames(), "55", Finish::Tab);
  Type(Timeline()->CurrentFrame(), "80", Finish::Enter);
  EXPECT_EQ(Timeline()->CurrentFrame()->Value(), 55);
}

TEST_F(FramePagesTest, TheCurrentFrameMovesTheBarTheTimelineAndTheScene) {
  Type(Timeline()->CurrentFrame(), "37", Finish::Enter);
  EXPECT_EQ(window->Host().FrameBar()->Pos(), 37);
  EXPECT_EQ(window->Host().Timeline()->Pos(), 37);
  EXPECT_EQ(Scene().GetCurrentFrame(), 37);
  Spin(Timeline()->CurrentFrame(), 2);
  EXPECT_EQ(Scene().GetCurrentFrame(), 39);
  EXPECT_EQ(window->Host().FrameBar()->Pos(), 39);
  Leave();
  // The Go to frame pop-up's edit does the same and shows the frame here.
  KSpinEdit* frame = Timeline()->GoToFrameEdit();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Timeline()->GoToFrameWindow()->parent(), window.get());
  frame->SetMaxValue(500);
  frame->SetValue(12);
  frame->OnChange(frame);
  EXPECT_EQ(Scene().GetCurrentFrame(), 12);
  EXPECT_EQ(window->Host().Timeline()->Pos(), 12);
  EXPECT_EQ(Timeline()->CurrentFrame()->Value(), 12);
  // The loop's frames follow its box.
  EXPECT_FALSE(Timeline()->StartFrame()->Enabled());
  QTest::mouseClick(Timeline()->Loop(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(Timeline()->StartFrame()->Enabled());
  EXPECT_TRUE(Timeline()->EndFrame()->Enabled());
  QTest::mouseClick(Timeline()->Loop(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(Timeline()->EndFrame()->Enabled());
}

TEST_F(FramePagesTest, TheWidthReachesAllFourViewsAndUndoBringsItBack) {
  auto* width = SceneControl(ScenePage()->GeneralGroup(), "edtSceneWidth");
  auto* height = SceneControl(ScenePage()->GeneralGroup(), "edtSceneHeight");
  ASSERT_EQ(FrameSizes(), std::vector<int>({640, 300, 640, 300, 640, 300, 640, 300}));
  const std::size_t steps = UndoCount();
  Type(width, "800", Finish::Enter);
  EXPECT_EQ(FrameSizes(), std::vector<int>({800, 300, 800, 300, 800, 300, 800, 300}));
  EXPECT_EQ(UndoCount(), steps);
  Leave();
  EXPECT_EQ(UndoCount(), steps + 1);
  Type(height, "301", Finish::Tab);
  EXPECT_EQ(FrameSizes(), std::vector<int>({800, 301, 800, 301, 800, 301, 800, 301}));
  Execute(KCommand::Undo);
  Execute(KCommand::Undo);
  EXPECT_EQ(width->Value(), 640);
  EXPECT_EQ(Scene().GetParameters().Width, 640);
  EXPECT_EQ(FrameSizes(), std::vector<int>({640, 300, 640, 300, 640, 300, 640, 300}));
}

// An entry on the scene's own pages is the scene's, whichever object is
// selected: when the selection changes while the entry has the focus, it
// ends there with its undo step, as when the focus leaves it otherwise, and
// no change of the scene is left open behind the pages.
TEST_F(FramePagesTest, AnEntryOnTheScenePagesEndsWithItsStepWhenTheSelectionChanges) {
  struct Case {
    const char* what;
    std::function<KSpinEdit*()> control;
    int KSceneParameters::*field;
    const char* typed;
  };
  const Case cases[] = {
      {"offset X", [&] { return SceneControl(ScenePage()->AdvancedGroup(), "edtSceneOffsetX"); },
       &KSceneParameters::OffsetX, "7"},
      {"the scene's total frames", [&] { return SceneTotal(); }, &KSceneParameters::TotalFrames,
       "120"},
      {"the timeline's total frames", [&] { return Timeline()->TotalFrames(); },
       &KSceneParameters::TotalFrames, "90"},
  };
  for (const Case& c : cases) {
    for (Finish finish : {Finish::None, Finish::Enter}) {
      SCOPED_TRACE(testing::Message() << c.what << " finish " << static_cast<int>(finish));
      const unsigned first = Create(KCommand::CreateBox);
      const unsigned second = Create(KCommand::CreateBox);
      Select(first);
      const int start = Scene().GetParameters().*c.field;
      const std::size_t before = UndoCount();
      Type(c.control(), c.typed, finish);
      Scene().SelectObject(second, nullptr);
      QApplication::processEvents();
      EXPECT_EQ(Scene().GetParameters().*c.field, std::atoi(c.typed));
      EXPECT_FALSE(Scene().Settings().IsEditing());
      ASSERT_EQ(UndoCount(), before + 2) << "the selection and the entry";
      Execute(KCommand::Undo);
      EXPECT_EQ(Scene().GetParameters().*c.field, start);
      EXPECT_EQ(c.control()->Value(), start);
    }
  }
}

TEST_F(FramePagesTest, TheAntialiasingChoiceAndTheSwitches) {
  auto* combo = SceneControl<KImageComboBox>(ScenePage()->GeneralGroup(), "cmbAntialiasing");
  ASSERT_EQ(combo->List()->GetCount(), 4);
  EXPECT_EQ(combo->ItemIndexID(), 0);
  const std::size_t steps = UndoCount();
  QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(10, combo->height() / 2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo->Popup()->isVisible(); }, kEventMs));
  ASSERT_TRUE(HasTheKeyboard(combo->Popup()));
  QTest::mouseClick(combo->List(), Qt::LeftButton, {},
                    QPoint(10, 3 * combo->List()->RowHeight() + combo->List()->RowHeight() / 2));
  QApplication::processEvents();
  EXPECT_EQ(combo->ItemCaption().toStdString(), "Very high");
  // The document keeps the level; the movie asks for 16 samples.
  EXPECT_EQ(Scene().GetParameters().Antialiasing, 3);
  EXPECT_EQ(KSceneHeaderValues::StreamedAntialiasing(Scene().GetParameters().Antialiasing), 16);
  EXPECT_EQ(UndoCount(), steps + 1);
  // Saved and opened again, the page shows "Very high" once more.
  const std::string path = Home() + "/aa.omb";
  prompter.ChooseFile(path);
  Execute(KCommand::SaveAs);
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
  ASSERT_TRUE(window->Documents().OpenScene(path));
  EXPECT_EQ(Scene().GetParameters().Antialiasing, 3);
  EXPECT_EQ(combo->ItemIndexID(), 16);

  // A check box clicked and left is one step; clicked twice, none.
  auto* resizing = SceneControl<KCheckBox>(ScenePage()->AdvancedGroup(), "cbEnableResizing");
  const std::size_t before = UndoCount();
  QTest::mouseClick(resizing, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(Scene().GetParameters().EnableResizing);
  Leave();
  EXPECT_EQ(UndoCount(), before + 1);
  QTest::mouseClick(resizing, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(resizing, Qt::LeftButton, {}, QPoint(5, 5));
  Leave();
  EXPECT_EQ(UndoCount(), before + 1);
  EXPECT_TRUE(Scene().GetParameters().EnableResizing);
}

TEST_F(FramePagesTest, ANearPlaneBeyondTheFarOneIsKeptAndReachesTheViews) {
  auto* nearZ = SceneControl<KFloatSpinEdit>(ScenePage()->AdvancedGroup(), "edtSceneNearZ");
  Type(nearZ, "60", Finish::Tab);
  EXPECT_FLOAT_EQ(Scene().GetParameters().NearZ, 60.0f);
  EXPECT_FLOAT_EQ(Scene().GetParameters().FarZ, 50.0f);
  for (KGLWindow* view : window->ViewsPanel().Windows()) {
    EXPECT_FLOAT_EQ(view->GetNearPlane(), 60.0f);
    EXPECT_FLOAT_EQ(view->GetFarPlane(), 50.0f);
    view->grabFramebuffer();
    // The projection keeps a depth range beyond the near plane.
    const KMatrix& p = view->GetProjectionMatrix();
    for (double e : p.e) EXPECT_TRUE(std::isfinite(e));
  }
  EXPECT_GT(KGLViewport::ProjectionFar(60.0f, 50.0f), 60.0);
}

}  // namespace
