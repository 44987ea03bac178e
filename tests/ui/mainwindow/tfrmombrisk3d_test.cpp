// The main window: start, layout, folders, caption, the tool rules, the
// scene's commands and the answers to the scene.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <fstream>

#include "core/kmatrix.h"
#include "history/khistory.h"
#include "mainwindowfixture.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "platform/kshortcutsuspension.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcoloredit.h"
#include "ui/controls/kcontrolscontainer.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/controls/kpagecontainerbutton.h"
#include "ui/controls/kpanel.h"
#include "ui/pages/kpageset.h"
#include "ui/pages/ksurfacepage.h"

namespace {

// The index of a page in the window's page container.
int PageIndex(TfrmOmbrisk3D& window, KPage* page) {
  const auto& pages = FindControl<KPageContainer>(window, "pageContainer")->Pages();
  // The page must be in the container: std::find gives end() for a stranger, and the index is then
  // the page count, one past the last valid one.
  return static_cast<int>(std::find(pages.begin(), pages.end(), page) - pages.begin());
}

// Relies on the container keeping its buttons in the same order as its pages, so that a page's
// index also finds its button. isHidden asks whether the button itself was hidden; isVisible would
// also be false when merely a parent is not shown.
bool ButtonShown(TfrmOmbrisk3D& window, KPage* page) {
  return !FindControl<KPageContainer>(window, "pageContainer")
              ->Buttons()[static_cast<std::size_t>(PageIndex(window, page))]
              ->isHidden();
}

// Goes through the command, as a user would, so the creation is recorded in the history. The id
// comes from the selection, which works because a new box becomes the selected object.
unsigned CreateBox(TfrmOmbrisk3D& window) {
  window.Host().Action(KCommand::CreateBox)->Execute();
  return window.Host().Scene()->Selection().GetId();
}

// Resolve appends Quarnell/Ombrisk to the documents folder, but takes the data folder as it
// stands, which is why the call passes it with both names already on it. The results end in a
// slash, so callers can append a file name directly, and Temp lies inside the working folder in
// both variants.
TEST(MainWindowFolders, TheWorkingFoldersLieUnderTheDocumentsFolderOrTheDataFolder) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const std::string base = root.path().toStdString();
  struct Case {
    std::string documents;
    std::string documentsFolder;
    std::string tempFolder;
  };
  const Case cases[] = {
      // Missing parents are made; a trailing delimiter is not doubled.
      {base + "/deep/Documents", base + "/deep/Documents/Quarnell/Ombrisk/",
       base + "/deep/Documents/Quarnell/Ombrisk/Temp/"},
      {base + "/docs/", base + "/docs/Quarnell/Ombrisk/", base + "/docs/Quarnell/Ombrisk/Temp/"},
      // No documents folder: the working folder is in the data folder.
      {"", base + "/data/Quarnell/Ombrisk/", base + "/data/Quarnell/Ombrisk/Temp/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.documents);
    const KWorkingFolders folders =
        KWorkingFolders::Resolve(c.documents, base + "/data/Quarnell/Ombrisk");
    EXPECT_EQ(folders.documents, c.documentsFolder);
    EXPECT_EQ(folders.temp, c.tempFolder);
    EXPECT_EQ(folders.openSave, c.documentsFolder);
    EXPECT_EQ(folders.publish, c.documentsFolder);
    // Nothing but the root exists before the loop, so finding these folders on disk proves that
    // Resolve made them, including the missing parents such as "deep" in the first case.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(folders.documents)).isDir());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(folders.temp)).isDir());
  }
  // Neither (the user has no home): every folder is empty and nothing is
  // made, no settings file and no movie files anywhere.
  const KWorkingFolders none = KWorkingFolders::Resolve("", "");
  // The four paths are joined so that one comparison covers them: the sum is empty just when each
  // of the four is.
  EXPECT_EQ(none.documents + none.openSave + none.publish + none.temp, "");
}

// A working folder that cannot be made under the documents folder gives
// way to the data folder's, and the note says why and where documents go:
// a file where the working folder or one of its parents should be.
TEST(MainWindowFolders, AWorkingFolderInTheWayOfAFileGivesWayToTheDataFolder) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const std::string base = root.path().toStdString();
  const std::string data = base + "/data/Quarnell/Ombrisk";
  struct Case {
    std::string documents;
    std::string file;  // made first
    std::string why;
  };
  // The note words its reason by the place of the blocking file. When it is the working folder's
  // own path, which the note has just named, it says "it"; when it is a parent, as with Quarnell
  // in the second case, it gives that parent's path.
  const Case cases[] = {
      {base + "/a", base + "/a/Quarnell/Ombrisk", "it is a file, not a folder"},
      {base + "/b", base + "/b/Quarnell", base + "/b/Quarnell is a file, not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::create_directories(std::filesystem::path(c.file).parent_path());
    // The stream is a temporary, so it is closed and the file written at the end of this
    // statement, before Resolve looks at the place.
    std::ofstream(c.file) << "x";
    const KWorkingFolders folders = KWorkingFolders::Resolve(c.documents, data);
    EXPECT_EQ(folders.note, "The folder for your documents, " + c.documents +
                                "/Quarnell/Ombrisk, cannot be used: " + c.why +
                                ". Documents, settings and the movie preview's files go to " +
                                data + " instead.");
    EXPECT_EQ(folders.documents, data + "/");
    EXPECT_EQ(folders.openSave, data + "/");
    EXPECT_EQ(folders.publish, data + "/");
    EXPECT_EQ(folders.temp, data + "/Temp/");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(folders.temp)).isDir());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(c.file)).isFile()) << "the file is left alone";
  }
  // With the data folder in the way too, the note says why and the folders
  // stay where they were meant to be.
  std::ofstream(base + "/blocked") << "x";
  // The file made at base/a/Quarnell/Ombrisk by the first case is still there, and "blocked" is a
  // file too, so base/blocked/data cannot be made either. The note then drops its last sentence
  // about where things go instead, since there is no such place.
  const KWorkingFolders neither = KWorkingFolders::Resolve(base + "/a", base + "/blocked/data");
  EXPECT_EQ(neither.note, "The folder for your documents, " + base +
                              "/a/Quarnell/Ombrisk, cannot be used: it is a file, not a folder.");
  EXPECT_EQ(neither.documents, base + "/a/Quarnell/Ombrisk/");
  // All is well: nothing to say.
  EXPECT_EQ(KWorkingFolders::Resolve(base + "/c", data).note, "");
}

// A file in the way of the working folder, where it or the documents
// folder itself should be: the start says so in a warning box, with where
// documents go instead, and Save as opens there.
struct InTheWay {
  const char* file;  // under the home
  bool itself;       // the working folder's own place
};

class BlockedDocumentsTest : public MainWindowTest, public ::testing::WithParamInterface<InTheWay> {
 protected:
  // The fixture has to call this before it makes the window: the test reads the folders straight
  // from the window's host, and they are already resolved by then.
  void PrepareHome(const std::string& home) override {
    const std::filesystem::path file = std::filesystem::path(home) / GetParam().file;
    // In place of the documents folder the desktop's home has.
    std::filesystem::remove_all(file);
    // For "Documents/Quarnell/Ombrisk" this makes Documents/Quarnell, without which the stream
    // could not create the file. For "Documents" the parent is the home itself, and
    // create_directories does nothing for a folder that exists.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "not a folder";
  }
};

INSTANTIATE_TEST_SUITE_P(Files, BlockedDocumentsTest,
                         ::testing::Values(InTheWay{"Documents/Quarnell/Ombrisk", true},
                                           InTheWay{"Documents", false}));

TEST_P(BlockedDocumentsTest, TheStartSaysWhereDocumentsGoAndSaveAsOpensThere) {
  const std::string instead = Home() + "/.local/share/Quarnell/Ombrisk/";
  EXPECT_EQ(window->Host().Folders().documents, instead);
  // Answers are queued before the step that asks, here and in the other tests, because the
  // question is put and answered inside the call under test.
  prompter.Answer(KPrompter::Ok);
  window->TellFolderNote();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].message.caption, "Warning");
  EXPECT_EQ(prompter.asked[0].message.icon, KPrompter::Icon::Warning);
  // Follows the wording rule of the note. With the file at the working folder's own place the text
  // reads "it is a file, not a folder"; with the file at Documents it reads as the home's path,
  // then "/Documents is a file, not a folder".
  const std::string file = GetParam().itself ? "it" : Home() + "/" + GetParam().file;
  EXPECT_EQ(prompter.asked[0].message.text,
            "The folder for your documents, " + Home() +
                "/Documents/Quarnell/Ombrisk, cannot be used: " + file +
                " is a file, not a folder. "
                "Documents, settings and the movie preview's files go to " +
                Home() + "/.local/share/Quarnell/Ombrisk instead.");
  CreateBox(*window);
  prompter.ChooseFile(instead + "box.omb");
  Action(KCommand::SaveAs).Execute();
  // The prompter lists message boxes and file dialogs together in the order they were asked, so
  // entry 0 is the warning and entry 1 is the Save as dialog.
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_TRUE(prompter.asked[1].request.save);
  EXPECT_EQ(prompter.asked[1].request.initialFolder, instead);
  EXPECT_TRUE(std::filesystem::exists(instead + "box.omb"));
  EXPECT_FALSE(Scene().IsModified());
}

TEST_F(MainWindowTest, StartsWithTheWholeLayoutInFourViews) {
  EXPECT_EQ(window->windowTitle().toStdString(), "Ombrisk3D by Quarnell");
  EXPECT_EQ(window->Host().Folders().documents, Home() + "/Documents/Quarnell/Ombrisk/");
  EXPECT_TRUE(QFileInfo(QString::fromStdString(window->Host().Folders().temp)).isDir());
  EXPECT_EQ(window->minimumSize(), QSize(980, 700));
  EXPECT_EQ(FindControl<KPanel>(*window, "pnlBottom")->height(), 320);
  EXPECT_EQ(FindControl<KPanel>(*window, "pnlObjectList")->width(), 200);
  EXPECT_EQ(FindControl<KPanel>(*window, "pnlKeyStrip")->height(), 36);
  EXPECT_EQ(FindControl<KControlsContainer>(*window, "toolStrip")->width(), 750);
  // The tool strip's left edge plus its width of 750 must equal the width of the bottom panel,
  // which pins the strip to the right edge however wide the window starts.
  EXPECT_EQ(FindControl<KControlsContainer>(*window, "toolStrip")->x() + 750,
            FindControl<KPanel>(*window, "pnlBottom")->width());
  EXPECT_TRUE(window->ViewsPanel().FourViews());
  for (KDownImageButton* down : {FindControl<KDownImageButton>(*window, "btnMove"),
                                 FindControl<KDownImageButton>(*window, "btnRotateView"),
                                 FindControl<KDownImageButton>(*window, "btnFourViews"),
                                 FindControl<KDownImageButton>(*window, "btnPerspectiveView")}) {
    EXPECT_TRUE(down->Down());
  }
  EXPECT_FALSE(FindControl<KDownImageButton>(*window, "btnSelect")->Down());
  EXPECT_EQ(window->Host().ActiveView(), window->ViewsPanel().Windows()[0]);
  EXPECT_TRUE(window->ViewsPanel().Windows()[0]->IsActive());
  // The order matters to the other tests: view 0 is the perspective view and the active one at the
  // start, followed by front, left and top.
  const int modes[] = {ViewModePerspective, ViewModeFront, ViewModeLeft, ViewModeTop};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(window->ViewsPanel().Windows()[i]->isVisible()) << i;
    EXPECT_EQ(window->ViewsPanel().Windows()[i]->GetViewMode(), modes[i]) << i;
  }
  EXPECT_EQ(Scene().GetEditMode(), KEditMode::Move);
  EXPECT_TRUE(Scene().Objects().Instances().empty());
  EXPECT_FALSE(window->Host().History()->CanUndo());
  EXPECT_TRUE(window->Host().PageAt(KPageSet::GeometryButtons)->IsActive());
}

TEST_F(MainWindowTest, CtrlQClosesTheWindowAndSoDoesItsCloseButton) {
  // The key goes to the native window rather than to a chosen widget, so it takes the route of a
  // real key press and can trigger a shortcut. The closing is then waited for instead of being
  // expected at once.
  QTest::keyClick(window->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, kEventMs));
  EXPECT_TRUE(prompter.asked.empty());

  // Modified: the close button asks, Cancel keeps the window, No closes it.
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kEventMs));
  CreateBox(*window);
  prompter.Answer(KPrompter::Cancel);
  // QWidget::close returns false when the close event is refused, so the return value tells
  // directly whether the answer kept the window open. The same box makes the scene modified for
  // both attempts; Cancel must not clear that, or the second close would ask nothing.
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  prompter.Answer(KPrompter::No);
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isVisible());
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_EQ(prompter.asked[0].message.text, "Save changes in current scene?");
  // The settings were written on the way out.
  EXPECT_TRUE(QFileInfo::exists(
      QString::fromStdString(window->Host().Folders().documents + "Ombrisk3D.xml")));
}

TEST_F(MainWindowTest, LayoutViewsSplitsTheAreaOrShowsTheActiveViewAlone) {
  // The window grows or shrinks until its view area is 801 x 601.
  window->resize(window->width() + 801 - FindControl<KPanel>(*window, "pnlViewArea")->width(),
                 window->height() + 601 - FindControl<KPanel>(*window, "pnlViewArea")->height());
  QApplication::processEvents();
  // The pixel figures below hold for this size alone, so the test stops here if the window could
  // not take it, for instance because of a small screen.
  ASSERT_EQ(FindControl<KPanel>(*window, "pnlViewArea")->size(), QSize(801, 601));
  const int left = FindControl<KPanel>(*window, "pnlViewArea")->x();
  const int top = FindControl<KPanel>(*window, "pnlViewArea")->y();
  // The odd size shows the rounding: 801 / 2 and 601 / 2 give 400 and 300 in whole numbers, so the
  // views end at 800 and 600 and the last column and row of the area stay uncovered. The
  // rectangles are relative to the view area and are moved by its position for the comparison.
  const QRect four[] = {
      {0, 0, 400, 300}, {400, 0, 400, 300}, {0, 300, 400, 300}, {400, 300, 400, 300}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(window->ViewsPanel().Windows()[i]->geometry(), four[i].translated(left, top)) << i;
    EXPECT_EQ(window->ViewsPanel().Windows()[i]->focusPolicy(), Qt::StrongFocus);
  }
  // A double click in view 2: it alone fills the area.
  window->ViewsPanel().Windows()[2]->setFocus();
  QApplication::processEvents();
  // Focus is what makes a view the active one, and the active view is the one that stays when the
  // area shows a single view.
  ASSERT_EQ(window->Host().ActiveView(), window->ViewsPanel().Windows()[2]);
  QTest::mouseDClick(window->ViewsPanel().Windows()[2], Qt::LeftButton, Qt::NoModifier,
                     QPoint(50, 50));
  EXPECT_FALSE(window->ViewsPanel().FourViews());
  EXPECT_FALSE(FindControl<KDownImageButton>(*window, "btnFourViews")->Down());
  EXPECT_EQ(window->ViewsPanel().Windows()[2]->geometry(), QRect(left, top, 801, 601));
  // The other views are not just hidden: they are parked outside the area at a tiny size and
  // refuse focus. Without the focus policy change a hidden view could still be given focus, and
  // with it become the active view.
  for (int i : {0, 1, 3}) {
    EXPECT_EQ(window->ViewsPanel().Windows()[i]->geometry(), QRect(-50, -50, 10, 10)) << i;
    EXPECT_FALSE(window->ViewsPanel().Windows()[i]->isVisible()) << i;
    EXPECT_EQ(window->ViewsPanel().Windows()[i]->focusPolicy(), Qt::NoFocus) << i;
  }
  // And back.
  QTest::mouseDClick(window->ViewsPanel().Windows()[2], Qt::LeftButton, Qt::NoModifier,
                     QPoint(50, 50));
  // The double click is a toggle: the same gesture in the same view that led to the single view
  // leads back to four.
  EXPECT_TRUE(window->ViewsPanel().FourViews());
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return window->ViewsPanel().Windows()[0]->isVisible(); }, kEventMs));
}

TEST_F(MainWindowTest, TheToolActionsFollowTheSelection) {
  const unsigned box = CreateBox(*window);
  const unsigned second = CreateBox(*window);
  KLight* point = Scene().CreateLight(KLight::TypePoint, "Point light");
  KLight* directional = Scene().CreateLight(KLight::TypeDirectional, "Directional light");
  KCamera* camera = Scene().CreateCamera(1, "Target camera");
  // The lambdas in the table dereference these pointers, so a failed creation has to end the test
  // here.
  ASSERT_TRUE(point && directional && camera);
  struct Case {
    const char* what;
    std::function<void()> select;
    bool autoKey;
    // select, move, rotate, scale, pivot, delete, clone
    std::array<bool, 7> enabled;
  };
  // The empty braces of the first row set the seven flags to false: with nothing selected no tool
  // is available, even with auto key on. The other rows show the rule: an instance has every tool,
  // lights and cameras can be moved only with auto key on, and a point light can never be rotated.
  // Two instances together can only be deleted.
  const Case cases[] = {
      {"nothing", [&] { Scene().SelectObject(0, nullptr); }, true, {}},
      {"an instance",
       [&] { Scene().SelectObject(box, nullptr); },
       false,
       {true, true, true, true, true, true, true}},
      {"a point light",
       [&] { Scene().SelectObject(point->Id, nullptr); },
       false,
       {true, false, false, false, false, true, true}},
      {"a point light, auto key",
       [&] { Scene().SelectObject(point->Id, nullptr); },
       true,
       {true, true, false, false, false, true, true}},
      {"a directional light, auto key",
       [&] { Scene().SelectObject(directional->Id, nullptr); },
       true,
       {true, true, true, false, false, true, true}},
      {"a camera",
       [&] { Scene().SelectObject(camera->Id, nullptr); },
       false,
       {true, false, false, false, false, true, true}},
      {"a camera, auto key",
       [&] { Scene().SelectObject(camera->Id, nullptr); },
       true,
       {true, true, true, false, false, true, true}},
      {"two instances",
       [&] {
         // SelectObject replaces the selection and AddToSelection extends it, so the order of
         // these two calls is what ends in two selected instances.
         Scene().SelectObject(box, nullptr);
         Scene().AddToSelection(second, nullptr);
       },
       false,
       {false, false, false, false, false, true, false}},
  };
  // The order must match the seven flags of a case, because the loop pairs the two by index.
  const KCommand commands[] = {KCommand::SelectObject,   KCommand::MoveObject,
                               KCommand::RotateObject,   KCommand::ScaleObject,
                               KCommand::MovePivotPoint, KCommand::DeleteObject,
                               KCommand::CloneObject};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The command takes its new value from the button, so the button is set first and the command
    // run after it. Setting the state afresh for each case keeps the previous case's auto key from
    // leaking into the next.
    FindControl<KDownImageButton>(*window, "btnAutoKey")->SetDown(c.autoKey);
    window->Host().Action(KCommand::AutoKey)->Execute();
    c.select();
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(Action(commands[i]).Enabled(), c.enabled[static_cast<std::size_t>(i)])
          << commands[i];
    }
    // The two centering commands have no flags of their own in the table: they are expected to
    // follow index 4, the pivot tool.
    EXPECT_EQ(Action(KCommand::CenterPivotPoint).Enabled(), c.enabled[4]);
    EXPECT_EQ(Action(KCommand::CenterPivotPointToObject).Enabled(), c.enabled[4]);
  }
}

TEST_F(MainWindowTest, AToolThatBecomesDisabledFallsBackToMoveThenToSelect) {
  const unsigned box = CreateBox(*window);
  KLight* point = Scene().CreateLight(KLight::TypePoint, "Point light");
  ASSERT_NE(point, nullptr);
  Scene().SelectObject(box, nullptr);
  // The box is selected, so Rotate is available and becomes the current tool. Snap is enabled
  // along with it, and goes off again below once Select is the tool.
  Action(KCommand::RotateObject).Execute();
  ASSERT_TRUE(FindControl<KDownImageButton>(*window, "btnRotate")->Down());
  EXPECT_EQ(Scene().GetEditMode(), KEditMode::Rotate);
  EXPECT_TRUE(Action(KCommand::Snap).Enabled());
  EXPECT_FALSE(Action(KCommand::SetKey).Enabled());  // auto key is off

  // Auto key on: a point light can be moved, not turned: Move takes over.
  FindControl<KDownImageButton>(*window, "btnAutoKey")->SetDown(true);
  Action(KCommand::AutoKey).Execute();
  EXPECT_TRUE(Action(KCommand::SetKey).Enabled());
  Scene().SelectObject(point->Id, nullptr);
  EXPECT_TRUE(FindControl<KDownImageButton>(*window, "btnMove")->Down());
  EXPECT_FALSE(FindControl<KDownImageButton>(*window, "btnRotate")->Down());
  EXPECT_EQ(Scene().GetEditMode(), KEditMode::Move);

  // Auto key off: not even Move; Select takes over.
  FindControl<KDownImageButton>(*window, "btnAutoKey")->SetDown(false);
  Action(KCommand::AutoKey).Execute();
  // The selection has not changed since the last step: switching auto key alone must make the
  // window look at its tools again. Move is now disabled for the light as well, so the fallback
  // goes one further, to Select, which is enabled for any single object.
  EXPECT_TRUE(FindControl<KDownImageButton>(*window, "btnSelect")->Down());
  EXPECT_FALSE(FindControl<KDownImageButton>(*window, "btnMove")->Down());
  EXPECT_EQ(Scene().GetEditMode(), KEditMode::Select);
  EXPECT_FALSE(Action(KCommand::Snap).Enabled());
  EXPECT_FALSE(Action(KCommand::SetKey).Enabled());
}

TEST_F(MainWindowTest, EachCreateIsOneUndoStep) {
  const unsigned first = CreateBox(*window);
  const unsigned second = CreateBox(*window);
  ASSERT_EQ(Scene().Objects().Instances().size(), 2u);
  EXPECT_NE(first, second);
  EXPECT_EQ(Scene().Selection().GetId(), second);
  // rfind with position 0 can match at the very start only, so a result of 0 means the name begins
  // with "Box". Any number after it is left open.
  EXPECT_EQ(Scene().GetGeometryInstance(second)->Parameters.Name.rfind("Box", 0), 0u);
  EXPECT_TRUE(Action(KCommand::Undo).Enabled());
  EXPECT_TRUE(Action(KCommand::DeleteObject).Enabled());

  Action(KCommand::Undo).Execute();
  ASSERT_EQ(Scene().Objects().Instances().size(), 1u);
  EXPECT_NE(Scene().GetGeometryInstance(first), nullptr);
  EXPECT_TRUE(Action(KCommand::Undo).Enabled());
  EXPECT_TRUE(Action(KCommand::Redo).Enabled());
  Action(KCommand::Undo).Execute();
  EXPECT_TRUE(Scene().Objects().Instances().empty());
  EXPECT_FALSE(Action(KCommand::Undo).Enabled());
  EXPECT_TRUE(Action(KCommand::Redo).Enabled());

  // Every primitive of the Create menu makes its kind.
  for (KCommand create :
       {KCommand::CreateExtrudeRadial, KCommand::CreateExtrudeLinear, KCommand::CreateTorus,
        KCommand::CreateCylinder, KCommand::CreateSphere, KCommand::CreatePlane}) {
    // The scene is not emptied between the primitives, so the count is compared with the one just
    // before each command and not with a fixed number.
    const std::size_t before = Scene().Objects().Instances().size();
    Action(create).Execute();
    EXPECT_EQ(Scene().Objects().Instances().size(), before + 1) << create;
  }
}

TEST_F(MainWindowTest, NewAnsweredNoLeavesAnEmptySceneAndAnEmptyHistory) {
  Action(KCommand::CreateSphere).Execute();
  const KScene* old = window->Host().Scene();
  // The AutoKey command is not run here, so the check of GetAutoKey below shows that the new scene
  // takes up the state of the button. The view layout is the opposite case: it is changed to one
  // view, and New is expected to put it back to four.
  FindControl<KDownImageButton>(*window, "btnAutoKey")->SetDown(true);
  window->ViewsPanel().SetFourViews(false);
  prompter.Answer(KPrompter::No);
  Action(KCommand::New).Execute();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].message.text, "Save changes in current scene?");
  EXPECT_NE(window->Host().Scene(), old);
  EXPECT_TRUE(Scene().Objects().Instances().empty());
  EXPECT_FALSE(window->Host().History()->CanUndo());
  EXPECT_FALSE(window->Host().History()->CanRedo());
  EXPECT_FALSE(Action(KCommand::Undo).Enabled());
  EXPECT_FALSE(Action(KCommand::Redo).Enabled());
  // Save stays: the new scene's asks for a name.
  EXPECT_TRUE(Action(KCommand::Save).Enabled());
  EXPECT_EQ(window->windowTitle().toStdString(), "Ombrisk3D by Quarnell");
  EXPECT_TRUE(Scene().GetAutoKey());
  EXPECT_TRUE(window->ViewsPanel().FourViews());
  EXPECT_EQ(window->Host().ActiveView(), window->ViewsPanel().Windows()[0]);
  EXPECT_FALSE(Scene().IsModified());
  // Unmodified: the next New asks nothing; Cancel on a modified scene keeps it.
  Action(KCommand::New).Execute();
  // The list of questions only grows during a test, so a count still at 1 means that this New
  // asked nothing.
  EXPECT_EQ(prompter.asked.size(), 1u);
  CreateBox(*window);
  const KScene* kept = window->Host().Scene();
  prompter.Answer(KPrompter::Cancel);
  Action(KCommand::New).Execute();
  EXPECT_EQ(window->Host().Scene(), kept);
  EXPECT_EQ(Scene().Objects().Instances().size(), 1u);
}

TEST_F(MainWindowTest, NewAndOpenEmptyAHistoryOfEveryKindOfItemBeforeTheOldSceneGoes) {
  // Every kind of undo item the scene's objects make, then the scene is
  // replaced (the sanitizer sees any item that outlives its object).
  auto fill = [&] {
    const unsigned a = CreateBox(*window);
    const unsigned b = CreateBox(*window);
    KLight* light = Scene().CreateLight(KLight::TypePoint, "Point light");
    KCamera* camera = Scene().CreateCamera(0, "Free camera");
    Scene().GetGeometryInstance(a)->SetName("renamed", true);
    // The light gets its visibility item through the click on its picture in the list, the way the
    // user makes one.
    window->ObjectList().ImageClick(light->Id);
    camera->SetName("camera", true);
    Scene().SelectObject(a, nullptr);
    Scene().AddToSelection(b, nullptr);
    Scene().GroupSelection();
    Scene().CreateMaterial("surface", nullptr);
    // A third box is needed for the deletion, as the first two now belong to the group.
    const unsigned c = CreateBox(*window);
    Scene().SelectObject(c, nullptr);
    Scene().DeleteSelection();
    Scene().SetSetting(&KSceneParameters::BackgroundColor, 0x112233, true);
    // Undoing the last change moves it to the redo side, so the replacement of the scene has to
    // deal with items on both sides of the history.
    window->Host().History()->Undo();
    // ASSERT_TRUE leaves just this lambda, not the test around it, and it needs a function that
    // returns void, as this one does.
    ASSERT_TRUE(window->Host().History()->CanUndo());
    ASSERT_TRUE(window->Host().History()->CanRedo());
  };
  fill();
  prompter.Answer(KPrompter::No);
  Action(KCommand::New).Execute();
  EXPECT_FALSE(window->Host().History()->CanUndo());
  EXPECT_FALSE(window->Host().History()->CanRedo());

  fill();
  const std::string path = Home() + "/saved.omb";
  ASSERT_TRUE(Scene().SaveAs(path));
  fill();
  // The scene is marked as unmodified because no answer is queued for the question about saving
  // changes. The history stays full, which is what the opening has to empty.
  Scene().ClearModified();
  ASSERT_TRUE(window->Documents().OpenScene(path));
  EXPECT_FALSE(window->Host().History()->CanUndo());
  // Undo on an empty history returns false and does nothing, so it cannot reach an item of the
  // replaced scene.
  EXPECT_FALSE(window->Host().History()->Undo());
}

TEST_F(MainWindowTest, OpensADocumentAndKeepsTheSceneWhenOneCannotBeRead) {
  CreateBox(*window);
  CreateBox(*window);
  const std::string path = Home() + "/two boxes.omb";
  ASSERT_TRUE(Scene().SaveAs(path));
  Action(KCommand::New).Execute();  // saved: nothing to ask
  EXPECT_TRUE(Scene().Objects().Instances().empty());

  window->Documents().OpenCommandLineFile(path);
  EXPECT_EQ(Scene().Objects().Instances().size(), 2u);
  EXPECT_EQ(window->windowTitle().toStdString(), "Ombrisk3D by Quarnell - " + path);
  EXPECT_TRUE(Action(KCommand::Save).Enabled());
  EXPECT_FALSE(Scene().IsModified());

  const std::string broken = Home() + "/broken.omb";
  std::ofstream(broken, std::ios::binary) << "not a scene document";
  // The scene is remembered by address: a failed opening must leave the very same scene in the
  // window, not an equal one read again. The object count and the path confirm that its content
  // and its document are untouched as well.
  KScene* before = window->Host().Scene();
  prompter.Answer(KPrompter::Ok);
  EXPECT_FALSE(window->Documents().OpenScene(broken));
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].message.text,
            "Error during file load...\nThe file is not an Ombrisk 3D document.\n" + broken);
  EXPECT_EQ(prompter.asked[0].message.icon, KPrompter::Icon::Error);
  EXPECT_EQ(window->Host().Scene(), before);
  EXPECT_EQ(Scene().Objects().Instances().size(), 2u);
  EXPECT_EQ(Scene().GetPath(), path);
}

TEST_F(MainWindowTest, ABrokenDocumentOnTheCommandLineShowsTheErrorAndAnEmptyScene) {
  const std::string broken = Home() + "/broken.omb";
  // A right beginning does not make a document: the file starts with OMB and is still refused with
  // the same message as plain text. The blank after \x01 is needed, since the "da" of "damaged"
  // would otherwise be read as more digits of the escape.
  std::ofstream(broken, std::ios::binary) << "OMB\x01 damaged";
  prompter.Answer(KPrompter::Ok);
  window->Documents().OpenCommandLineFile(broken);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].message.text,
            "Error during file load...\nThe file is not an Ombrisk 3D document.\n" + broken);
  EXPECT_TRUE(Scene().Objects().Instances().empty());
  EXPECT_EQ(window->windowTitle().toStdString(), "Ombrisk3D by Quarnell");
}

TEST(MainWindowStatus, TheStatusLineKeepsItsRunsOfBlanks) {
  // The numbers are passed as shown faces, faces in total, shown vertices, vertices in total,
  // frame and last frame, so 800 and 1200 become "800 [1200]". The status text comes last, after
  // six blanks that stay even when it is empty.
  EXPECT_EQ(KViewsPanel::FormatStatusLine(800, 1200, 400, 700, 12, 500, ""),
            "Faces: 800 [1200]      Vertices: 400 [700]     Frame: 12/500      ");
  EXPECT_EQ(KViewsPanel::FormatStatusLine(0, 0, 0, 0, 1, 1, "X: 1.00"),
            "Faces: 0 [0]      Vertices: 0 [0]     Frame: 1/1      X: 1.00");
}

TEST_F(MainWindowTest, TheActiveViewAloneShowsTheSceneCounts) {
  const unsigned box = CreateBox(*window);
  CreateBox(*window);
  // Hiding one of the two boxes makes the shown counts differ from the totals; with equal numbers
  // a mix-up of the two would go unnoticed.
  Scene().GetGeometryInstance(box)->SetVisible(false, true);
  for (KGLWindow* view : window->ViewsPanel().Windows()) {
    // Draws the view at once, without waiting for a paint event, so the captions belong to the
    // scene as it is now.
    view->grabFramebuffer();
  }
  EXPECT_EQ(window->ViewsPanel().Windows()[0]->GetCaption(),
            KViewsPanel::FormatStatusLine(
                Scene().Objects().ShownFaceCount(), Scene().Objects().FaceCount(),
                Scene().Objects().ShownVertexCount(), Scene().Objects().VertexCount(), 1,
                Scene().GetParameters().TotalFrames, Scene().GetStatusText()));
  EXPECT_LT(Scene().Objects().ShownFaceCount(), Scene().Objects().FaceCount());
  EXPECT_GT(Scene().Objects().ShownFaceCount(), 0);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(window->ViewsPanel().Windows()[i]->GetCaption(), "") << i;
  }
}

TEST_F(MainWindowTest, ASelectionShowsItsKindPageByThePageRule) {
  const unsigned box = CreateBox(*window);
  KLight* light = Scene().CreateLight(KLight::TypePoint, "Point light");
  ASSERT_NE(light, nullptr);
  struct Case {
    const char* what;
    int activeBefore;
    bool light;
    int activeAfter;
    bool kindButton;
  };
  // Selecting an object makes the button of its kind's page appear in every case, but the page
  // itself comes to the front only from some pages. The timeline page stays for both kinds; the
  // surface page stays for a box and gives way for a light; the geometry page gives way to the
  // box's own.
  const Case cases[] = {
      {"box on the surface page", KPageSet::Surface, false, KPageSet::Surface, true},
      {"box on the timeline page", KPageSet::Timeline, false, KPageSet::Timeline, true},
      {"box on the geometry page", KPageSet::GeometryButtons, false, KPageSet::Box, true},
      {"light on the surface page", KPageSet::Surface, true, KPageSet::Light, true},
      {"light on the timeline page", KPageSet::Timeline, true, KPageSet::Timeline, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The selection is cleared before the page is activated, so that the next selection is a real
    // change that happens while the case's page is in front.
    Scene().SelectObject(0, nullptr);
    window->Host().PageAt(c.activeBefore)->Activate();
    Scene().SelectObject(c.light ? light->Id : box, nullptr);
    EXPECT_TRUE(window->Host().PageAt(c.activeAfter)->IsActive());
    KPage* kind =
        c.light ? window->Host().PageAt(KPageSet::Light) : window->Host().PageAt(KPageSet::Box);
    EXPECT_EQ(ButtonShown(*window, kind), c.kindButton);
  }
  EXPECT_EQ(window->Host().PageAt(KPageSet::Light)->Title().toStdString(), "Point light");
  // Nothing selected: the temporary pages go.
  Scene().SelectObject(0, nullptr);
  EXPECT_FALSE(ButtonShown(*window, window->Host().PageAt(KPageSet::Box)));
  EXPECT_FALSE(ButtonShown(*window, window->Host().PageAt(KPageSet::Light)));
  // The last case left the timeline page in front with the light selected, so this also shows that
  // clearing the selection leads back to the geometry buttons from there.
  EXPECT_TRUE(window->Host().PageAt(KPageSet::GeometryButtons)->IsActive());
}

// Showing a selection's values on the pages writes nothing back into the
// scene: no change is left open behind the selection (whichever page is in
// front), so the undo step of a later edit holds the value from before that
// edit; the pages still show the selected box's own values.
TEST_F(MainWindowTest, ChangingTheSelectionLeavesNoChangeOpenBehindThePages) {
  const unsigned first = CreateBox(*window);
  const unsigned second = CreateBox(*window);
  Scene().SelectObject(second, nullptr);
  // Selecting a box makes its surface the current one, which is how the test gets at the surface
  // of each box.
  KMaterial* secondMaterial = Scene().GetCurrentMaterial();
  ASSERT_NE(secondMaterial, nullptr);
  secondMaterial->SetFillShaderColor(0x654321, true);
  Scene().SelectObject(first, nullptr);
  KMaterial* material = Scene().GetCurrentMaterial();
  ASSERT_NE(material, nullptr);
  ASSERT_NE(material, secondMaterial);
  // Two colours in a row give two steps on the first box's surface. Undoing the second leaves
  // 0x111111, the value the end of the test starts from.
  material->SetFillShaderColor(0x111111, true);
  material->SetFillShaderColor(0x222222, true);
  KSurfacePage& surface = *window->Host().Pages()->Get<KSurfacePage>(KPageSet::Surface);
  for (int page : {KPageSet::Surface, KPageSet::GeometryButtons, KPageSet::Timeline}) {
    window->Host().PageAt(page)->Activate();
    // The second box comes first, so each round changes the selection twice and ends on the first
    // box. The colour field must show the selected box's value even when the surface page is not
    // the one in front.
    for (const auto& [id, rgb] : {std::pair{second, 0x654321}, std::pair{first, 0x222222}}) {
      Scene().SelectObject(id, nullptr);
      EXPECT_EQ(surface.colFillShaderColor->Value(), rgb);
    }
  }
  for (const auto& [id, each] : Scene().Objects().Materials()) EXPECT_FALSE(each->ChangePending);
  for (const auto& [id, instance] : Scene().Objects().Instances())
    EXPECT_FALSE(instance->ChangePending);

  // Back to before the second colour (the selections are steps too), a new
  // colour, and its undo gives the colour from before it.
  while (material->Parameters.FillColor.ToRGB() != 0x111111 && window->Host().History()->CanUndo())
    Action(KCommand::Undo).Execute();
  // The loop also ends when the history runs out, so this tells reaching the colour apart from
  // having nothing left to undo.
  ASSERT_EQ(material->Parameters.FillColor.ToRGB(), 0x111111);
  material->SetFillShaderColor(0x333333, true);
  Action(KCommand::Undo).Execute();
  // The step of 0x333333 must hold the value that was there when it was set. A change left open by
  // an earlier selection would have brought an older value with it, and the undo would then land
  // on a different colour.
  EXPECT_EQ(material->Parameters.FillColor.ToRGB(), 0x111111);
}

TEST_F(MainWindowTest, TheEyePictureTogglesVisibilityAsOneUndoStep) {
  KLight* light = Scene().CreateLight(KLight::TypePoint, "Point light");
  const unsigned box = CreateBox(*window);
  light->SetVisible(false, true);
  // The light is hidden before the history is cleared, so the three clicks below are its whole
  // content. The clicks go by id, not by selection: the box is the selected object while the light
  // is clicked.
  window->Host().History()->Clear();
  window->ObjectList().ImageClick(light->Id);
  EXPECT_TRUE(light->Parameters.Visible);
  window->ObjectList().ImageClick(light->Id);
  EXPECT_FALSE(light->Parameters.Visible);
  window->ObjectList().ImageClick(box);
  EXPECT_FALSE(Scene().GetGeometryInstance(box)->Parameters.Visible);
  // The undos run backwards through the clicks: the box is shown again, then the light goes from
  // hidden to visible, then back to hidden, its state before the first click.
  Action(KCommand::Undo).Execute();
  EXPECT_TRUE(Scene().GetGeometryInstance(box)->Parameters.Visible);
  Action(KCommand::Undo).Execute();
  EXPECT_TRUE(light->Parameters.Visible);
  Action(KCommand::Undo).Execute();
  EXPECT_FALSE(light->Parameters.Visible);
  EXPECT_FALSE(window->Host().History()->CanUndo());
  // While the window fills its controls, a click changes nothing.
  window->Host().BeginUpdate();
  // The click falls between BeginUpdate and EndUpdate and must be ignored, or the box, visible
  // after the undos, would end up hidden.
  window->ObjectList().ImageClick(box);
  window->Host().EndUpdate();
  EXPECT_TRUE(Scene().GetGeometryInstance(box)->Parameters.Visible);
}

TEST_F(MainWindowTest, RenameWithEnterAndTheShortcutsWorkAfterwards) {
  const unsigned box = CreateBox(*window);
  // With the history empty, the rename has to be its single step: one undo takes the name back and
  // leaves nothing more to undo.
  window->Host().History()->Clear();
  const int depth = KShortcutSuspension::Instance().Depth();
  window->ObjectList().ShowRenamePopup();
  ASSERT_TRUE(FindControl<KHintWindow>(*window, "wndRename")->isVisible());
  EXPECT_EQ(FindControl<KInnerEdit>(*window, "edtRenameName")->text().toStdString(),
            Scene().GetGeometryInstance(box)->Parameters.Name);
  // Depths are compared with the one from before the popup, not with 0, and the open popup just
  // has to lie above it, however many levels it takes.
  EXPECT_GT(KShortcutSuspension::Instance().Depth(), depth);
  FindControl<KInnerEdit>(*window, "edtRenameName")->setFocus();
  FindControl<KInnerEdit>(*window, "edtRenameName")->clear();
  for (const char* c = "Crate 6"; *c != '\0'; ++c) {
    // The popup is a window of its own, so the keys go to its handle. The name holds a 6 on
    // purpose: that key selects the Select tool when shortcuts are active, as the end of the test
    // shows.
    QTest::keyClick(FindControl<KHintWindow>(*window, "wndRename")->windowHandle(), *c);
  }
  EXPECT_FALSE(FindControl<KDownImageButton>(*window, "btnSelect")->Down())
      << "the typed 6 reached the shortcut of Select";
  QTest::keyClick(FindControl<KHintWindow>(*window, "wndRename")->windowHandle(), Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !(FindControl<KHintWindow>(*window, "wndRename")->isVisible()); }, kEventMs));
  EXPECT_EQ(Scene().GetGeometryInstance(box)->Parameters.Name, "Crate 6");
  EXPECT_EQ(KShortcutSuspension::Instance().Depth(), depth);
  Action(KCommand::Undo).Execute();
  EXPECT_NE(Scene().GetGeometryInstance(box)->Parameters.Name, "Crate 6");
  EXPECT_FALSE(window->Host().History()->CanUndo());
  // The tool shortcut works again.
  window->Host().ActiveView()->setFocus();
  QApplication::processEvents();
  QTest::keyClick(window->windowHandle(), Qt::Key_6);
  EXPECT_TRUE(FindControl<KDownImageButton>(*window, "btnSelect")->Down());
}

TEST_F(MainWindowTest, ThePopupGivesTheShortcutsBackOnceOnEveryWayItCloses) {
  CreateBox(*window);
  const int depth = KShortcutSuspension::Instance().Depth();
  // The three ways are hiding the popup directly, pressing its Change button and moving the focus
  // away to a view.
  const std::function<void()> closes[] = {
      [&] { FindControl<KHintWindow>(*window, "wndRename")->HideWindow(); },
      [&] {
        FindControl<KButton>(*window, "btnRenameChange")
            ->OnClick(FindControl<KButton>(*window, "btnRenameChange"));
      },
      [&] { window->Host().ActiveView()->setFocus(); },
  };
  for (const auto& close : closes) {
    window->ObjectList().ShowRenamePopup();
    EXPECT_GT(KShortcutSuspension::Instance().Depth(), depth);
    close();
    QApplication::processEvents();
    // Hides the popup once more after it has closed. The second hiding must not give the shortcuts
    // back again, which would take the depth below its starting value.
    FindControl<KHintWindow>(*window, "wndRename")->HideWindow();
    EXPECT_FALSE(window->ObjectList().RenameShortcutsSuspended());
    EXPECT_EQ(KShortcutSuspension::Instance().Depth(), depth);
  }
  // A restore too many would have gone below the depth before.
  EXPECT_EQ(KShortcutSuspension::Instance().Depth(), depth);
}

TEST_F(MainWindowTest, TheDeleteKeyInAViewDeletesTheSelection) {
  CreateBox(*window);
  window->Host().ActiveView()->setFocus();
  // The focus change has to be handled before the key is sent, so that Delete arrives while the
  // view has the focus.
  QApplication::processEvents();
  QTest::keyClick(window->windowHandle(), Qt::Key_Delete);
  EXPECT_TRUE(Scene().Objects().Instances().empty());
  QTest::keyClick(window->windowHandle(), Qt::Key_Delete);  // nothing selected: nothing happens
  EXPECT_TRUE(window->Host().History()->CanUndo());
}

}  // namespace
