// The main window's parts, each built alone over the fake host (a real
// scene, history and command list, no window): the commands they bind by
// id run their handlers, and the tool state the other parts read is the
// pressed button's.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "core/koptions.h"
#include "history/khistory.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "platform/kaction.h"
#include "scene/kscene.h"
#include "support/findcontrol.h"
#include "support/glharness.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcontrolscontainer.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kframecontrolbar.h"
#include "ui/controls/kframemodeler.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/controls/kpanel.h"
#include "ui/mainwindow/fakewindowhost.h"
#include "ui/mainwindow/klayoutcommands.h"
#include "ui/mainwindow/kobjectcommands.h"
#include "ui/mainwindow/kplaybackcommands.h"
#include "ui/mainwindow/ksurfacecommands.h"
#include "ui/mainwindow/ktransformcommands.h"
#include "ui/pages/kpageset.h"
#include "ui/pages/ksurfacepage.h"

namespace {

// The fake host on the test's display; Run executes a command as its key,
// menu item or button does (false when it is disabled).
class WindowPartTest : public ::testing::Test {
 protected:
  // When the display check ends this body early, host is still null, and so the derived fixtures
  // test for a skip before they build a part over it.
  void SetUp() override {
    OMBRISK_NEED_DISPLAY();
    host = std::make_unique<FakeWindowHost>();
  }

  KScene& Scene() const { return *host->Scene(); }
  // A missing action is recorded with EXPECT, since ASSERT cannot be used in a function that
  // returns a value. A caller that expects false for a disabled command therefore still fails when
  // the command has no action at all.
  bool Run(KCommand id) const {
    KAction* action = host->Action(id);
    EXPECT_NE(action, nullptr) << CommandName(id);
    return action != nullptr && action->Execute();
  }
  // The new box also becomes the selection. A failed creation is recorded and gives 0, the value
  // that also stands for no group in ParentGroupId.
  unsigned CreateBox() const {
    const KGeometryInstance* box = Scene().CreateGeometryInstanceWithGeometryResourceArray(
        CreatorTypeBox, "Box", std::string(), nullptr, nullptr);
    EXPECT_NE(box, nullptr);
    return box != nullptr ? box->Id : 0;
  }

  // The derived fixtures' parts are built over *host. Their members are destroyed before this
  // base's, so the host outlives the parts.
  std::unique_ptr<FakeWindowHost> host;
};

// The transform part ---------------------------------------------------------

// The tool strip and the key strip made as the window makes them; the host
// asks the part which tool is down, as the window's host does.
class TransformPartTest : public WindowPartTest {
 protected:
  void SetUp() override {
    WindowPartTest::SetUp();
    // A skip or fatal failure in the base's SetUp returns only from that call, so it has to be
    // asked for here before *host is used.
    if (IsSkipped() || HasFatalFailure()) return;
    transform = std::make_unique<KTransformCommands>(*host);
    transform->AddToolButtons(new KControlsContainer(&host->WindowWidget()));
    transform->AddKeyButtons(new KPanel(&host->WindowWidget()));
    transform->Bind();
    transform->UpdateToolActions();
    // With this in place host->ToolDown answers from the part, so the tests that read it through
    // the host check the part's own ToolDown. The lambda looks transform up at each call.
    host->SetToolDown([this](KCommand id) { return transform->ToolDown(id); });
  }
  KDownImageButton* Button(const char* name) const {
    return FindControl<KDownImageButton>(host->WindowWidget(), name);
  }
  // The commands ToolDown answers true for, of all the window's.
  std::vector<KCommand> DownTools() const {
    // The result is in the order of the KCommand values, and the tests compare whole vectors. An
    // expected list must keep that order: MoveObject stands before AutoKey.
    std::vector<KCommand> down;
    for (std::size_t i = 0; i < CommandCount; ++i) {
      if (host->ToolDown(static_cast<KCommand>(i))) down.push_back(static_cast<KCommand>(i));
    }
    return down;
  }

  std::unique_ptr<KTransformCommands> transform;
};

// One tool: its command, the edit mode the scene must be in once it has run, and the name of its
// button.
struct ToolCase {
  KCommand id;
  KEditMode mode;
  const char* button;
};
// Move is down at the start and stands last here, so its row is a real change too, from the pivot
// tool back to Move.
const ToolCase kTools[] = {
    {KCommand::SelectObject, KEditMode::Select, "btnSelect"},
    {KCommand::RotateObject, KEditMode::Rotate, "btnRotate"},
    {KCommand::ScaleObject, KEditMode::Scale, "btnScale"},
    {KCommand::MovePivotPoint, KEditMode::MovePivot, "btnMovePivot"},
    {KCommand::MoveObject, KEditMode::Move, "btnMove"},
};

TEST_F(TransformPartTest, EachToolCommandPressesItsButtonAloneAndToolDownNamesOnlyIt) {
  // At first Move is down; nothing selected leaves every tool disabled.
  EXPECT_EQ(DownTools(), std::vector<KCommand>{KCommand::MoveObject});
  // The action exists but is disabled, so Execute refuses it and Run gives false.
  EXPECT_FALSE(Run(KCommand::RotateObject));
  // A box takes every tool.
  Scene().SelectObject(CreateBox(), nullptr);
  // The selection was made on the scene directly. The part works out again which tools are enabled
  // before one is run.
  transform->UpdateToolActions();
  for (const ToolCase& tool : kTools) {
    SCOPED_TRACE(CommandName(tool.id));
    ASSERT_TRUE(Run(tool.id));
    EXPECT_EQ(Scene().GetEditMode(), tool.mode);
    EXPECT_TRUE(Button(tool.button)->Down());
    EXPECT_EQ(DownTools(), std::vector<KCommand>{tool.id});
    // Both sides are truth values: for SelectObject both must be true, for RotateObject both
    // false. Select thus counts as no pressed tool, though its button is down.
    EXPECT_EQ(transform->PressedTool() == KTransformCommands::Tool::None,
              tool.id == KCommand::SelectObject);
  }
}

TEST_F(TransformPartTest, AutoKeyAndSnapAreReadFromTheirOwnButtons) {
  // The options are shared by the whole program and outlive this test, so the value found is kept
  // here and put back at the end.
  const bool snap = GetOptions().snap;
  Scene().SelectObject(CreateBox(), nullptr);
  transform->UpdateToolActions();
  // Auto key is a press of its button, then its command.
  Button("btnAutoKey")->SetDown(true);
  ASSERT_TRUE(Run(KCommand::AutoKey));
  EXPECT_TRUE(Scene().GetAutoKey());
  EXPECT_EQ(DownTools(), (std::vector<KCommand>{KCommand::MoveObject, KCommand::AutoKey}));
  // Set key follows auto key with a transforming tool down.
  EXPECT_TRUE(host->Action(KCommand::SetKey)->Enabled());
  // Snap turns itself over, the option and its button with it.
  ASSERT_TRUE(Run(KCommand::Snap));
  // The first run checks only that the option, the action's check mark and the button agree,
  // whatever the option was at the start. The second run checks the turn: if on is true, the
  // option and the button must both end false.
  EXPECT_EQ(GetOptions().snap, host->Action(KCommand::Snap)->Checked());
  EXPECT_EQ(host->ToolDown(KCommand::Snap), host->Action(KCommand::Snap)->Checked());
  const bool on = GetOptions().snap;
  ASSERT_TRUE(Run(KCommand::Snap));
  EXPECT_EQ(GetOptions().snap, !on);
  EXPECT_EQ(host->ToolDown(KCommand::Snap), !on);
  GetOptions().snap = snap;
}

// Each case presses a tool while a box is selected, then makes a light the selection and has the
// part look again. A tool the light still allows stays down; otherwise Move takes over if it is
// enabled, and Select if it is not.
TEST_F(TransformPartTest, APressedToolTheSelectionDisablesGivesWayToMoveElseSelect) {
  struct Case {
    const char* what;
    KCommand pressed;
    bool autoKey;
    int light;  // the light selected after: 0 point, 1 directional
    KCommand expected;
  };
  // A point light only moves, and only under auto key; a directional light
  // also turns.
  const Case cases[] = {
      {"rotate, point light", KCommand::RotateObject, false, 0, KCommand::SelectObject},
      {"rotate, point light, auto key", KCommand::RotateObject, true, 0, KCommand::MoveObject},
      {"rotate, directional light, auto key", KCommand::RotateObject, true, 1,
       KCommand::RotateObject},
      {"scale, directional light, auto key", KCommand::ScaleObject, true, 1, KCommand::MoveObject},
      {"pivot, directional light", KCommand::MovePivotPoint, false, 1, KCommand::SelectObject},
  };
  // The cases share one scene, and its boxes and lights add up. Each case selects a new box first,
  // because the tool to be pressed may be disabled for the light left selected by the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the button is set and the AutoKey command is not run, so the part has to read auto key
    // from the button when it updates its tools.
    Button("btnAutoKey")->SetDown(c.autoKey);
    Scene().SelectObject(CreateBox(), nullptr);
    transform->UpdateToolActions();
    ASSERT_TRUE(Run(c.pressed));
    ASSERT_NE(Scene().CreateLight(c.light, "Light"), nullptr);
    // This is the step under test. In the scale case with a directional light and auto key, Scale
    // is down from the box, the light cannot take it, and DownTools must become MoveObject and
    // AutoKey.
    transform->UpdateToolActions();
    std::vector<KCommand> expected{c.expected};
    if (c.autoKey) expected.push_back(KCommand::AutoKey);
    EXPECT_EQ(DownTools(), expected);
    for (const ToolCase& tool : kTools) {
      // Only the row of the expected tool is compared: the scene's edit mode must have followed
      // the button that took over.
      if (tool.id == c.expected) EXPECT_EQ(Scene().GetEditMode(), tool.mode);
    }
  }
}

// The layout part ------------------------------------------------------------

TEST_F(WindowPartTest, EachPageShowCommandShowsItsPage) {
  auto* container = new KPageContainer(&host->WindowWidget());
  ASSERT_TRUE(host->BuildPages(container));
  KLayoutCommands layout(*host);
  layout.Bind();
  const struct {
    KCommand id;
    int page;
  } shows[] = {
      {KCommand::ShowScene, KPageSet::ScenePage},
      {KCommand::ShowGeometry, KPageSet::GeometryButtons},
      {KCommand::ShowCamera, KPageSet::CameraButtons},
      {KCommand::ShowLight, KPageSet::LightButtons},
      {KCommand::ShowTimeline, KPageSet::Timeline},
      {KCommand::ShowMaterial, KPageSet::Surface},
  };
  // The commands run on one container, so each starts from the page the one before it showed.
  for (const auto& show : shows) {
    SCOPED_TRACE(CommandName(show.id));
    const int bounces = host->calls.bounces;
    ASSERT_TRUE(Run(show.id));
    EXPECT_EQ(container->GetActivePage(), host->PageAt(show.page));
    // The value being typed is committed before the page changes.
    EXPECT_EQ(host->calls.bounces, bounces + 1);
  }
}

// The object part ------------------------------------------------------------

class ObjectPartTest : public WindowPartTest {
 protected:
  void SetUp() override {
    WindowPartTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    objects = std::make_unique<KObjectCommands>(*host);
    objects->CreatePopups();
    objects->Bind();
  }
  // Tests compare this with a reading taken just before the command, so steps left by their
  // preparations do not matter.
  std::size_t UndoCount() const { return host->History()->GetUndoCount(); }

  std::unique_ptr<KObjectCommands> objects;
};

TEST_F(ObjectPartTest, DeleteRemovesTheSelectionAsOneStepThatUndoBringsBack) {
  const unsigned box = CreateBox();
  const unsigned other = CreateBox();
  // Creating the boxes left the second one selected. The selection is built anew from the first,
  // and the second is added to it.
  ASSERT_TRUE(Scene().SelectObject(box, nullptr));
  ASSERT_TRUE(Scene().AddToSelection(other, nullptr));
  const std::size_t steps = UndoCount();
  const int undoUpdates = host->calls.undoUpdates;
  ASSERT_TRUE(Run(KCommand::DeleteObject));
  EXPECT_EQ(Scene().GetGeometryInstance(box), nullptr);
  EXPECT_EQ(Scene().GetGeometryInstance(other), nullptr);
  // Two objects are gone but the count has risen by one, so the single Undo below has to bring
  // both back, under the ids they had.
  EXPECT_EQ(UndoCount(), steps + 1);
  EXPECT_EQ(host->calls.undoUpdates, undoUpdates + 1);
  host->History()->Undo();
  EXPECT_NE(Scene().GetGeometryInstance(box), nullptr);
  EXPECT_NE(Scene().GetGeometryInstance(other), nullptr);
}

TEST_F(ObjectPartTest, CloneShowsItsPopUpWithTheNameAndItsApplyClonesUnderTheNameTyped) {
  // A new object is the selection.
  const unsigned box = CreateBox();
  ASSERT_EQ(Scene().Selection().GetId(), box);
  const std::string name = Scene().GetGeometryInstance(box)->Parameters.Name;
  ASSERT_TRUE(Run(KCommand::CloneObject));
  // The fake host records each window it is asked to centre. It is new for each test, so the first
  // entry is the pop-up of this command.
  ASSERT_EQ(host->calls.centred.size(), 1u);
  KHintWindow* popup = host->calls.centred[0];
  EXPECT_EQ(popup->objectName(), "wndClone");
  auto* edit = FindControl<KInnerEdit>(*popup, "edtCloneName");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text().toStdString(), name);
  edit->setText("Copied box");
  // Counted after the pop-up has opened and the name is typed, so the one step expected below
  // belongs to Apply alone.
  const std::size_t steps = UndoCount();
  auto* apply = FindControl<KButton>(*popup, "btnCloneApply");
  ASSERT_NE(apply, nullptr);
  // The click handler is called directly, with the button as its sender, so no mouse event is
  // needed.
  apply->OnClick(apply);
  EXPECT_EQ(UndoCount(), steps + 1);
  const KGeometryInstance* clone = Scene().GetSelected<KGeometryInstance>();
  ASSERT_NE(clone, nullptr);
  // The clone has become the selection. A different id shows that it is a new object and not the
  // box renamed.
  EXPECT_NE(clone->Id, box);
  EXPECT_EQ(clone->Parameters.Name, "Copied box");
}

TEST_F(ObjectPartTest, GroupMakesOneGroupOfTheSelectionAndUngroupTakesItApart) {
  const unsigned a = CreateBox();
  const unsigned b = CreateBox();
  ASSERT_TRUE(Scene().SelectObject(a, nullptr));
  ASSERT_TRUE(Scene().AddToSelection(b, nullptr));
  ASSERT_TRUE(Run(KCommand::GroupGeometry));
  const KGeometryGroup* group = Scene().GetSelected<KGeometryGroup>();
  ASSERT_NE(group, nullptr);
  // The id is copied while the group exists: ungrouping takes the group out of the scene, and the
  // pointer must not be read after that.
  const unsigned groupId = group->Id;
  EXPECT_EQ(Scene().GetGeometryInstance(a)->Parameters.ParentGroupId, groupId);
  EXPECT_EQ(Scene().GetGeometryInstance(b)->Parameters.ParentGroupId, groupId);
  ASSERT_TRUE(Run(KCommand::UngroupGeometry));
  EXPECT_EQ(Scene().GetGeometryGroup(groupId), nullptr);
  EXPECT_EQ(Scene().GetGeometryInstance(a)->Parameters.ParentGroupId, 0u);
  EXPECT_EQ(Scene().GetGeometryInstance(b)->Parameters.ParentGroupId, 0u);
}

// The surface part -----------------------------------------------------------

// The pages and the surface commands, bound as the window binds them.
class SurfacePartTest : public WindowPartTest {
 protected:
  void SetUp() override {
    WindowPartTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(host->BuildPages(new KPageContainer(&host->WindowWidget())));
    surfaces = std::make_unique<KSurfaceCommands>(*host);
    surfaces->Bind();
    // The page belongs to the host's page set. The fixture only borrows the pointer, which
    // BuildPages must have made valid first.
    page = host->Pages()->Get<KSurfacePage>(KPageSet::Surface);
    ASSERT_NE(page, nullptr);
  }
  // Tests compare this with an earlier reading, so materials already in the scene do not matter.
  std::size_t Materials() const { return Scene().Objects().Materials().size(); }

  std::unique_ptr<KSurfaceCommands> surfaces;
  KSurfacePage* page = nullptr;
};

TEST_F(SurfacePartTest, TheSurfacePagesButtonsRunTheSurfaceCommands) {
  // The button must hold the host's own action object, not one like it. Executing the button's
  // action below is then the same as running the command.
  ASSERT_EQ(page->btnCreateSurface->Action(), host->Action(KCommand::CreateSurface));
  ASSERT_EQ(page->btnCopySurface->Action(), host->Action(KCommand::CopySurface));
  ASSERT_EQ(page->btnDeleteSurface->Action(), host->Action(KCommand::DeleteSurface));
  EXPECT_EQ(page->btnSurfaceTextureMeneger->Caption(),
            QString::fromStdString(host->Action(KCommand::TextureManager)->Caption()));
  // Nothing current: only Create.
  EXPECT_FALSE(page->btnCopySurface->Enabled());
  EXPECT_FALSE(page->btnDeleteSurface->Enabled());
  const std::size_t before = Materials();
  ASSERT_TRUE(page->btnCreateSurface->Action()->Execute());
  ASSERT_EQ(Materials(), before + 1);
  const KMaterial* created = Scene().GetCurrentMaterial();
  ASSERT_NE(created, nullptr);
  // The buttons' enabled states are read only after the host has updated its commands, now that a
  // material is current.
  host->UpdateCommandStates();
  EXPECT_TRUE(page->btnCopySurface->Enabled());
  EXPECT_TRUE(page->btnDeleteSurface->Enabled());
  // A copy of the name, taken before CopySurface makes the clone the current material. The clone's
  // name is checked against it with " clone" added.
  const std::string name = created->Parameters.Name;
  ASSERT_TRUE(page->btnCopySurface->Action()->Execute());
  EXPECT_EQ(Materials(), before + 2);
  ASSERT_NE(Scene().GetCurrentMaterial(), nullptr);
  EXPECT_EQ(Scene().GetCurrentMaterial()->Parameters.Name, name + " clone");
  ASSERT_TRUE(page->btnDeleteSurface->Action()->Execute());
  // Create and Copy brought the count to before + 2, and Delete takes one away, so one of the two
  // new materials is left for the box.
  EXPECT_EQ(Materials(), before + 1);
  // A surface a mesh wears stays, and its button shows it.
  CreateBox();
  host->UpdateCommandStates();
  // A condition of the check that follows: the current material must be one that cannot be
  // removed, or a disabled Delete button would prove nothing.
  ASSERT_FALSE(Scene().CanRemoveCurrentMaterial());
  EXPECT_FALSE(page->btnDeleteSurface->Enabled());
  EXPECT_TRUE(page->btnCopySurface->Enabled());
}

// The playback part ----------------------------------------------------------

// The pages, the timeline on its page and the frame bar, made as the
// window makes them, and the part's fake clock.
class PlaybackPartTest : public WindowPartTest {
 protected:
  void SetUp() override {
    WindowPartTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto* container = new KPageContainer(&host->WindowWidget());
    ASSERT_TRUE(host->BuildPages(container));
    auto* timeline = new KFrameModeler(host->PageAt(KPageSet::Timeline));
    host->SetTimeline(timeline);
    frameBar = new KFrameControlBar(&host->WindowWidget());
    host->SetFrameBar(frameBar);
    playback = std::make_unique<KPlaybackCommands>(*host);
    // The part reads its time from the member now. No test here moves it, so during these tests
    // the clock stands at 1000.
    playback->SetClock([this] { return now; });
    playback->CreateMenus();
    playback->Bind();
    // Gives the frame bar the scene's range; the frame test relies on its Max being TotalFrames.
    playback->RefreshRange();
  }
  KImageButton* PageButton(const char* name) const {
    return FindControl<KImageButton>(*host->PageAt(KPageSet::Timeline), name);
  }

  KFrameControlBar* frameBar = nullptr;
  std::unique_ptr<KPlaybackCommands> playback;
  std::int64_t now = 1000;
};

TEST_F(PlaybackPartTest, TheFrameCommandsMoveTheFrameBarTheTimelineAndTheScene) {
  const int last = Scene().GetParameters().TotalFrames;
  // The cases start from frame 10 and step to 9 and 11, so these must lie inside the range, and
  // going to the last frame must be a real move.
  ASSERT_GT(last, 12);
  ASSERT_EQ(frameBar->Max(), last);
  // Frames count from 1. The last two rows are the ends of the range: the previous frame of 1 is 1
  // and the next frame of the last is the last, with no wrap round.
  const struct {
    KCommand id;
    int from;
    int to;
  } cases[] = {
      {KCommand::NextFrame, 10, 11},     {KCommand::PreviousFrame, 10, 9},
      {KCommand::GoToFirstFrame, 10, 1}, {KCommand::GoToLastFrame, 10, last},
      {KCommand::PreviousFrame, 1, 1},   {KCommand::NextFrame, last, last},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CommandName(c.id));
    frameBar->SetPos(c.from);
    // Setting the bar's position is followed by this call, which has the part take up the bar's
    // frame before the command moves on from it.
    playback->FollowFrameBar();
    ASSERT_TRUE(Run(c.id));
    EXPECT_EQ(frameBar->Pos(), c.to);
    EXPECT_EQ(host->Timeline()->Pos(), c.to);
    EXPECT_EQ(Scene().GetCurrentFrame(), c.to);
  }
}

TEST_F(PlaybackPartTest, TheTimelinePagesButtonsRunThePlaybackCommands) {
  const struct {
    const char* button;
    KCommand id;
    bool forward;
    bool slow;
  } plays[] = {
      {"btnForward", KCommand::Forward, true, false},
      {"btnSlowForward", KCommand::SlowForward, true, true},
      {"btnBackward", KCommand::Backward, false, false},
      {"btnSlowBackward", KCommand::SlowBackward, false, true},
  };
  // Nothing is stopped between the rows, so from the second on each command takes over from a
  // playback still running and must change its direction, its speed and the button that is down.
  for (const auto& p : plays) {
    SCOPED_TRACE(p.button);
    KImageButton* button = PageButton(p.button);
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->Action(), host->Action(p.id));
    ASSERT_TRUE(button->Action()->Execute());
    EXPECT_TRUE(playback->Playing());
    EXPECT_EQ(playback->Forward(), p.forward);
    EXPECT_EQ(playback->Slow(), p.slow);
    // The button of the running playback is down, the others up.
    for (const auto& other : plays) {
      // Both loops go over the same array by reference, so the addresses are equal only for the
      // row being played. With copies they would never match.
      EXPECT_EQ(PageButton(other.button)->Down(), &other == &p) << other.button;
    }
  }
  const struct {
    const char* button;
    KCommand id;
  } others[] = {
      {"btnStop", KCommand::Stop},
      {"btnGoToFirstFrame", KCommand::GoToFirstFrame},
      {"btnGoToLastFrame", KCommand::GoToLastFrame},
  };
  // For these buttons only the link to the command is checked; of the three, only Stop is run,
  // below.
  for (const auto& o : others) {
    KImageButton* button = PageButton(o.button);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Action(), host->Action(o.id)) << o.button;
  }
  // The slow backward playback of the last row is still running here, so Stop has something to
  // end, and its button has to come up.
  ASSERT_TRUE(PageButton("btnStop")->Action()->Execute());
  EXPECT_FALSE(playback->Playing());
  for (const auto& p : plays) {
    EXPECT_FALSE(PageButton(p.button)->Down()) << p.button;
  }
}

}  // namespace
