// The main window's document commands: the question before a changed scene
// goes, open and save with their failures, the recent documents, the views'
// cameras kept in the document and the recent list kept between runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/krotate.h"
#include "core/kvector.h"
#include "history/khistory.h"
#include "mainwindowfixture.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "progresscanceller.h"
#include "scene/kscene.h"
#include "slowwindowmanager.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/khintwindow.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using Recent = std::array<std::string, 4>;

// Takes the place of the desktop's handler of file addresses and records
// what it was asked to open.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  UrlCatcher() { QDesktopServices::setUrlHandler("file", this, "Open"); }
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("file"); }
  Q_INVOKABLE void Open(const QUrl& url) { opened.push_back(url); }
  std::vector<QUrl> opened;
};

class DocumentTest : public MainWindowTest {
 protected:
  // A document of two boxes in the home folder.
  std::string SavedDocument(const std::string& name) {
    window->Host().Action(KCommand::CreateBox)->Execute();
    window->Host().Action(KCommand::CreateBox)->Execute();
    const std::string path = Home() + "/" + name;
    EXPECT_TRUE(Scene().SaveAs(path));
    return path;
  }

  // A small document that takes a while to open: its boxes, at their
  // largest, are built only when it opens (120,000 faces each). Empty when
  // it could not be made.
  std::string BoxesDocument(int count) {
    const std::string path = Home() + "/boxes.omb";
    KScene boxes(nullptr);
    for (int i = 0; i < count; ++i)
      if (boxes.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                                nullptr) == nullptr)
        return {};
    for (auto& [id, resource] : boxes.Objects().Resources())
      dynamic_cast<KGeometryResourceBoxCreator*>(KGeometryResourceBaseCreator::Of(resource.get()))
          ->CreatorParameters.Segments = 100;
    return boxes.SaveAs(path) ? path : std::string();
  }
};

TEST(MainWindowRecentFiles, TheListRotatesByWhereTheDocumentWas) {
  const Recent full = {"a", "b", "c", "d"};
  struct Case {
    Recent before;
    std::string path;
    Recent after;
  };
  const Case cases[] = {
      {full, "a", {"a", "b", "c", "d"}},
      {full, "b", {"b", "a", "c", "d"}},
      {full, "c", {"c", "a", "b", "d"}},
      {full, "d", {"d", "a", "b", "c"}},
      {full, "e", {"e", "a", "b", "c"}},
      // Exact comparison: another case is another document.
      {full, "A", {"A", "a", "b", "c"}},
      {{"", "", "", ""}, "a", {"a", "", "", ""}},
      {{"a", "", "", ""}, "b", {"b", "a", "", ""}},
  };
  TfrmOmbrisk3D window;
  for (const Case& c : cases) {
    window.Documents().RecentFiles() = c.before;
    window.Documents().AddRecentFile(c.path);
    EXPECT_EQ(window.Documents().RecentFiles(), c.after) << "adding " << c.path;
  }
}

TEST_F(DocumentTest, TheRecentItemsShowOnlyTheNamedSlots) {
  ASSERT_NE(window->Documents().ReopenMenu(), nullptr);
  EXPECT_FALSE(window->Documents().ReopenMenu()->menuAction()->isVisible());
  for (QAction* item : window->Documents().ReopenItems()) EXPECT_FALSE(item->isVisible());

  window->Documents().AddRecentFile("/docs/R&D.omb");
  window->Documents().AddRecentFile("/docs/b.omb");
  EXPECT_TRUE(window->Documents().ReopenMenu()->menuAction()->isVisible());
  EXPECT_TRUE(window->Documents().ReopenItems()[0]->isVisible());
  EXPECT_TRUE(window->Documents().ReopenItems()[1]->isVisible());
  EXPECT_FALSE(window->Documents().ReopenItems()[2]->isVisible());
  EXPECT_FALSE(window->Documents().ReopenItems()[3]->isVisible());
  EXPECT_EQ(window->Documents().ReopenItems()[0]->text().toStdString(), "/docs/b.omb");
  // Shown as it is: the ampersand is not a mnemonic.
  EXPECT_EQ(window->Documents().ReopenItems()[1]->text().toStdString(), "/docs/R&&D.omb");
}

// A long path is shortened in its middle, so that the "Reopen" menu stays
// beside the File menu; the document's name stays whole while it can, the
// tool tip shows the path whole, and the item opens it.
TEST_F(DocumentTest, ALongRecentPathIsShortenedInItsMiddle) {
  QString deep = QString::fromStdString(Home()) + "/projects";
  for (int i = 0; i < 30; ++i) deep += QStringLiteral("/folder %1").arg(i);
  ASSERT_TRUE(QDir().mkpath(deep));
  window->Host().Action(KCommand::CreateBox)->Execute();
  ASSERT_TRUE(Scene().SaveAs((deep + "/scene.omb").toStdString()));
  Action(KCommand::New).Execute();
  const QString longName = QString(150, 'n') + ".omb";
  const QString paths[] = {deep + "/scene.omb", deep + "/" + longName, "/docs/short.omb"};
  window->Documents().RecentFiles() = {};
  for (const QString& path : paths) window->Documents().AddRecentFile(path.toStdString());
  QMenu* menu = window->Documents().ReopenMenu();
  const QFontMetrics metrics(menu->font());
  const auto item = [&](int i) { return window->Documents().ReopenItems()[i]; };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const QString path = paths[2 - i];
    EXPECT_LE(metrics.horizontalAdvance(item(i)->text()), KDocumentCommands::ReopenItemWidth);
    EXPECT_EQ(item(i)->toolTip(), path);
  }
  EXPECT_EQ(item(0)->text(), "/docs/short.omb");
  // The name kept, the folders cut in their middle, from the root on.
  const QString shortened = item(2)->text();
  EXPECT_TRUE(shortened.endsWith("/folder 29/scene.omb")) << shortened.toStdString();
  EXPECT_TRUE(shortened.startsWith(QString::fromStdString(Home()).left(10)))
      << shortened.toStdString();
  EXPECT_TRUE(shortened.contains(QChar(0x2026))) << shortened.toStdString();
  // A name too long for half the room is cut too: both ends stay.
  EXPECT_TRUE(item(1)->text().endsWith("nnn.omb"));
  EXPECT_TRUE(item(1)->text().startsWith(QString::fromStdString(Home()).left(10)));
  EXPECT_TRUE(item(1)->text().contains(QChar(0x2026)));
  // The menu is as wide as its shortened items, far from the screen's
  // width.
  EXPECT_LT(menu->sizeHint().width(), KDocumentCommands::ReopenItemWidth + 120);
  EXPECT_TRUE(menu->toolTipsVisible());

  // The shortened item opens the document at its whole path.
  item(2)->trigger();
  EXPECT_EQ(Scene().GetPath(), paths[0].toStdString());
  EXPECT_EQ(Scene().Objects().Instances().size(), 1u);
  EXPECT_TRUE(prompter.asked.empty());
}

// The question before a changed scene goes, answered in every way, through
// Open (whose own dialog opens the other document when the question lets it).
TEST_F(DocumentTest, TheSaveQuestionGuardsOpen) {
  const std::string other = SavedDocument("other.omb");
  Action(KCommand::New).Execute();

  // Unnamed and changed; Yes, then the save dialog cancelled: nothing changes.
  window->Host().Action(KCommand::CreateSphere)->Execute();
  KScene* unnamed = window->Host().Scene();
  prompter.Answer(KPrompter::Yes);
  prompter.CancelFile();
  Action(KCommand::Open).Execute();
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_EQ(prompter.asked[0].message.text, "Save changes in current scene?");
  EXPECT_EQ(prompter.asked[0].message.caption, "Confirm");
  EXPECT_EQ(prompter.asked[0].message.defaultButton, KPrompter::Cancel);
  EXPECT_TRUE(prompter.asked[1].request.save);
  EXPECT_EQ(prompter.asked[1].request.filter, "Ombrisk 3D files|*.omb");
  EXPECT_EQ(window->Host().Scene(), unnamed);
  EXPECT_TRUE(Scene().IsModified());
  EXPECT_TRUE(window->Host().History()->CanUndo());

  // Cancel keeps everything.
  prompter.asked.clear();
  prompter.Answer(KPrompter::Cancel);
  Action(KCommand::Open).Execute();
  EXPECT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(window->Host().Scene(), unnamed);
  EXPECT_TRUE(Scene().IsModified());

  // Yes, saved under a name chosen with another extension, then the other
  // document opened.
  prompter.asked.clear();
  const std::string first = Home() + "/sub/first.scene";
  std::filesystem::create_directories(Home() + "/sub");
  prompter.Answer(KPrompter::Yes);
  prompter.ChooseFile(first);
  prompter.ChooseFile(other);
  Action(KCommand::Open).Execute();
  ASSERT_EQ(prompter.asked.size(), 3u);
  // The open dialog starts where the save went.
  EXPECT_EQ(prompter.asked[2].request.initialFolder, Home() + "/sub/");
  EXPECT_FALSE(prompter.asked[2].request.save);
  EXPECT_TRUE(std::filesystem::exists(Home() + "/sub/first.omb"));
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_EQ(Scene().GetPath(), other);
  EXPECT_EQ(Scene().Objects().Instances().size(), 2u);
  EXPECT_EQ(window->Documents().RecentFiles(), (Recent{other, Home() + "/sub/first.omb", "", ""}));

  // Named and changed: Yes saves to its own file first, No discards.
  window->Host().Action(KCommand::CreateSphere)->Execute();
  prompter.asked.clear();
  prompter.Answer(KPrompter::Yes);
  prompter.ChooseFile(Home() + "/sub/first.omb");
  Action(KCommand::Open).Execute();
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_FALSE(prompter.asked[1].request.save);
  KScene saved(nullptr);
  ASSERT_TRUE(saved.Load(other));
  EXPECT_EQ(saved.Objects().Instances().size(), 3u);
  EXPECT_EQ(Scene().GetPath(), Home() + "/sub/first.omb");

  window->Host().Action(KCommand::CreateSphere)->Execute();
  prompter.Answer(KPrompter::No);
  prompter.ChooseFile(other);
  Action(KCommand::Open).Execute();
  KScene untouched(nullptr);
  ASSERT_TRUE(untouched.Load(Home() + "/sub/first.omb"));
  EXPECT_EQ(untouched.Objects().Instances().size(), 1u);
  EXPECT_EQ(Scene().GetPath(), other);
}

// Where the chunk of the id begins in a document's bytes, past the header;
// npos when there is none.
std::size_t ChunkAt(const std::string& bytes, std::uint32_t id) {
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  for (std::size_t at = 8; at + 8 <= bytes.size(); at += 8 + word(at + 4))
    if (word(at) == id) return at;
  return std::string::npos;
}

// A document cut short, or damaged, fails after its reader has made objects
// in the new scene: none of that may reach the shared history, and the old
// scene, its history and the recent list stay as they were. The box says
// what is wrong with the file in the user's words, then the file's name.
TEST_F(DocumentTest, AFailedOpenKeepsTheSceneItsHistoryAndTheRecentList) {
  const std::string whole = SavedDocument("whole.omb");
  const std::string bytes = ReadBytes(whole);
  const std::string cut = Home() + "/cut.omb";
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 7);
  // The first record inside the meshes' chunk claims more than the chunk.
  const std::size_t meshes = ChunkAt(bytes, 0x5000);
  ASSERT_NE(meshes, std::string::npos);
  std::string damagedBytes = bytes;
  damagedBytes.replace(meshes + 12, 4, "\xF0\xFF\xFF\x7F");
  const std::string damaged = Home() + "/damaged.omb";
  std::ofstream(damaged, std::ios::binary) << damagedBytes;
  const std::string missing = Home() + "/gone.omb";
  const std::string other = Home() + "/notes.omb";
  std::ofstream(other, std::ios::binary) << "a few lines of notes, saved under the wrong name";

  Action(KCommand::New).Execute();
  window->Host().Action(KCommand::CreateSphere)->Execute();
  window->Host().Action(KCommand::CreateBox)->Execute();
  window->Documents().RecentFiles() = {missing, "b", "c", ""};
  KScene* before = window->Host().Scene();
  const std::size_t undo = window->Host().History()->GetUndoCount();
  ASSERT_EQ(undo, 2u);

  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {cut, "The file ends before its data: it stops after " + std::to_string(bytes.size() - 7) +
                " bytes, in the middle of its views."},
      {damaged, "The file is damaged at byte " + std::to_string(meshes) + ", in its meshes."},
      {missing, "The file cannot be opened: No such file or directory."},
      {other, "The file is not an Ombrisk 3D document."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    prompter.asked.clear();
    prompter.Answer(KPrompter::Ok);
    EXPECT_FALSE(window->Documents().OpenScene(c.path));
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].message.text,
              "Error during file load...\n" + c.reason + "\n" + c.path);
    EXPECT_EQ(prompter.asked[0].message.icon, KPrompter::Icon::Error);
    EXPECT_EQ(window->Host().Scene(), before);
    EXPECT_EQ(window->Host().History()->GetUndoCount(), undo);
    EXPECT_TRUE(Scene().IsModified());
    EXPECT_EQ(window->Documents().RecentFiles(), (Recent{missing, "b", "c", ""}));
  }
  // The recent entry of a document that is gone stays where it was.
  prompter.asked.clear();
  prompter.Answer(KPrompter::Yes);  // save the changed scene first...
  prompter.CancelFile();            // ...but not after all
  window->Documents().ReopenExecute(0);
  EXPECT_EQ(window->Host().Scene(), before);

  // The history still undoes the old scene's steps.
  EXPECT_TRUE(window->Host().History()->Undo());
  EXPECT_TRUE(window->Host().History()->Undo());
  EXPECT_TRUE(Scene().Objects().Instances().empty());
}

// A document that takes a while to open (a small file whose boxes build
// 3.6 million faces) shows its progress; Cancel keeps the open scene and
// its history, with no error box, and the window active.
TEST_F(DocumentTest, ALongOpenShowsItsProgressAndCancelKeepsTheScene) {
  const std::string path = BoxesDocument(30);
  ASSERT_FALSE(path.empty());
  window->Host().Action(KCommand::CreateSphere)->Execute();
  KScene* before = window->Host().Scene();
  const std::size_t undo = window->Host().History()->GetUndoCount();
  prompter.asked.clear();
  bool opened = true;
  {
    // Cancelled once the dialog has taken the activation, as a modal
    // window takes it.
    ProgressCanceller cancel("Opening ", {}, [] {
      return qobject_cast<QProgressDialog*>(QApplication::activeWindow()) != nullptr;
    });
    opened = window->Documents().OpenScene(path);
    EXPECT_TRUE(cancel.Shown()) << "the opening showed no progress";
  }
  // The window has the activation back: without a window manager nothing
  // else gives it, and no key would reach the window.
  EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), kEventMs));
  EXPECT_FALSE(opened);
  EXPECT_TRUE(prompter.asked.empty()) << "no error box";
  EXPECT_EQ(window->Host().Scene(), before);
  EXPECT_EQ(window->Host().History()->GetUndoCount(), undo);
  EXPECT_EQ(Scene().Objects().Instances().size(), 1u);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// An opening cancelled at its last moment (the document read whole, the bar
// full) or before keeps the open scene, its undo and redo steps and the
// document it saves, every time; let run on, the dialog says that the last
// step cannot be cancelled, with Cancel disabled, on the screen before that
// step begins, and the document opens.
TEST_F(DocumentTest, AnOpeningCancelledAtItsLastMomentKeepsTheScene) {
  const std::string path = BoxesDocument(12);
  ASSERT_FALSE(path.empty());
  window->Host().Action(KCommand::CreateSphere)->Execute();
  window->Host().Action(KCommand::CreateBox)->Execute();
  ASSERT_TRUE(window->Host().History()->Undo());
  const std::string document = Home() + "/scene.omb";
  prompter.ChooseFile(document);
  Action(KCommand::SaveAs).Execute();
  const std::string saved = ReadBytes(document);
  ASSERT_FALSE(saved.empty());
  KScene* before = window->Host().Scene();
  const std::size_t undo = window->Host().History()->GetUndoCount();
  const std::size_t redo = window->Host().History()->GetRedoCount();
  ASSERT_EQ(redo, 1u);
  prompter.asked.clear();
  int round = 0;
  for (const int at : {500, 1000, 1000, 1000}) {
    SCOPED_TRACE(testing::Message() << "round " << ++round << ", Cancel at " << at);
    bool opened = true;
    {
      LateCanceller cancel(at);
      opened = window->Documents().OpenScene(path);
      EXPECT_TRUE(cancel.Clicked()) << "no Cancel was clicked while the dialog showed";
      EXPECT_EQ(cancel.ClickedAt() == 1000, at == 1000) << cancel.ClickedAt();
    }
    EXPECT_FALSE(opened);
    EXPECT_TRUE(prompter.asked.empty()) << "no error box";
    EXPECT_EQ(window->Host().Scene(), before);
    EXPECT_EQ(Scene().GetPath(), document);
    EXPECT_EQ(window->Host().History()->GetUndoCount(), undo);
    EXPECT_EQ(window->Host().History()->GetRedoCount(), redo);
    EXPECT_FALSE(Scene().IsModified());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Action(KCommand::Save).Execute();
    EXPECT_TRUE(ReadBytes(document) == saved) << "the saved document changed";
    if (HasFailure()) return;
  }

  // Let run on, what the screen shows as the last step begins, under a
  // window manager that grants the dialog's new size a moment after it is
  // asked; then the same again, where Esc, the close button and Cancel are
  // tried on it.
  {
    SlowWindowManager manager(std::chrono::milliseconds(100));
    if (!manager.Why().empty() && QGuiApplication::platformName() == "xcb")
      ADD_FAILURE() << "no window manager of the test's own: " << manager.Why();
    LastStepOnScreen screen;
    EXPECT_TRUE(window->Documents().OpenScene(path));
    const QString artifacts = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
    QDir().mkpath(artifacts);
    screen.Check("Showing the document: this last step cannot be cancelled.", artifacts,
                 "ui_progress_open_last_step");
  }
  LateCanceller watch(1001);
  EXPECT_TRUE(window->Documents().OpenScene(path));
  ASSERT_TRUE(watch.Last().shown) << "the dialog never disabled Cancel for its last step";
  EXPECT_TRUE(
      watch.Last().label.endsWith("\nShowing the document: this last step cannot be cancelled."))
      << watch.Last().label.toStdString();
  EXPECT_TRUE(watch.Last().stayed) << watch.Last().gone.toStdString() << " ended the last step";
  EXPECT_EQ(Scene().GetPath(), path);
  EXPECT_EQ(Scene().Objects().Instances().size(), 12u);
}

// Save does the same from the File menu (a click on its item) and from
// Ctrl+S: a scene without a file asks for its name, and a cancelled dialog
// writes nothing; a scene with a file is written there without a question.
TEST_F(DocumentTest, SaveFromTheMenuAndFromCtrlSAlike) {
  QMenu* file = window->menuBar()->actions()[0]->menu();
  QAction* save = nullptr;
  for (QAction* item : file->actions())
    if (item->text().startsWith("Save\t")) save = item;
  ASSERT_NE(save, nullptr);
  const auto clickInMenu = [&] {
    file->popup(window->mapToGlobal(QPoint(0, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file, kEventMs));
    const QPoint at = file->actionGeometry(save).center();
    QTest::mouseMove(file, at);
    QTest::mouseClick(file, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !file->isVisible(); }, kEventMs));
  };
  const auto pressCtrlS = [&] {
    window->Host().FocusActiveView();
    QTest::keyClick(window->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
  };
  const std::pair<const char*, std::function<void()>> ways[] = {{"menu", clickInMenu},
                                                                {"ctrl-s", pressCtrlS}};
  for (const auto& [way, run] : ways) {
    SCOPED_TRACE(way);
    Scene().ClearModified();
    Action(KCommand::New).Execute();
    window->Host().Action(KCommand::CreateBox)->Execute();
    EXPECT_TRUE(save->isEnabled());
    prompter.asked.clear();
    prompter.CancelFile();
    run();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked[0].request.save);
    EXPECT_EQ(prompter.asked[0].request.filter, "Ombrisk 3D files|*.omb");
    EXPECT_TRUE(Scene().GetPath().empty());
    EXPECT_TRUE(Scene().IsModified());

    const std::string path = Home() + "/" + way + ".omb";
    prompter.asked.clear();
    prompter.ChooseFile(Home() + "/" + way + ".scene");  // saved as .omb
    run();
    EXPECT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(Scene().GetPath(), path);
    EXPECT_FALSE(Scene().IsModified());
    EXPECT_EQ(window->windowTitle().toStdString(), "Ombrisk3D by Quarnell - " + path);
    EXPECT_EQ(window->Documents().RecentFiles()[0], path);
    const std::string one = ReadBytes(path);
    EXPECT_FALSE(one.empty());

    window->Host().Action(KCommand::CreateSphere)->Execute();
    prompter.asked.clear();
    run();
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_FALSE(Scene().IsModified());
    EXPECT_GT(ReadBytes(path).size(), one.size());
  }
}

TEST_F(DocumentTest, AFailedSaveKeepsTheOldDocumentAndTheScenesState) {
  std::filesystem::create_directories(Home() + "/locked");
  window->Host().Action(KCommand::CreateBox)->Execute();
  const std::string path = Home() + "/locked/doc.omb";
  prompter.ChooseFile(path);
  Action(KCommand::SaveAs).Execute();
  ASSERT_EQ(Scene().GetPath(), path);
  EXPECT_TRUE(Action(KCommand::Save).Enabled());
  const std::string old = ReadBytes(path);

  window->Host().Action(KCommand::CreateSphere)->Execute();
  // Neither the folder nor the file may be written (the file's mode is what
  // stops the superuser).
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(::chmod((Home() + "/locked").c_str(), 0555), 0);
  prompter.asked.clear();
  prompter.Answer(KPrompter::Ok);
  Action(KCommand::Save).Execute();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].message.text,
            "Error during file save...\nThe file cannot be written: the file is read-only; it is "
            "not replaced.\n" +
                path);
  EXPECT_EQ(prompter.asked[0].message.icon, KPrompter::Icon::Error);
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_TRUE(Scene().IsModified());
  EXPECT_EQ(Scene().GetPath(), path);

  // Closing: Yes, the save fails, the window stays.
  prompter.Answer(KPrompter::Yes);
  prompter.Answer(KPrompter::Ok);
  EXPECT_FALSE(window->close());
  EXPECT_EQ(ReadBytes(path), old);
  ::chmod((Home() + "/locked").c_str(), 0755);
  ::chmod(path.c_str(), 0644);
}

// Two programs on one document: a save over the file that another program
// wrote since this window opened or saved it asks first. No leaves the
// other's file as it is (and the scene unsaved, the window open); Yes
// replaces it; a save over the window's own last save asks nothing.
TEST_F(DocumentTest, ASaveOverADocumentChangedElsewhereAsksFirst) {
  const std::string path = Home() + "/shared.omb";
  const std::string question =
      "The document has been changed by another program since it was opened or saved here. "
      "Replace it with the current scene?\n" +
      path;
  window->Host().Action(KCommand::CreateBox)->Execute();
  prompter.ChooseFile(path);
  Action(KCommand::SaveAs).Execute();
  ASSERT_EQ(Scene().GetPath(), path);
  // The other program saves its own scene there.
  const auto otherSaves = [&] {
    KScene other(nullptr);
    other.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeSphere, "Sphere", "", nullptr,
                                                          nullptr);
    other.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeTorus, "Torus", "", nullptr,
                                                          nullptr);
    EXPECT_TRUE(other.SaveAs(path));
    return ReadBytes(path);
  };
  std::string theirs = otherSaves();
  window->Host().Action(KCommand::CreateBox)->Execute();

  struct Case {
    const char* how;
    std::vector<int> answers;
    std::function<bool()> save;
  };
  const Case cases[] = {
      {"Save",
       {KPrompter::No},
       [&] {
         Action(KCommand::Save).Execute();
         return true;
       }},
      // The question before the window closes: Yes, then No to replacing.
      {"Close", {KPrompter::Yes, KPrompter::No}, [&] { return !window->close(); }},

  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    prompter.asked.clear();
    for (const int answer : c.answers) prompter.Answer(answer);
    EXPECT_TRUE(c.save());
    ASSERT_EQ(prompter.asked.size(), c.answers.size());
    EXPECT_EQ(prompter.asked.back().message.text, question);
    EXPECT_EQ(prompter.asked.back().message.buttons, KPrompter::Yes | KPrompter::No);
    EXPECT_EQ(ReadBytes(path), theirs);
    EXPECT_TRUE(Scene().IsModified());
  }

  // Save As to its name typed without the extension: the same file, the
  // same question.
  prompter.asked.clear();
  prompter.ChooseFile(Home() + "/shared");
  prompter.Answer(KPrompter::No);
  Action(KCommand::SaveAs).Execute();
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_EQ(prompter.asked.back().message.text, question);
  EXPECT_EQ(ReadBytes(path), theirs);

  prompter.asked.clear();
  prompter.Answer(KPrompter::Yes);
  Action(KCommand::Save).Execute();
  ASSERT_EQ(prompter.asked.size(), 1u);
  const std::string ours = ReadBytes(path);
  EXPECT_NE(ours, theirs);
  EXPECT_FALSE(Scene().IsModified());
  window->Host().Action(KCommand::CreateSphere)->Execute();
  Action(KCommand::Save).Execute();
  EXPECT_EQ(prompter.asked.size(), 1u);
  EXPECT_NE(ReadBytes(path), ours);

  // A document opened here is stamped as it was read.
  theirs = otherSaves();
  ASSERT_TRUE(window->Documents().OpenScene(path));
  window->Host().Action(KCommand::CreateBox)->Execute();
  prompter.asked.clear();
  Action(KCommand::Save).Execute();
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_NE(ReadBytes(path), theirs);
}

TEST_F(DocumentTest, TheViewsCamerasTravelWithTheDocument) {
  window->Host().Action(KCommand::CreateBox)->Execute();
  const KRotate angles[4] = {{10, 20, 30}, {-5, 0, 90}, {0, 45, 0}, {1, 2, 3}};
  const KVector pans[4] = {{1, 2, 3}, {0, 0, -4}, {5, 0, 0}, {0, 7, 0}};
  const int modes[4] = {0, 2, 5, 7};
  for (int i = 0; i < 4; ++i) {
    window->ViewsPanel().Windows()[i]->SetViewState(modes[i], angles[i], pans[i], 1.5f + i);
  }
  window->ViewsPanel().Windows()[2]->setFocus();
  window->Host().Action(KCommand::FourViews)->Execute();  // four views -> one
  ASSERT_FALSE(window->ViewsPanel().FourViews());
  const std::string path = Home() + "/views.omb";
  prompter.ChooseFile(path);
  Action(KCommand::SaveAs).Execute();
  ASSERT_EQ(Scene().GetPath(), path);

  Action(KCommand::New).Execute();
  for (KGLWindow* view : window->ViewsPanel().Windows())
    view->SetViewState(0, KRotate(), KVector(), 1);
  ASSERT_EQ(window->Host().ActiveView(),
            window->ViewsPanel().Windows()[0]);  // New made it the active one
  window->Documents().OpenCommandLineFile(path);
  for (int i = 0; i < 4; ++i) {
    KRotate a;
    KVector pan;
    float zoom = 0;
    int mode = -1;
    window->ViewsPanel().Windows()[i]->GetViewState(a, pan, zoom, mode);
    EXPECT_EQ(mode, modes[i]) << i;
    EXPECT_FLOAT_EQ(zoom, 1.5f + i) << i;
    EXPECT_FLOAT_EQ(a.x, angles[i].x) << i;
    EXPECT_FLOAT_EQ(a.z, angles[i].z) << i;
    EXPECT_FLOAT_EQ(pan.y, pans[i].y) << i;
  }
  EXPECT_EQ(window->Host().ActiveView(), window->ViewsPanel().Windows()[2]);
  EXPECT_FALSE(window->ViewsPanel().FourViews());
  EXPECT_FALSE(FindControl<KDownImageButton>(*window, "btnFourViews")->Down());
  EXPECT_EQ(window->Documents().RecentFiles()[0], path);
}

// The recent list is written on close and read by the next window, also a
// document in a folder whose name is no UTF-8 (Latin-1, from an old disk),
// which then opens again from the list.
TEST_F(DocumentTest, TheRecentListOutlivesTheWindow) {
  const std::string path = SavedDocument("kept.omb");
  std::filesystem::create_directory(Home() + "/caf\xE9");
  const std::string latin1 = SavedDocument("caf\xE9/sc\xE8ne.omb");
  Action(KCommand::New).Execute();
  window->Documents().OpenCommandLineFile(path);
  window->Documents().OpenCommandLineFile(latin1);
  ASSERT_EQ(Scene().GetPath(), latin1);
  ASSERT_TRUE(window->close());
  window.reset();

  window = KProgram::CreateMainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Documents().RecentFiles(), (Recent{latin1, path, "", ""}));
  EXPECT_TRUE(window->Documents().ReopenItems()[1]->isVisible());
  EXPECT_FALSE(window->Documents().ReopenItems()[2]->isVisible());
  window->Documents().ReopenExecute(1);
  EXPECT_EQ(Scene().GetPath(), path);
  window->Documents().ReopenExecute(1);
  EXPECT_EQ(Scene().GetPath(), latin1);
  EXPECT_EQ(Scene().Objects().Instances().size(), 4u);
  EXPECT_TRUE(prompter.asked.empty()) << prompter.asked.front().message.text;
  // The home's own removal goes through names of text, which this one is not.
  std::filesystem::remove_all(Home() + "/caf\xE9");
}

TEST_F(DocumentTest, HelpHandsTheManualPageToTheDesktop) {
  UrlCatcher catcher;
  Action(KCommand::Help).Execute();
  ASSERT_EQ(catcher.opened.size(), 1u);
  EXPECT_TRUE(catcher.opened[0].isLocalFile());
  EXPECT_EQ(catcher.opened[0].toLocalFile(),
            QCoreApplication::applicationDirPath() + "/manual/index.html");
}

// Without an opener (xdg-utils not installed) F1 says so in a box that
// names the manual, instead of doing nothing visible.
TEST_F(DocumentTest, HelpWithoutAnOpenerSaysWhereTheManualIs) {
  const QByteArray path = qgetenv("PATH");
  const QDir empty(QString::fromStdString(Home()));
  ASSERT_TRUE(empty.mkpath("bin"));
  qputenv("PATH", (empty.path() + "/bin").toLocal8Bit());
  prompter.Answer(KPrompter::Ok);
  Action(KCommand::Help).Execute();
  qputenv("PATH", path);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].message.caption, "Information");
  const std::string manual =
      QCoreApplication::applicationDirPath().toStdString() + "/manual/index.html";
  EXPECT_NE(prompter.asked[0].message.text.find("xdg-utils"), std::string::npos);
  EXPECT_NE(prompter.asked[0].message.text.find("The manual is " + manual), std::string::npos)
      << prompter.asked[0].message.text;
}

TEST_F(DocumentTest, ActivatingTheWindowOrTheProgramClosesThePopups) {
  window->Host().Action(KCommand::CreateBox)->Execute();
  for (int way = 0; way < 2; ++way) {
    window->ObjectList().ShowRenamePopup();
    auto* popup = FindControl<KHintWindow>(*window, "wndRename");
    ASSERT_TRUE(popup->isVisible()) << way;
    // Opened, it has the keyboard; what comes after is the user's.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QGuiApplication::focusWindow() == popup->windowHandle(); }, kEventMs))
        << way;
    if (way == 0) {
      window->activateWindow();
      QEvent activation(QEvent::ActivationChange);
      QApplication::sendEvent(window.get(), &activation);
      if (!window->isActiveWindow()) GTEST_SKIP() << "the window cannot be made active here";
    } else {
      window->HideHintWindows(window.get());
    }
    EXPECT_FALSE(FindControl<KHintWindow>(*window, "wndRename")->isVisible()) << way;
    EXPECT_FALSE(window->ObjectList().RenameShortcutsSuspended()) << way;
  }
}

}  // namespace

#include "document_test.moc"
