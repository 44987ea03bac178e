// Publish, Test movie and the ActionScript export from the main window:
// the save dialogs (answered by the script), the publish folder, the
// messages, and the preview with a fake player.
#include <linux/capability.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDialog>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <vector>

#include "../fakemovieplayer.h"
#include "mainwindowfixture.h"
#include "progresscanceller.h"
#include "publish/kpageplayer.h"
#include "publish/kscenepublishcommands.h"
#include "support/gridstl.h"
#include "ui/tfrmpreview.h"

namespace fs = std::filesystem;

namespace {

// While it lives, the superuser's power to write where the permissions do
// not let it is put aside on this thread (a run as root would otherwise
// write into a read-only folder); nothing for another user.
class WithoutWritingPast {
 public:
  WithoutWritingPast() {
    if (::geteuid() != 0) return;
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~WithoutWritingPast() {
    if (dropped_) ::syscall(SYS_capset, &header_, saved_);
  }
  WithoutWritingPast(const WithoutWritingPast&) = delete;
  WithoutWritingPast& operator=(const WithoutWritingPast&) = delete;

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false;
};

// While it lives, this thread and those it starts run on the first `count`
// processors it may use, as on a machine of that many: the publish's
// compression then takes the time it takes on such a machine, seconds for
// a large scene, whatever the machine that runs the test.
class OnProcessors {
 public:
  explicit OnProcessors(int count) {
    CPU_ZERO(&saved_);
    if (::sched_getaffinity(0, sizeof saved_, &saved_) != 0) return;
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &fewer);
        ++taken;
      }
    set_ = ::sched_setaffinity(0, sizeof fewer, &fewer) == 0;
  }
  ~OnProcessors() {
    if (set_) ::sched_setaffinity(0, sizeof saved_, &saved_);
  }
  OnProcessors(const OnProcessors&) = delete;
  OnProcessors& operator=(const OnProcessors&) = delete;

 private:
  cpu_set_t saved_;
  bool set_ = false;
};

class PublishTest : public MainWindowTest {
 protected:
  // A folder of its own under the test's home, ending with '/'.
  std::string Folder(const std::string& name) {
    const fs::path folder = fs::path(Home()) / name;
    fs::create_directories(folder);
    return folder.string() + "/";
  }

  // A scene of several kinds of object, so that the files carry data.
  void MakeScene() {
    for (KCommand create : {KCommand::CreateBox, KCommand::CreateSphere, KCommand::CreateTorus,
                            KCommand::CreatePointLight, KCommand::CreateFreeCamera}) {
      Action(create).Execute();
    }
  }

  KProjectionInfo Projection() {
    KProjectionInfo projection;
    window->Host().ActiveView()->GetProjectionInfo(projection);
    return projection;
  }

  // Every file under the folder, by its path in it, with its bytes.
  static std::map<std::string, std::string> Tree(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) {
        files[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path());
      }
    }
    return files;
  }

  // In one read: the movies of the large scenes are tens of megabytes.
  static std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  }
};

// The window adds nothing of its own to the files: Publish and the export
// write what the publish commands write for the same scene and view.
TEST_F(PublishTest, TheWindowWritesTheFilesOfThePublishCommands) {
  MakeScene();
  const std::string byWindow = Folder("window");
  prompter.ChooseFile(byWindow + "scene");
  Action(KCommand::Publish).Execute();
  const std::string byCommands = Folder("commands");
  KScenePublishCommands commands(Scene());
  EXPECT_TRUE(commands.Publish(byCommands + "scene", Projection(), KProgramData::PlayerFolder())
                  .movieWritten);
  const auto published = Tree(byWindow);
  // The movie, its page, createflash.js and the page's player.
  std::vector<std::string> player;
  KFileFailure why;
  ASSERT_TRUE(KPagePlayer::PageFiles(KProgramData::PlayerFolder(), player, why)) << why.Text();
  EXPECT_EQ(published.size(), 3u + player.size());
  for (const std::string& name : player) EXPECT_EQ(published.count("ruffle/" + name), 1u) << name;
  EXPECT_EQ(published, Tree(byCommands));

  const std::string exportedByWindow = Folder("window_as");
  prompter.ChooseFile(exportedByWindow + "Demo.as");
  Action(KCommand::PublishScript).Execute();
  const std::string exportedByCommands = Folder("commands_as");
  KAS3Identifiers identifiers;
  EXPECT_TRUE(commands.ExportActionScript(exportedByCommands + "Demo.as", Projection(), identifiers)
                  .accepted);
  const auto exported = Tree(exportedByWindow);
  EXPECT_GE(exported.size(), 4u);
  EXPECT_EQ(exported, Tree(exportedByCommands));
}

TEST_F(PublishTest, PublishWritesMovieAndPageUnderTheChosenNameAndMovesThePublishFolder) {
  struct Case {
    const char* typed;
    const char* movie;
    const char* page;
  };
  const Case cases[] = {{"scene", "scene.swf", "scene.html"},
                        {"scene.old", "scene.swf", "scene.html"},
                        {"a.b.swf", "a.b.swf", "a.b.html"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string before = window->Host().Folders().publish;
    const std::string folder = Folder(c.typed + std::string("_out"));
    prompter.ChooseFile(folder + c.typed);
    prompter.asked.clear();
    Action(KCommand::Publish).Execute();
    ASSERT_EQ(prompter.asked.size(), 1u);
    const KPrompter::FileRequest& request = prompter.asked[0].request;
    EXPECT_TRUE(request.save);
    EXPECT_TRUE(request.overwritePrompt);
    EXPECT_EQ(request.filter, "SWF files|*.swf");
    EXPECT_EQ(request.initialFolder, before);
    EXPECT_GT(fs::file_size(folder + c.movie), 0u);
    EXPECT_GT(fs::file_size(folder + c.page), 0u);
    EXPECT_TRUE(fs::exists(folder + "createflash.js"));
    EXPECT_EQ(window->Host().Folders().publish, folder);
  }
}

TEST_F(PublishTest, ACancelledPublishWritesNothingAndKeepsTheFolder) {
  const std::string before = window->Host().Folders().publish;
  prompter.CancelFile();
  Action(KCommand::Publish).Execute();
  EXPECT_EQ(window->Host().Folders().publish, before);
  EXPECT_FALSE(fs::exists(before + "createflash.js"));
  EXPECT_EQ(prompter.asked.size(), 1u);
}

// The movie, its page and the page's script go together: one that cannot
// be written (a folder stands at its name) is reported with the file and
// the reason, and none of the others is written.
TEST_F(PublishTest, AFileThatCannotBeWrittenIsReportedAndNoneOfTheOthersIsWritten) {
  for (const std::string blocked : {"scene.swf", "createflash.js"}) {
    SCOPED_TRACE(blocked);
    const std::string folder = Folder("failing_" + blocked);
    fs::create_directory(folder + blocked);
    prompter.asked.clear();
    prompter.ChooseFile(folder + "scene");
    prompter.Answer(KPrompter::Ok);
    Action(KCommand::Publish).Execute();
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[1].message.text,
              "Error during saving SWF file\nThe file cannot be written: it is not a regular file; "
              "it is not replaced.\n" +
                  folder + blocked);
    EXPECT_EQ(prompter.asked[1].message.caption, "Error");
    EXPECT_EQ(prompter.asked[1].owner, window.get());
    for (const std::string name : {"scene.swf", "scene.html", "createflash.js", "ruffle"})
      if (name != blocked) EXPECT_FALSE(fs::exists(folder + name)) << name;
    EXPECT_TRUE(fs::is_directory(folder + blocked));
    EXPECT_EQ(window->Host().Folders().publish, folder);
  }
}

// A Test movie that cannot write its files opens no preview and says why:
// a temporary folder that is gone, or a folder in the movie's or the
// script's place; none of its files is left.
TEST_F(PublishTest, ATestMovieThatCannotBeWrittenSaysWhyAndOpensNoPreview) {
  FakePlayerCalls calls;
  window->Publishing().Players() = FakePlayers(11 << 16, calls);
  struct Case {
    const char* name;
    const char* blocked;  // the file at whose name a folder stands; null: none
    const char* named;    // the file the box names
    std::string reason;
  };
  const std::string folderInTheWay = "it is not a regular file; it is not replaced";
  const Case cases[] = {{"gone", nullptr, "ombrisk3d.swf", std::strerror(ENOENT)},
                        {"taken", "ombrisk3d.swf", "ombrisk3d.swf", folderInTheWay},
                        {"script", "createflash.js", "createflash.js", folderInTheWay}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string temp = Home() + "/" + c.name + "/";
    if (c.blocked != nullptr) fs::create_directories(temp + c.blocked);
    window->Host().Folders().temp = temp;
    prompter.asked.clear();
    prompter.Answer(KPrompter::Ok);
    Action(KCommand::TestMovie).Execute();
    EXPECT_EQ(calls.created, 0);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(
        prompter.asked[0].message.text,
        "Cannot save SWF movie\nThe file cannot be written: " + c.reason + ".\n" + temp + c.named);
    EXPECT_EQ(prompter.asked[0].owner, window.get());
    EXPECT_EQ(fs::exists(temp), c.blocked != nullptr);
    for (const char* name : {"ombrisk3d.swf", "ombrisk3d.html", "empty.html", "createflash.js"})
      if (c.blocked == nullptr || std::string(name) != c.blocked)
        EXPECT_FALSE(fs::exists(temp + name)) << name;
  }
}

TEST_F(PublishTest, TheShortcutsOpenTheirSaveDialogs) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* filter;
  };
  const Case cases[] = {{Qt::Key_F12, Qt::NoModifier, "SWF files|*.swf"},
                        {Qt::Key_F12, Qt::ShiftModifier, "Action script files|*.as"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    prompter.asked.clear();
    prompter.CancelFile();
    QTest::keyClick(window->windowHandle(), c.key, c.modifiers);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].request.filter, c.filter);
  }
}

TEST_F(PublishTest, TestMovieShowsTheStageAndRemovesItsFilesAfterwards) {
  FakePlayerCalls calls;
  window->Publishing().Players() = FakePlayers(11 << 16, calls);
  const std::string publishFolder = window->Host().Folders().publish;
  const fs::path temp = window->Host().Folders().temp;
  bool sawFiles = false;
  QSize client;
  bool modal = false;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::function<void()> whenShown = [&] {
      auto* preview = window->findChild<TfrmPreview*>();
      if (preview == nullptr || !preview->isVisible()) {
        QTimer::singleShot(10, window.get(), whenShown);
        return;
      }
      modal = preview->isModal();
      client = preview->size();
      sawFiles = fs::exists(temp / "ombrisk3d.swf") && fs::exists(temp / "ombrisk3d.html") &&
                 fs::exists(temp / "empty.html") && fs::exists(temp / "createflash.js");
      preview->reject();
    };
    QTimer::singleShot(0, window.get(), whenShown);
    QTest::keyClick(window->windowHandle(), Qt::Key_F5);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(sawFiles);
    EXPECT_EQ(client, QSize(640, 300));
    ASSERT_EQ(calls.loads.size(), static_cast<std::size_t>(round + 1));
    EXPECT_EQ(fs::path(calls.loads.back().second), temp / "ombrisk3d.swf");
    EXPECT_EQ(calls.destroyed, round + 1);
    EXPECT_FALSE(fs::exists(temp / "ombrisk3d.swf"));
    EXPECT_FALSE(fs::exists(temp / "ombrisk3d.html"));
    EXPECT_FALSE(fs::exists(temp / "empty.html"));
    EXPECT_FALSE(fs::exists(temp / "createflash.js"));
  }
  // One dialog for the run; the publish folder is Publish's own.
  EXPECT_EQ(window->findChildren<TfrmPreview*>().size(), 1);
  EXPECT_EQ(window->Host().Folders().publish, publishFolder);
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(PublishTest, APreviewThatFailsIsToldAndLeavesTheFiles) {
  window->Publishing().Players() = [](QWidget*) -> std::unique_ptr<KMoviePlayer> {
    throw std::runtime_error("no player today");
  };
  prompter.Answer(KPrompter::Ok);
  Action(KCommand::TestMovie).Execute();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].message.text, "Movie preview exception");
  EXPECT_FALSE(window->Publishing().Preview()->isVisible());
  EXPECT_TRUE(fs::exists(fs::path(window->Host().Folders().temp) / "ombrisk3d.swf"));
  EXPECT_TRUE(fs::exists(fs::path(window->Host().Folders().temp) / "ombrisk3d.html"));
}

TEST_F(PublishTest, TheExportLaysOutTheProjectAndTheNextPublishStartsThere) {
  const std::string folder = Folder("api");
  prompter.ChooseFile(folder + "Demo.as");
  Action(KCommand::PublishScript).Execute();
  EXPECT_TRUE(fs::exists(folder + "src/com/quarnell/ombrisk3d/Demo.as"));
  EXPECT_TRUE(fs::exists(folder + "src/Ombrisk.as"));
  EXPECT_TRUE(fs::exists(folder + "src/com/quarnell/ombrisk3d/Ombrisk3D.swc"));
  EXPECT_GT(fs::file_size(folder + "lib/Demo.dat"), 0u);
  EXPECT_FALSE(fs::exists(folder + "Demo.as"));
  EXPECT_EQ(window->Host().Folders().publish, folder);

  prompter.CancelFile();
  Action(KCommand::Publish).Execute();
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_EQ(prompter.asked[1].request.initialFolder, folder);
}

// A file of the project that cannot be written (a folder stands at its
// name) is named in a box with its reason; the others are written.
TEST_F(PublishTest, AnExportFileThatCannotBeWrittenIsNamedWithItsReason) {
  const std::string folder = Folder("api_blocked");
  fs::create_directories(folder + "src/Ombrisk.as");
  prompter.ChooseFile(folder + "Demo.as");
  prompter.Answer(KPrompter::Ok);
  Action(KCommand::PublishScript).Execute();
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_EQ(prompter.asked[1].message.text,
            "Error during saving action script API file\nThe file cannot be written: it is not a "
            "regular file; it is not replaced.\n" +
                folder + "src/Ombrisk.as");
  EXPECT_EQ(prompter.asked[1].owner, window.get());
  EXPECT_TRUE(fs::exists(folder + "src/com/quarnell/ombrisk3d/Demo.as"));
  EXPECT_GT(fs::file_size(folder + "lib/Demo.dat"), 0u);
}

// A publish into a folder it cannot write says which folder and the
// system's reason, the first failure's: a typed folder that is not there,
// a read-only folder (the player's folder cannot be made in it), a file
// where the folder should be. Nothing is written.
TEST_F(PublishTest, AFolderThatCannotBePublishedIntoIsNamedWithTheSystemsReason) {
  const std::string readOnly = Folder("readonly");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);
  const std::string plain = Folder("plain") + "file";
  { std::ofstream(plain) << "x"; }
  struct Case {
    const char* name;
    std::string chosen;  // the name typed in the dialog
    std::string named;   // the path the box names
    std::string reason;  // the whole second line
  };
  const std::string into = "The folder cannot be written into: ";
  const Case cases[] = {
      {"missing", Home() + "/no/such/folder/scene", Home() + "/no/such/folder",
       into + std::strerror(ENOENT) + "."},
      {"read-only", readOnly + "scene", readOnly + "ruffle",
       "The folder cannot be made: " + std::string(std::strerror(EACCES)) + "."},
      {"a file", plain + "/scene", plain, into + std::strerror(ENOTDIR) + "."},
  };
  WithoutWritingPast asUser;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompter.asked.clear();
    prompter.ChooseFile(c.chosen);
    prompter.Answer(KPrompter::Ok);
    Action(KCommand::Publish).Execute();
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[1].message.text,
              "Error during saving SWF file\n" + c.reason + "\n" + c.named);
  }
  EXPECT_TRUE(fs::is_empty(readOnly));
  ::chmod(readOnly.c_str(), 0755);
}

// While it lives, keeps every value the bar of the window's progress
// dialog shows, from the moment the dialog is shown.
class BarValues : public QObject {
 public:
  BarValues() { QApplication::instance()->installEventFilter(this); }
  ~BarValues() override { QApplication::instance()->removeEventFilter(this); }
  std::vector<int> values;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QProgressDialog*>(watched);
    if (dialog == nullptr || event->type() != QEvent::Show || dialog == dialog_) return false;
    dialog_ = dialog;
    if (auto* bar = dialog->findChild<QProgressBar*>()) {
      values.push_back(bar->value());
      connect(bar, &QProgressBar::valueChanged, this, [this](int value) {
        if (values.empty() || values.back() != value) values.push_back(value);
      });
    }
    return false;
  }

 private:
  QPointer<QProgressDialog> dialog_;
};

// A publish of a scene of some millions of faces into a folder with an
// earlier publish shows its progress before a quarter of its work is done
// and moves it on steadily through the making of the movie; cancelled at
// points all through the making and the writing and at its last moment
// (every file written whole beside its target, the bar full), it leaves
// the folder as the publish before left it, every time, with no box; let
// run on, the dialog says that its last step cannot be cancelled, with
// Cancel disabled, and the files are replaced. The first publish, into an
// empty folder, says that it writes them.
TEST_F(PublishTest, APublishCancelledAtAnyPointLeavesTheFolderAsItWas) {
  const std::string model = Home() + "/terrain.stl";
  WriteGridStl(model, 1300, 1300);
  prompter.ChooseFile(model);
  AnswerOptionsDialog(window->Objects().ImportDialog(), true);
  Action(KCommand::ImportGeometry).Execute();
  ASSERT_EQ(Scene().Objects().Instances().size(), 1u);
  const std::string folder = Folder("out");
  // A machine of two processors: the publish takes seconds.
  const OnProcessors two(2);
  // A publish let run on: its last step says what it does, with Cancel
  // disabled, and cannot be stopped.
  const auto runOn = [&](const char* lastStep) {
    prompter.ChooseFile(folder + "scene");
    LateCanceller watch(1001);
    Action(KCommand::Publish).Execute();
    ASSERT_TRUE(watch.Last().shown) << "the dialog never disabled Cancel for its last step";
    EXPECT_TRUE(watch.Last().label.endsWith(QString("\n") + lastStep))
        << watch.Last().label.toStdString();
    EXPECT_TRUE(watch.Last().stayed) << watch.Last().gone.toStdString() << " ended the last step";
  };
  runOn("Writing the files: this last step cannot be cancelled.");
  const auto earliest = Tree(folder);
  ASSERT_TRUE(earliest.count("scene.swf")) << "the first publish wrote no movie";
  // Over an earlier publish, as a user publishes again.
  prompter.ChooseFile(folder + "scene");
  {
    BarValues bar;
    Action(KCommand::Publish).Execute();
    ASSERT_FALSE(bar.values.empty()) << "no progress showed";
    std::string shown;
    for (const int value : bar.values) shown += " " + std::to_string(value);
    SCOPED_TRACE("the bar showed" + shown);
    EXPECT_LT(bar.values.front(), 250) << "the progress showed late";
    EXPECT_GE(bar.values.size(), 20u) << "the progress moved in few steps";
    EXPECT_TRUE(std::is_sorted(bar.values.begin(), bar.values.end()));
    int longest = 0;
    for (std::size_t i = 1; i < bar.values.size(); ++i)
      longest = std::max(longest, bar.values[i] - bar.values[i - 1]);
    EXPECT_LT(longest, 150) << "the progress jumped";
  }
  const auto published = Tree(folder);
  ASSERT_EQ(published.size(), earliest.size());
  // A change that a publish which went through would show.
  Action(KCommand::CreateBox).Execute();
  int round = 0;
  for (const int at : {30, 300, 600, 900, 1000, 1000, 1000}) {
    SCOPED_TRACE(testing::Message() << "round " << ++round << ", Cancel at " << at);
    prompter.ChooseFile(folder + "scene");
    const std::size_t asked = prompter.asked.size() + 1;  // the file
    {
      LateCanceller cancel(at);
      Action(KCommand::Publish).Execute();
      EXPECT_TRUE(cancel.Clicked()) << "no Cancel was clicked while the dialog showed";
      EXPECT_EQ(cancel.ClickedAt() == 1000, at == 1000) << cancel.ClickedAt();
    }
    EXPECT_TRUE(Tree(folder) == published) << "the folder changed";
    EXPECT_EQ(prompter.asked.size(), asked) << "no error box";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    if (HasFailure()) return;
  }

  runOn("Replacing the files: this last step cannot be cancelled.");
  if (HasFatalFailure()) return;
  const auto republished = Tree(folder);
  EXPECT_EQ(republished.size(), published.size());
  EXPECT_NE(republished.at("scene.swf"), published.at("scene.swf"));

  // Test movie of the same scene: the same progress with Cancel, which
  // stops it with no preview, no box and nothing left in the temporary
  // folder; let run on, the progress has gone when the preview shows.
  FakePlayerCalls calls;
  window->Publishing().Players() = FakePlayers(11 << 16, calls);
  const fs::path temp = window->Host().Folders().temp;
  const std::size_t asked = prompter.asked.size();
  for (const int at : {100, 1000}) {
    SCOPED_TRACE(testing::Message() << "Test movie, Cancel at " << at);
    LateCanceller cancel(at);
    Action(KCommand::TestMovie).Execute();
    EXPECT_TRUE(cancel.Clicked()) << "no Cancel was clicked while the dialog showed";
    EXPECT_TRUE(calls.loads.empty()) << "the preview opened";
    for (const char* name : {"ombrisk3d.swf", "ombrisk3d.html", "empty.html", "createflash.js"})
      EXPECT_FALSE(fs::exists(temp / name)) << name;
    EXPECT_EQ(prompter.asked.size(), asked) << "no error box";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  bool progressGone = false;
  std::function<void()> whenShown = [&] {
    auto* preview = window->findChild<TfrmPreview*>();
    if (preview == nullptr || !preview->isVisible()) {
      QTimer::singleShot(10, window.get(), whenShown);
      return;
    }
    progressGone = true;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QProgressDialog*>(widget) != nullptr && widget->isVisible())
        progressGone = false;
    preview->reject();
  };
  QTimer::singleShot(0, window.get(), whenShown);
  {
    BarValues bar;
    LateCanceller watch(1001);
    Action(KCommand::TestMovie).Execute();
    EXPECT_FALSE(bar.values.empty()) << "Test movie showed no progress";
    EXPECT_EQ(watch.Last().label,
              "Testing the movie...\nWriting the test movie: this last step cannot be cancelled.");
  }
  EXPECT_EQ(calls.loads.size(), 1u);
  EXPECT_TRUE(progressGone) << "the progress stayed over the preview";
  EXPECT_EQ(prompter.asked.size(), asked);
}

}  // namespace
