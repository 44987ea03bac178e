// The settings file with the platform's real shortcut text codec and real
// files on disk.
#include "core/ksettingsfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>

#include "core/klog.h"
#include "platform/kshortcuttext.h"
#include "support/processortime.h"

namespace {

namespace fs = std::filesystem;

// A shortcut is one 16-bit value: the modifier bits combined with the key's code, here the capital
// letter.
constexpr std::uint16_t CtrlO = KShortCut::Ctrl | 'O';
constexpr std::uint16_t CtrlS = KShortCut::Ctrl | 'S';
constexpr std::uint16_t ShiftCtrlS = KShortCut::Shift | KShortCut::Ctrl | 'S';

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so a comparison with expected text fails instead of stopping the test.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The stream closes on return, so the bytes are written out before a
// following Load opens the file.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Gives each test a folder of its own with the settings file's path and a log folder in it, so
// that tests can damage files, take away permissions and read the log without touching real
// settings.
class KSettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test programs that run at the same time apart. What
    // an earlier run with the same id left behind is removed first.
    dir_ = fs::temp_directory_path() /
           ("ksettingsfile_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "log");
    SetLogFolder((dir_ / "log").string());
    path_ = (dir_ / "Ombrisk3D.xml").string();
  }
  void TearDown() override {
    SetLogFolder("");
    // A test that ends early can leave the folder without write permission, and then its entries
    // could not be deleted.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  // The actions as the main window declares them, the objects-list change
  // one marked with tag 1.
  static KSettings Fresh() {
    // Load works on settings that already hold values, and what a file leaves out keeps them. The
    // shortcuts and paths set here are therefore what Untouched and the damaged cases look for
    // afterwards.
    KSettings settings;
    settings.actions = {{"actionOpen", CtrlO, 0},
                        {"actionSave", CtrlS, 0},
                        {"actionObjectListChange", KShortCut::Ctrl | 'L', 1},
                        {"actionHelp", 0, 0}};
    settings.publishDirectory = "/u/Documents/Quarnell/Ombrisk/";
    settings.openSaveDirectory = "/u/Documents/Quarnell/Ombrisk/";
    return settings;
  }

  // Joins the log files in the order the directory lists them, which is not fixed, so the result
  // serves for searching and not for comparing as a whole.
  std::string LogText() {
    std::string all;
    for (const auto& entry : fs::directory_iterator(dir_ / "log")) all += ReadFile(entry.path());
    return all;
  }

  fs::path dir_;
  std::string path_;
  const KSettingsFile file_{TextToShortCut, ShortCutToText};
};

// Settings that differ from Fresh and try the writer: a path with a non-ASCII letter, an ampersand
// and angle brackets, a snap step with more decimals than are written, a switch that is not
// stored, and empty places in the recent list. The two switches not set here show their defaults
// in Golden.
KSettings Changed() {
  KSettings settings;
  settings.actions = {{"actionOpen", CtrlO, 0},
                      {"actionSave", ShiftCtrlS, 0},
                      {"actionObjectListChange", KShortCut::Ctrl | 'L', 1},
                      {"actionHelp", 0, 0}};
  settings.recent = {"/u/caf\xC3\xA9 & <b>.omb", "/u/b.omb", "", ""};
  settings.options.showFrameDots = false;
  settings.options.motionLength = 250;
  settings.options.rotateSnap = 7.5f;
  settings.options.moveSnap = 0.12345f;
  settings.options.scaleSnap = 2.0f;
  settings.options.useBackgroundSceneColor = true;
  settings.options.exportHiddenObjects = true;
  settings.options.createObjectOptions = 2;
  settings.options.defaultSceneBackgroundColor = 0x336699;
  settings.options.snap = true;
  settings.publishDirectory = "/pub/";
  settings.openSaveDirectory = "/open/";
  return settings;
}

// What Save must write for Changed, byte for byte. The colour 0x336699 appears in decimal as
// 3368601, 0.12345 is cut to 0.123, an action without a shortcut keeps an empty Value, and empty
// recent places are written too. The action with tag 1 has no line.
const char* const Golden =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Ombrisk3D>\n"
    "    <Shortcuts>\n"
    "        <Shortcut Name=\"actionOpen\" Value=\"Ctrl+O\"/>\n"
    "        <Shortcut Name=\"actionSave\" Value=\"Shift+Ctrl+S\"/>\n"
    "        <Shortcut Name=\"actionHelp\" Value=\"\"/>\n"
    "    </Shortcuts>\n"
    "    <Reopen Name=\"Reopen0\" Value=\"/u/caf\xC3\xA9 &amp; &lt;b&gt;.omb\"/>\n"
    "    <Reopen Name=\"Reopen1\" Value=\"/u/b.omb\"/>\n"
    "    <Reopen Name=\"Reopen2\" Value=\"\"/>\n"
    "    <Reopen Name=\"Reopen3\" Value=\"\"/>\n"
    "    <Options ShowFrameDots=\"false\" ShowKeyFrameLabels=\"true\" MotionLength=\"250\" "
    "RotateSnap=\"7.500\" MoveSnap=\"0.123\" ScaleSnap=\"2.000\" ShowRenderingRegion=\"true\" "
    "UseBackgroundSceneColor=\"true\" CreateObjectOptions=\"2\" "
    "DefaultSceneBackgroundColor=\"3368601\" PublishDirectory=\"/pub/\" "
    "OpenSaveDirectory=\"/open/\" ExportHiddenObjects=\"true\"/>\n"
    "</Ombrisk3D>\n";

// The golden file, written in the C locale and again under a locale whose
// decimal separator is a comma (where one is installed), then read back.
TEST_F(KSettingsFileTest, WritesTheGoldenFileInEveryLocaleAndReadsItBack) {
  ASSERT_TRUE(file_.Save(path_, Changed()));
  EXPECT_EQ(ReadFile(path_), Golden);

  // Copied into a string because a later setlocale call may overwrite the text the returned
  // pointer refers to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  const char* comma = nullptr;
  // Tries the names in turn. A successful setlocale also switches the whole process, so after a
  // hit the comma locale is already in force.
  auto find = [&comma] {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR"}) {
      if (std::setlocale(LC_ALL, name) != nullptr) {
        comma = name;
        return;
      }
    }
  };
  find();
  if (comma == nullptr) {
    // Not installed: compile one into a folder of the test's own, where the
    // system has the locale sources.
    const fs::path locales = dir_ / "locales";
    fs::create_directories(locales);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (locales / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) {
      ::setenv("LOCPATH", locales.c_str(), 1);
      // The folder compiled above bears the first name in the list. LOCPATH matters while
      // setlocale looks for it; the locale, once loaded, stays in force after the variable is
      // removed.
      find();
      ::unsetenv("LOCPATH");
    }
  }
  if (comma != nullptr) {
    EXPECT_EQ(std::string(std::localeconv()->decimal_point), ",");
    // Without this the comparison below could pass on the file written by the first Save.
    fs::remove(path_);
    // Both results are kept and the locale is put back before they are asserted: a failed ASSERT
    // returns at once and would leave the comma locale set for the tests that follow.
    const bool saved = file_.Save(path_, Changed());
    KSettings back = Fresh();
    const bool loaded = file_.Load(path_, back);
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_TRUE(saved);
    EXPECT_EQ(ReadFile(path_), Golden) << comma;
    ASSERT_TRUE(loaded);
    EXPECT_FLOAT_EQ(back.options.rotateSnap, 7.5f);
    EXPECT_FLOAT_EQ(back.options.moveSnap, 0.123f);
  }

  // Runs with or without a comma locale, now under the locale the test started with, so the file
  // is also read back where the comma locale could not be had.
  KSettings back = Fresh();
  ASSERT_TRUE(file_.Load(path_, back));
  EXPECT_EQ(back.actions[1].shortCut, ShiftCtrlS);
  // The file has no line for this action, so the shortcut from Fresh is still there.
  EXPECT_EQ(back.actions[2].shortCut, KShortCut::Ctrl | 'L');
  EXPECT_EQ(back.recent[0], "/u/caf\xC3\xA9 & <b>.omb");
  EXPECT_EQ(back.recent[1], "/u/b.omb");
  EXPECT_EQ(back.options.motionLength, 250);
  EXPECT_FLOAT_EQ(back.options.moveSnap, 0.123f) << "written with three decimals";
  EXPECT_FALSE(back.options.snap) << "the snap switch is not stored";
  EXPECT_EQ(back.options.defaultSceneBackgroundColor, 0x336699);
  EXPECT_EQ(back.publishDirectory, "/pub/");
  // Read back and written again: the same bytes.
  back.options.snap = true;
  // moveSnap is now 0.123 and no longer 0.12345, but both print as 0.123. The snap switch set
  // above must not show in the text either.
  EXPECT_EQ(file_.Text(back), Golden);
  // Comes last so that the checks above have run; the test then shows as skipped, not as passed in
  // a locale it did not try.
  if (comma == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
}

// One file text and what loading it must do. The check is a plain function pointer, which takes
// both Untouched and the lambdas below, since they capture nothing.
struct DamagedCase {
  const char* name;
  const char* text;  // null: no file
  // Load's result. It tells whether the text was readable as XML: it is true for a different root
  // element and for a reading that stopped at a bad value.
  bool loaded;
  void (*check)(const KSettings& s);
};

// Checks a sample of the values from Fresh and the default options. Files that are refused must
// pass it, as must the one with a root element of another name, so a partly applied file would
// show here.
void Untouched(const KSettings& s) {
  const KSettings fresh = [] {
    KSettings f;
    f.options = KOptions();
    return f;
  }();
  EXPECT_EQ(s.actions[0].shortCut, CtrlO);
  EXPECT_EQ(s.actions[1].shortCut, CtrlS);
  EXPECT_EQ(s.recent, fresh.recent);
  EXPECT_TRUE(s.options.showFrameDots);
  EXPECT_EQ(s.options.motionLength, 100);
  EXPECT_FLOAT_EQ(s.options.rotateSnap, 5.0f);
  EXPECT_EQ(s.publishDirectory, "/u/Documents/Quarnell/Ombrisk/");
}

// Elements apply in the order they stand in the file. A bad value ends the reading there: what
// came before it stays, and what follows keeps the value from Fresh. Unknown names are passed over
// instead, and snap steps are mended without stopping.
const DamagedCase DamagedCases[] = {
    {"missing", nullptr, false, Untouched},
    {"malformed", "<Ombrisk3D><Options MotionLength=\"7\"></Ombrisk3D>", false, Untouched},
    {"wrong root", "<ombrisk3d><Options MotionLength=\"7\"/></ombrisk3d>", true, Untouched},
    {"not xml at all", "\x01\x02\xFF garbage", false, Untouched},
    {"only MotionLength", "<Ombrisk3D><Options MotionLength=\" 7\"/></Ombrisk3D>", true,
     [](const KSettings& s) {
       // The blank before the 7 is accepted, and the attributes the element lacks leave their
       // options at the defaults.
       EXPECT_EQ(s.options.motionLength, 7);
       KSettings expected;
       expected.options.motionLength = 7;
       EXPECT_EQ(s.options.showFrameDots, expected.options.showFrameDots);
       EXPECT_FLOAT_EQ(s.options.moveSnap, expected.options.moveSnap);
       EXPECT_EQ(s.actions[1].shortCut, CtrlS);
       EXPECT_EQ(s.publishDirectory, "/u/Documents/Quarnell/Ombrisk/");
     }},
    {"bad MotionLength after good values",
     "<Ombrisk3D><Reopen Name=\"Reopen3\" Value=\"/d.omb\"/>"
     "<Options ShowFrameDots=\"FALSE\" ShowKeyFrameLabels=\"0\" MotionLength=\"1.5\" "
     "RotateSnap=\"9\" ExportHiddenObjects=\"true\" PublishDirectory=\"/x/\"/>"
     "<Reopen Name=\"Reopen0\" Value=\"/a.omb\"/>"
     "<Shortcuts><Shortcut Name=\"actionSave\" Value=\"F2\"/></Shortcuts></Ombrisk3D>",
     true,
     [](const KSettings& s) {
       // FALSE and 0 both read as false, so a boolean may be in capitals or a digit.
       EXPECT_FALSE(s.options.showFrameDots);
       EXPECT_FALSE(s.options.showKeyFrameLabels);
       // 1.5 is no whole number, so the reading stops here with the default of 100. RotateSnap,
       // ExportHiddenObjects and PublishDirectory in the same element are not applied.
       EXPECT_EQ(s.options.motionLength, 100);
       EXPECT_FLOAT_EQ(s.options.rotateSnap, 5.0f);
       EXPECT_FALSE(s.options.exportHiddenObjects);
       EXPECT_EQ(s.publishDirectory, "/u/Documents/Quarnell/Ombrisk/");
       EXPECT_EQ(s.recent[3], "/d.omb") << "read before the bad value";
       // Reopen0 and the Shortcuts element stand after the bad value and are not reached.
       EXPECT_EQ(s.recent[0], "");
       EXPECT_EQ(s.actions[1].shortCut, CtrlS);
     }},
    {"a bad boolean stops too",
     "<Ombrisk3D><Options MotionLength=\"3\" ShowRenderingRegion=\"yes\" "
     "CreateObjectOptions=\"1\"/></Ombrisk3D>",
     true,
     [](const KSettings& s) {
       EXPECT_EQ(s.options.motionLength, 3);
       EXPECT_TRUE(s.options.showRenderingRegion);
       EXPECT_EQ(s.options.createObjectOptions, 0);
     }},
    {"unknown and reordered shortcut names",
     "<Ombrisk3D><Shortcuts><Shortcut Name=\"actionNope\" Value=\"Ctrl+Q\"/>"
     "<!-- a comment --><Other Name=\"actionOpen\" Value=\"F3\"/>"
     "<Shortcut Name=\"actionsave\" Value=\"F4\"/>"
     "<Shortcut Name=\"actionSave\" Value=\"ctrl+SHIFT+s\"/>"
     "<Shortcut Name=\"actionHelp\" Value=\"^F1\"/>"
     "<Shortcut Name=\"actionObjectListChange\" Value=\"NoSuchKey\"/>"
     "</Shortcuts></Ombrisk3D>",
     true,
     [](const KSettings& s) {
       // The element that names actionOpen is called Other, so its F3 is ignored, and the unknown
       // actionNope does not stop the reading.
       EXPECT_EQ(s.actions[0].shortCut, CtrlO);
       // actionsave does not match because action names are compared with their case, so F4 is not
       // taken. Key names and modifiers are not: ctrl+SHIFT+s reads the same as Shift+Ctrl+S.
       EXPECT_EQ(s.actions[1].shortCut, ShiftCtrlS);
       // A caret before the key stands for Ctrl.
       EXPECT_EQ(s.actions[3].shortCut, KShortCut::Ctrl | KVirtualKey::F1);
       // The text NoSuchKey gives 0, so an unreadable shortcut clears the action's old one; it
       // does not keep Ctrl+L and does not end the reading.
       EXPECT_EQ(s.actions[2].shortCut, 0) << "matched by name alone, whatever its tag";
     }},
    {"a shortcut without its value stops",
     "<Ombrisk3D><Shortcuts><Shortcut Name=\"actionSave\" Value=\"F2\"/>"
     "<Shortcut Name=\"actionOpen\"/><Shortcut Name=\"actionHelp\" Value=\"F1\"/></Shortcuts>"
     "<Options MotionLength=\"9\"/></Ombrisk3D>",
     true,
     [](const KSettings& s) {
       // F2, as the code after F1. This entry comes before the one that lacks its value and is
       // kept.
       EXPECT_EQ(s.actions[1].shortCut, KVirtualKey::F1 + 1);
       EXPECT_EQ(s.actions[0].shortCut, CtrlO);
       EXPECT_EQ(s.actions[3].shortCut, 0);
       // The stop ends the whole reading, not just the Shortcuts element: the Options element
       // after it is not applied.
       EXPECT_EQ(s.options.motionLength, 100);
     }},
    {"bad Reopen names",
     "<Ombrisk3D><Reopen Name=\"reopen1\" Value=\"/x.omb\"/>"
     "<Reopen Name=\"Reopen9\" Value=\"/y.omb\"/><Reopen Name=\"Reopen2\" Value=\"/z.omb\"/>"
     "<Reopen Value=\"/w.omb\"/><Reopen Name=\"Reopen1\" Value=\"/v.omb\"/></Ombrisk3D>",
     true,
     [](const KSettings& s) {
       // reopen1 in small letters and Reopen9, beyond the four places, are passed over without a
       // stop, so Reopen2 after them is still read.
       EXPECT_EQ(s.recent[0], "");
       EXPECT_EQ(s.recent[1], "") << "a Reopen without its name ends the reading";
       EXPECT_EQ(s.recent[2], "/z.omb");
     }},
    {"snap steps mended",
     "<Ombrisk3D><Options RotateSnap=\"abc\" MoveSnap=\"0.0001\" ScaleSnap=\"1e9\"/>"
     "<Options RotateSnap=\" 2.5xyz\"/></Ombrisk3D>",
     true,
     [](const KSettings& s) {
       // The first element's abc did not stop the reading, so the second is reached. Its number is
       // taken up to the first character that does not belong to it: 2.5xyz gives 2.5.
       EXPECT_FLOAT_EQ(s.options.rotateSnap, 2.5f);
       // Steps are held between 0.001 and 999999: 0.0001 is raised to the lower end and 1e9
       // lowered to the upper.
       EXPECT_FLOAT_EQ(s.options.moveSnap, 0.001f);
       EXPECT_FLOAT_EQ(s.options.scaleSnap, 999999.0f);
     }},
    {"snap steps out of every range",
     "<Ombrisk3D><Options RotateSnap=\"-3\" MoveSnap=\"1e-999\" ScaleSnap=\"1e999\"/>"
     "<Options RotateSnap=\"nan\"/></Ombrisk3D>",
     true,
     [](const KSettings& s) {
       // -3 lies below the range and ends at 0.001, and the nan in the second element must not get
       // through. 1e-999 and 1e999 are beyond what a double can hold and still end at the two
       // limits.
       EXPECT_FLOAT_EQ(s.options.rotateSnap, 0.001f);
       EXPECT_FLOAT_EQ(s.options.moveSnap, 0.001f);
       EXPECT_FLOAT_EQ(s.options.scaleSnap, 999999.0f);
     }},
    {"a path of an older file in Windows-1252",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Ombrisk3D>"
     "<Reopen Name=\"Reopen0\" Value=\"C:\\caf\xE9\x80.omb\"/></Ombrisk3D>",
     true, [](const KSettings& s) { EXPECT_EQ(s.recent[0], "C:\\caf\xC3\xA9\xE2\x82\xAC.omb"); }},
    {"UTF-8 with a byte-order mark",
     "\xEF\xBB\xBF<Ombrisk3D><Reopen Name=\"Reopen0\" Value=\"/caf\xC3\xA9.omb\"/></Ombrisk3D>",
     true, [](const KSettings& s) { EXPECT_EQ(s.recent[0], "/caf\xC3\xA9.omb"); }},
};

TEST_F(KSettingsFileTest, DamagedFilesApplyWhatCameBeforeTheDamage) {
  for (const DamagedCase& c : DamagedCases) {
    SCOPED_TRACE(c.name);
    // Removed first, so that the case without a text meets no file left by the case before it.
    fs::remove(path_);
    if (c.text != nullptr) WriteFile(path_, c.text);
    KSettings settings = Fresh();
    EXPECT_EQ(file_.Load(path_, settings), c.loaded);
    c.check(settings);
  }
}

// Load changes the actions the program has declared and adds none, so a name found in the file
// alone has no place in the next text written.
TEST_F(KSettingsFileTest, UnknownNamesAreDroppedAndShortcutsRewrittenShiftFirst) {
  WriteFile(path_,
            "<Ombrisk3D><Shortcuts><Shortcut Name=\"actionNope\" Value=\"Ctrl+Q\"/>"
            "<Shortcut Name=\"actionSave\" Value=\"Ctrl+Shift+S\"/></Shortcuts></Ombrisk3D>");
  KSettings settings = Fresh();
  ASSERT_TRUE(file_.Load(path_, settings));
  const std::string text = file_.Text(settings);
  EXPECT_EQ(text.find("actionNope"), std::string::npos);
  EXPECT_NE(text.find("<Shortcut Name=\"actionSave\" Value=\"Shift+Ctrl+S\"/>"), std::string::npos);
  EXPECT_EQ(text.find("actionObjectListChange"), std::string::npos) << "tag 1 is never written";
}

// Huge and deeply nested files are refused quickly; the defaults stay.
TEST_F(KSettingsFileTest, RefusesHugeAndDeeplyNestedFiles) {
  {
    std::ofstream out(path_, std::ios::binary);
    out << "<Ombrisk3D><Options MotionLength=\"7\"/>";
  }
  // Grows the file to 104857600 bytes, the added part reading as zeros. The block above has closed
  // the stream, so the valid beginning is already on disk; its MotionLength of 7 would show in
  // Untouched if it were applied.
  fs::resize_file(path_, 100u << 20);
  std::string deep = "<Ombrisk3D>";
  // 100000 open elements without an end. A parser that calls itself for each level could run out
  // of stack on them.
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  // Processor time, unlike the clock, does not grow while other programs keep the machine busy.
  const double start = ProcessorSeconds();
  KSettings settings = Fresh();
  EXPECT_FALSE(file_.Load(path_, settings));
  WriteFile(path_, deep);
  EXPECT_FALSE(file_.Load(path_, settings));
  Untouched(settings);
  EXPECT_LT(ProcessorSeconds() - start, 20.0) << "processor seconds";
  EXPECT_NE(LogText().find("KSettingsFile::Load"), std::string::npos);
}

// A pipe or a folder at the settings file's name is not read: the start goes
// on at once with the defaults instead of waiting for a writer.
TEST_F(KSettingsFileTest, APipeOrAFolderAtItsNameIsNotReadAndNeverBlocks) {
  // Opening a pipe for reading normally waits until something opens it for writing, and nothing
  // does here.
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  KSettings settings = Fresh();
  // Load runs on a second thread so that this one can give up waiting. It writes into settings by
  // reference, so they are not looked at until get has returned.
  std::future<bool> loaded =
      std::async(std::launch::async, [&] { return file_.Load(path_, settings); });
  // A bound for a machine busy with other work: a blocked read never ends.
  if (loaded.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    // Let the blocked reader go before failing.
    const int writer = ::open(path_.c_str(), O_WRONLY);
    // Opening the write end releases a reader that waits, and closing it gives that reader the end
    // of the file. Without this the test would hang, since the future of std::async waits for its
    // thread when it is destroyed.
    if (writer >= 0) ::close(writer);
    loaded.wait();
    FAIL() << "reading a pipe at the settings file's name blocked";
  }
  EXPECT_FALSE(loaded.get());
  Untouched(settings);

  fs::remove(path_);
  fs::create_directory(path_);
  EXPECT_FALSE(file_.Load(path_, settings));
  Untouched(settings);
}

// xmllint finds the file well-formed.
void ExpectXmllintTakes(const std::string& path, const std::string& text) {
  // A missing xmllint counts as a failure, so the check cannot drop out unnoticed. The path goes
  // to the shell in single quotes and must not contain one itself.
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --noout --nonet '" + path + "'").c_str()), 0) << text;
  } else {
    ADD_FAILURE() << "xmllint is not installed (tools/setup.sh installs libxml2-utils)";
  }
}

// A file's own values lose what an XML document cannot hold: control
// characters and the two non-characters raw in the file, and character
// references to characters XML cannot hold (a surrogate, beyond U+10FFFF,
// a null, none at all), which would otherwise come in as bytes that are no
// UTF-8 or end the value there. The rest of each value, and every other
// value, stays as it is; what is written then is well-formed UTF-8.
TEST_F(KSettingsFileTest, AFileLosesWhatXmlCannotHoldAndNothingElse) {
  // The first literal is split after \x02 because a hex escape takes in the hex digits that
  // follow, and the b of the file name would become part of it.
  WriteFile(path_,
            "<Ombrisk3D><Reopen Name=\"Reopen0\" Value=\"/a&#1;\x02"
            "b.omb\"/>"
            "<Reopen Name=\"Reopen1\" Value=\"/s&#xD800;u&#xDBFF;&#xDFFF;r.omb\"/>"
            "<Reopen Name=\"Reopen2\" Value=\"/n&#0;u&#x;l&#;l&#x110000;&#99999999999;.omb\"/>"
            "<Reopen Name=\"Reopen3\" Value=\"/caf&#xE9;&#x1F600;&#x10FFFF;&#12a;.omb\"/>"
            "<Options OpenSaveDirectory=\"\x01\x02/open/\x1F\" "
            "PublishDirectory=\"/p\xEF\xBF\xBFub&#xFFFE;/\"/></Ombrisk3D>");
  KSettings settings = Fresh();
  ASSERT_TRUE(file_.Load(path_, settings));
  EXPECT_EQ(settings.recent[0], "/ab.omb");
  // The high and low surrogate references are dropped one by one; they are not joined into the
  // character the pair would mean in UTF-16.
  EXPECT_EQ(settings.recent[1], "/sur.omb");
  // Five references vanish: zero, two without digits, one past U+10FFFF, and one too large for 32
  // bits, which must not wrap round to some valid character.
  EXPECT_EQ(settings.recent[2], "/null.omb");
  // U+10FFFF is the highest character and stays. &#12a; is no character reference because of its
  // letter, so it stays as plain text.
  EXPECT_EQ(settings.recent[3], "/caf\xC3\xA9\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF&#12a;.omb");
  EXPECT_EQ(settings.openSaveDirectory, "/open/");
  // Loses both non-characters: U+FFFF, raw in the file, and U+FFFE, written as a reference.
  EXPECT_EQ(settings.publishDirectory, "/pub/");

  ASSERT_TRUE(file_.Save(path_, settings));
  const std::string text = ReadFile(path_);
  EXPECT_EQ(text.find("Bytes="), std::string::npos) << "every value stands as it is";
  ExpectXmllintTakes(path_, text);
  KSettings back = Fresh();
  ASSERT_TRUE(file_.Parse(text.data(), text.size(), back));
  EXPECT_EQ(back.recent, settings.recent);
  EXPECT_EQ(back.publishDirectory, settings.publishDirectory);
}

// An older file's path in Windows-1252 is decoded alone: the other values,
// real UTF-8, keep their bytes.
TEST_F(KSettingsFileTest, OneValueInAnotherEncodingChangesNoOther) {
  WriteFile(path_,
            "<Ombrisk3D><Reopen Name=\"Reopen0\" Value=\"/caf\xC3\xA9/a.omb\"/>"
            "<Reopen Name=\"Reopen1\" Value=\"C:\\caf\xE9.omb\"/>"
            "<Options PublishDirectory=\"/\xE2\x82\xAC/\"/></Ombrisk3D>");
  KSettings settings = Fresh();
  ASSERT_TRUE(file_.Load(path_, settings));
  EXPECT_EQ(settings.recent[0], "/caf\xC3\xA9/a.omb");
  // The byte E9 is followed by a dot and so begins no UTF-8 sequence; this value is read as
  // Windows-1252, where E9 is the letter é. The values beside it are valid UTF-8 and keep their
  // bytes.
  EXPECT_EQ(settings.recent[1], "C:\\caf\xC3\xA9.omb");
  EXPECT_EQ(settings.publishDirectory, "/\xE2\x82\xAC/");
}

// A strict check written out here, so that the test does not rest on the program's own UTF-8 code.
// It also takes an empty text as valid.
bool IsValidUtf8Text(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length. C0 and C1 could begin overlong forms only, and F5 and above
    // would lie past U+10FFFF, so they get 0, as does a continuation byte standing alone.
    std::size_t length = b < 0x80                 ? 1
                         : b >= 0xC2 && b <= 0xDF ? 2
                         : b >= 0xE0 && b <= 0xEF ? 3
                         : b >= 0xF0 && b <= 0xF4 ? 4
                                                  : 0;
    // Also keeps the reads of text[i + k] below inside the text when a sequence is cut short at
    // its end.
    if (length == 0 || text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    // After E0 a second byte below A0 would be an overlong form; after ED one from A0 on would be
    // a surrogate: ED A0 80 is U+D800.
    if (length == 3 && ((b == 0xE0 && static_cast<unsigned char>(text[i + 1]) < 0xA0) ||
                        (b == 0xED && static_cast<unsigned char>(text[i + 1]) >= 0xA0)))
      return false;
    // After F0 a second byte below 90 would be an overlong form; after F4 one from 90 on lies past
    // U+10FFFF: F4 90 80 80 is U+110000.
    if (length == 4 && ((b == 0xF0 && static_cast<unsigned char>(text[i + 1]) < 0x90) ||
                        (b == 0xF4 && static_cast<unsigned char>(text[i + 1]) >= 0x90)))
      return false;
    i += length;
  }
  return true;
}

// Whatever the program hands in (a path from an old disk in Latin-1, bytes
// that are no UTF-8 at all, control characters, tabs and line ends), the
// file is well-formed XML in UTF-8 that xmllint takes, and the next start
// reads every value back byte for byte and writes the same file again.
TEST_F(KSettingsFileTest, AnyValueComesBackByteForByteFromAWellFormedFile) {
  KSettings settings = Changed();
  // The second path holds a null byte, so its length of 14 is given; built from the literal alone
  // it would end after three characters.
  settings.recent = {"/x/caf\xE9/sc\xE8ne.omb",  // Latin-1
                     std::string("/c\x07\x00\x7F"
                                 "d\x1B[1m.omb",
                                 14),                     // control characters
                     "/t\tn\nr\r/%41%/\xEF\xBF\xBD.omb",  // tabs, '%', U+FFFD
                     "/\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xEF\xBF\xBE\x80\xE2\x82"};
  settings.publishDirectory = "/pub/\xFF\xFE/";
  settings.openSaveDirectory = "/open/caf\xC3\xA9/";  // UTF-8 stands as it is
  ASSERT_TRUE(file_.Save(path_, settings));
  const std::string text = ReadFile(path_);
  EXPECT_TRUE(IsValidUtf8Text(text)) << text;
  EXPECT_NE(text.find("OpenSaveDirectory=\"/open/caf\xC3\xA9/\""), std::string::npos);
  EXPECT_EQ(text.find("OpenSaveDirectoryBytes"), std::string::npos);
  // The readable value shows U+FFFD in place of a byte that is no UTF-8, and a second attribute
  // carries the byte as a percent sign and two hex digits: E9 becomes %E9.
  EXPECT_NE(text.find("Value=\"/x/caf\xEF\xBF\xBD/sc\xEF\xBF\xBDne.omb\" "
                      "ValueBytes=\"/x/caf%E9/sc%E8ne.omb\""),
            std::string::npos)
      << text;
  ExpectXmllintTakes(path_, text);

  KSettings back = Fresh();
  ASSERT_TRUE(file_.Load(path_, back));
  // The third path has a percent sign of its own: /%41%/ must not come back as /A%/. It also holds
  // a real U+FFFD, which must not be taken for a replaced byte.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(back.recent[i], settings.recent[i]) << i;
  EXPECT_EQ(back.publishDirectory, settings.publishDirectory);
  EXPECT_EQ(back.openSaveDirectory, settings.openSaveDirectory);
  ASSERT_TRUE(file_.Save(path_, back));
  EXPECT_EQ(ReadFile(path_), text) << "the second start writes the same file";

  // A value edited by hand wins over the bytes it leaves behind.
  std::string edited = text;
  const std::string shown = "Value=\"/x/caf\xEF\xBF\xBD/sc\xEF\xBF\xBDne.omb\"";
  // Changes the readable value and leaves ValueBytes with the old path beside it. If the text were
  // not found, replace would throw and the test would fail.
  edited.replace(edited.find(shown), shown.size(), "Value=\"/x/new.omb\"");
  KSettings hand = Fresh();
  ASSERT_TRUE(file_.Parse(edited.data(), edited.size(), hand));
  EXPECT_EQ(hand.recent[0], "/x/new.omb");
  // This entry was not edited, so it is still restored from its bytes.
  EXPECT_EQ(hand.recent[1], settings.recent[1]);
}

// A number the Options dialog could not have given comes in within its
// control's range, and is written back so.
TEST_F(KSettingsFileTest, NumbersOutsideTheirControlsRangeAreBroughtIntoIt) {
  // The pointer to member lets one loop check different integer options of KOptions.
  struct RangeCase {
    const char* attribute;
    const char* value;
    int KOptions::*field;
    int expected;
  };
  // Motion length and colour go to the nearer end of their range: 0 becomes 1, and 16777216, one
  // past 0xFFFFFF, becomes 0xFFFFFF. CreateObjectOptions is a choice from 0 to 2, and a value
  // outside falls back to 0: 3 gives 0 and not 2.
  const RangeCase cases[] = {
      {"MotionLength", "2147483647", &KOptions::motionLength, 999999},
      {"MotionLength", "-2147483648", &KOptions::motionLength, 1},
      {"MotionLength", "0", &KOptions::motionLength, 1},
      {"MotionLength", "999999", &KOptions::motionLength, 999999},
      {"CreateObjectOptions", "-7", &KOptions::createObjectOptions, 0},
      {"CreateObjectOptions", "3", &KOptions::createObjectOptions, 0},
      {"CreateObjectOptions", "2147483647", &KOptions::createObjectOptions, 0},
      {"CreateObjectOptions", "2", &KOptions::createObjectOptions, 2},
      {"DefaultSceneBackgroundColor", "-1", &KOptions::defaultSceneBackgroundColor, 0},
      {"DefaultSceneBackgroundColor", "16777216", &KOptions::defaultSceneBackgroundColor, 0xFFFFFF},
      {"DefaultSceneBackgroundColor", "16777215", &KOptions::defaultSceneBackgroundColor, 0xFFFFFF},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(std::string(c.attribute) + "=" + c.value);
    WriteFile(path_, std::string("<Ombrisk3D><Options ") + c.attribute + "=\"" + c.value +
                         "\" ShowRenderingRegion=\"false\"/></Ombrisk3D>");
    KSettings settings = Fresh();
    ASSERT_TRUE(file_.Load(path_, settings));
    EXPECT_EQ(settings.options.*c.field, c.expected);
    EXPECT_FALSE(settings.options.showRenderingRegion) << "the reading went on";
    const std::string text = file_.Text(settings);
    EXPECT_NE(text.find(std::string(c.attribute) + "=\"" + std::to_string(c.expected) + "\""),
              std::string::npos);
  }
}

// A folder that cannot be written, and a full disk (a file-size limit, which
// holds for every user, where the folder's mode does not hold for root):
// the old file stays byte for byte, a line goes to the log, no stray file.
TEST_F(KSettingsFileTest, AFailedWriteKeepsTheOldFileAndLogsIt) {
  ASSERT_TRUE(file_.Save(path_, Fresh()));
  const std::string old = ReadFile(path_);
  const std::string text = file_.Text(Changed());

  // A write past the file-size limit raises SIGXFSZ, which by default ends the process. Ignored,
  // it lets the write fail with an error that Save can report.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Fails at the first byte, part way, and at the very last byte, where nearly the whole text has
  // already been written.
  for (std::size_t limit : {std::size_t{0}, std::size_t{100}, text.size() - 1}) {
    SCOPED_TRACE(limit);
    rlimit cut = saved;
    // Lowers the soft limit and leaves the hard one, so that the process may raise it again
    // afterwards.
    cut.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
    const bool ok = file_.Save(path_, Changed());
    // The limit holds for every file the process writes, so it is lifted before the checks that
    // follow.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadFile(path_), old);
  }
  std::signal(SIGXFSZ, SIG_DFL);

  // Root may write whatever the folder's mode says, so the check would fail for that user.
  if (::geteuid() != 0) {
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(file_.Save(path_, Changed()));
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(ReadFile(path_), old);
  }
  EXPECT_FALSE(file_.Save((dir_ / "no such folder" / "Ombrisk3D.xml").string(), Changed()));

  int files = 0;
  // Counts the entries of the test's folder without going into the log folder; a temporary file
  // left by one of the failed saves would make three.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 2) << "the old file and the log folder only";
  EXPECT_NE(LogText().find("KSettingsFile::Save"), std::string::npos);
}

// Two windows each keep a list and write it at exit: what the other wrote
// since is merged, the writer's own new documents first.
TEST(KSettingsFileMergeRecent, PutsTheWindowsOwnFirstThenTheFilesThenTheRest) {
  using List = KSettingsFile::RecentList;
  struct Case {
    const char* what;
    // The window's list at exit, the list it read at its start, what the file holds now, and the
    // expected result.
    List ours, asRead, inFile, merged;
  };
  // Entries the window opened since its start lead, then the file's entries in their order without
  // repeats, up to four. In "both opened", /y is new against /a and /b and goes before the file's
  // /x, /a, /b. In "a document of the list opened again", /b moved to the front and counts as
  // newly opened, so the file's own /b is left out. In "more than four", /a and /b drop off the
  // end.
  const Case cases[] = {
      {"the file unchanged",
       {"/y", "/a", "/b", "/c"},
       {"/a", "/b", "/c", "/d"},
       {"/a", "/b", "/c", "/d"},
       {"/y", "/a", "/b", "/c"}},
      {"only the other window opened",
       {"/a", "/b", "", ""},
       {"/a", "/b", "", ""},
       {"/x", "/a", "/b", ""},
       {"/x", "/a", "/b", ""}},
      {"both opened",
       {"/y", "/a", "/b", ""},
       {"/a", "/b", "", ""},
       {"/x", "/a", "/b", ""},
       {"/y", "/x", "/a", "/b"}},
      {"both opened the same",
       {"/x", "/a", "", ""},
       {"/a", "", "", ""},
       {"/x", "/a", "", ""},
       {"/x", "/a", "", ""}},
      {"a document of the list opened again",
       {"/b", "/a", "/c", ""},
       {"/a", "/b", "/c", ""},
       {"/x", "/a", "/b", "/c"},
       {"/b", "/x", "/a", "/c"}},
      {"the file was new",
       {"/y", "", "", ""},
       {"", "", "", ""},
       {"/x", "/z", "", ""},
       {"/y", "/x", "/z", ""}},
      {"more than four",
       {"/y", "/w", "/a", "/b"},
       {"/a", "/b", "/c", "/d"},
       {"/x", "/v", "/a", "/b"},
       {"/y", "/w", "/x", "/v"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KSettingsFile::MergeRecent(c.ours, c.asRead, c.inFile), c.merged) << c.what;
  }
}

}  // namespace
