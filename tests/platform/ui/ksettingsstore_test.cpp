// The main window's state through the settings file and back, with a real
// action list and a real file.

#include "platform/ksettingsstore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QWidget>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/kactionlist.h"
#include "platform/kshortcutsuspension.h"
#include "platform/kshortcuttext.h"
#include "support/glharness.h"

namespace {

namespace fs = std::filesystem;
using namespace KShortCut;

// Saves one set of window state and loads it into a second one that starts with other values in
// several places, so that the checks can tell what the file supplied from what the load left
// alone.
TEST(KSettingsStore, RoundTripsTheWindowStateAndSkipsTheMarkedAction) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // directory.
  const fs::path dir = fs::temp_directory_path() / ("ksettingsstore_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "Ombrisk3D.xml").string();

  KActionList actions;
  actions.Add("actionOpen", "Open", "File", Ctrl | 'O');
  // Tag 1 is the mark that makes Save leave an action out; its name must then not occur anywhere
  // in the written text.
  actions.Add("actionObjectListChange", "", "", Ctrl | 'L')->SetTag(1);
  actions.Add("actionSave", "Save", "File", Ctrl | 'S');
  std::array<std::string, 4> recent = {"/a.omb", "", "", ""};
  KOptions options;
  options.motionLength = 42;
  std::string publish = "/pub/", openSave = "/open/";
  const KSettingsStore::Window window{&actions, &recent, &options, &publish, &openSave};
  ASSERT_TRUE(KSettingsStore::Save(path, window));
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being parsed as the
  // declaration of a function.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("actionObjectListChange"), std::string::npos);

  KActionList fresh;
  fresh.Add("actionOpen", "Open", "File", Ctrl | 'O');
  fresh.Add("actionObjectListChange", "", "", Ctrl | 'L')->SetTag(1);
  // Starts on F12 so that the Ctrl+S found after the load can only have come from the file. The
  // next action, unknown to the file, must keep its Ctrl+N.
  fresh.Add("actionSave", "Save", "File", KVirtualKey::F12);
  fresh.Add("actionNew", "New", "File", Ctrl | 'N');
  std::array<std::string, 4> freshRecent;
  KOptions freshOptions;
  // Load has to leave this one field as it was, although it replaces motionLength in the same
  // struct with 42.
  freshOptions.snap = true;
  std::string freshPublish = "/docs/", freshOpenSave = "/docs/";
  ASSERT_TRUE(KSettingsStore::Load(
      path, {&fresh, &freshRecent, &freshOptions, &freshPublish, &freshOpenSave}));
  EXPECT_EQ(fresh.At(0)->ShortCut(), Ctrl | 'O');
  EXPECT_EQ(fresh.At(1)->ShortCut(), Ctrl | 'L') << "not in the file: kept";
  EXPECT_EQ(fresh.At(2)->ShortCut(), Ctrl | 'S');
  EXPECT_EQ(fresh.At(3)->ShortCut(), Ctrl | 'N');
  EXPECT_EQ(freshRecent, recent);
  EXPECT_EQ(freshOptions.motionLength, 42);
  EXPECT_TRUE(freshOptions.snap) << "the run's snap switch is not the file's";
  EXPECT_EQ(freshPublish, "/pub/");
  EXPECT_EQ(freshOpenSave, "/open/");

  EXPECT_FALSE(
      KSettingsStore::Load((dir / "missing.xml").string(),
                           {&fresh, &freshRecent, &freshOptions, &freshPublish, &freshOpenSave}));
  fs::remove_all(dir);
}

TEST(KSettingsStore, SavingWhileTheShortcutsAreSuspendedWritesTheActionsOwn) {
  OMBRISK_NEED_DISPLAY();
  const fs::path dir =
      fs::temp_directory_path() / ("ksettingsstore_suspended_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "Ombrisk3D.xml").string();

  // The main window's list, suspended as while the user types in a field.
  QWidget mainWindow;
  auto* actions = new KActionList(&mainWindow);
  KAction* snap = actions->Add("actionSnap", "Snap", "Timeline", 'S');
  KAction* save = actions->Add("actionSave", "Save", "File", Ctrl | 'S');
  // F1 + 4 is F5, since the function keys' codes are consecutive. A suspension leaves function
  // keys in place but takes the plain S and Ctrl+S away, so the list covers both kinds.
  KAction* test = actions->Add("actionTestMovie", "Test movie", "Publish", KVirtualKey::F1 + 4);
  KShortcutSuspension suspension;
  suspension.RegisterActionLists(&mainWindow);
  std::array<std::string, 4> recent;
  KOptions options;
  std::string publish, openSave;
  suspension.Suspend();
  // Makes sure the suspension has taken effect; otherwise the save below would prove nothing.
  ASSERT_EQ(snap->ShortCut(), None);
  // The last member lets Save ask the suspension for each action's own shortcut. Written from
  // ShortCut() as it stands, Snap would go into the file as None.
  ASSERT_TRUE(
      KSettingsStore::Save(path, {actions, &recent, &options, &publish, &openSave, &suspension}));
  suspension.Restore();
  EXPECT_EQ(snap->ShortCut(), 'S');
  EXPECT_EQ(save->ShortCut(), Ctrl | 'S');
  EXPECT_EQ(test->ShortCut(), KVirtualKey::F1 + 4);

  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(ShortCutToText('S')), std::string::npos) << text;
  EXPECT_NE(text.find(ShortCutToText(Ctrl | 'S')), std::string::npos) << text;
  KActionList fresh;
  // All three start at None, so each shortcut checked after the load must have been read from the
  // file.
  fresh.Add("actionSnap", "Snap", "Timeline", None);
  fresh.Add("actionSave", "Save", "File", None);
  fresh.Add("actionTestMovie", "Test movie", "Publish", None);
  ASSERT_TRUE(KSettingsStore::Load(path, {&fresh, &recent, &options, &publish, &openSave}));
  EXPECT_EQ(fresh.At(0)->ShortCut(), 'S');
  EXPECT_EQ(fresh.At(1)->ShortCut(), Ctrl | 'S');
  EXPECT_EQ(fresh.At(2)->ShortCut(), KVirtualKey::F1 + 4);
  fs::remove_all(dir);
}

// Two windows of the program share one settings file: the one that quits
// last keeps what the other added to the recent documents.
TEST(KSettingsStore, TwoWindowsKeepEachOthersRecentDocuments) {
  const fs::path dir =
      fs::temp_directory_path() / ("ksettingsstore_two_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "Ombrisk3D.xml").string();
  struct Window {
    KActionList actions;
    std::array<std::string, 4> recent, asRead;
    KOptions options;
    std::string publish, openSave;
    // The returned value holds only pointers into this struct, so each call may build a new one
    // while Save and Load still work on the same lists.
    KSettingsStore::Window Store() {
      KSettingsStore::Window store{&actions, &recent, &options, &publish, &openSave};
      store.recentAsRead = &asRead;
      return store;
    }
  };
  Window first, second;
  first.recent = {"/a.omb", "", "", ""};
  ASSERT_TRUE(KSettingsStore::Save(path, first.Store()));
  // Reading the file back gives the first window the same starting point as the second: both have
  // read a list holding only /a.omb.
  ASSERT_TRUE(KSettingsStore::Load(path, first.Store()));
  ASSERT_TRUE(KSettingsStore::Load(path, second.Store()));
  second.recent = {"/x.omb", "/a.omb", "", ""};
  ASSERT_TRUE(KSettingsStore::Save(path, second.Store()));
  first.recent = {"/y.omb", "/a.omb", "", ""};
  // The file now holds /x.omb and /a.omb, while this window read only /a.omb and added /y.omb. The
  // merge puts its own new entry first, then the other window's, and lists the shared /a.omb once.
  ASSERT_TRUE(KSettingsStore::Save(path, first.Store()));
  const std::array<std::string, 4> both = {"/y.omb", "/x.omb", "/a.omb", ""};
  EXPECT_EQ(first.recent, both) << "the window shows the merged list";
  Window next;
  ASSERT_TRUE(KSettingsStore::Load(path, next.Store()));
  EXPECT_EQ(next.recent, both);
  // Written again with nothing new: the file's list stays.
  ASSERT_TRUE(KSettingsStore::Save(path, second.Store()));
  // The second window never loaded /y.omb, so a save that simply overwrote the file with its list
  // would have lost that entry.
  ASSERT_TRUE(KSettingsStore::Load(path, next.Store()));
  EXPECT_EQ(next.recent, both);
  fs::remove_all(dir);
}

}  // namespace
