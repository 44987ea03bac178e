// Installed as a Debian user installs it: the release tree's package made
// with CPack, checked with lintian, unpacked into a scratch root, its
// desktop entry, document type, icons, software centre entry and manual
// page checked with the desktop's and Debian's own tools, and the unpacked
// program started from there: it answers --help and --version without a
// display, opens the document given as its argument, plays the scene's
// movie in its preview with the player's files it installed, and F1 hands
// the desktop the manual it installed.
#include <sys/wait.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/kpoint.h"
#include "history/khistory.h"
#include "journeys/journeyfixture.h"
#include "journeys/mainwindowplaces.h"
#include "objects/kgeometryinstance.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"

namespace {

namespace fs = std::filesystem;
using namespace mainwindowplaces;

struct CommandRun {
  int status = -1;
  std::string output;
};

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The command's exit status and what it wrote on both streams.
CommandRun Command(const std::string& command) {
  CommandRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output.append(buffer);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The package names of a Depends field: each alternative of "a (>= 1) | b, c".
std::vector<std::vector<std::string>> Dependencies(const std::string& field) {
  std::vector<std::vector<std::string>> all;
  std::stringstream entries(field);
  std::string entry;
  while (std::getline(entries, entry, ',')) {
    std::vector<std::string> alternatives;
    std::stringstream choices(entry);
    std::string choice;
    while (std::getline(choices, choice, '|')) {
      std::stringstream words(choice);
      std::string name;
      words >> name;
      if (!name.empty()) alternatives.push_back(name);
    }
    if (!alternatives.empty()) all.push_back(alternatives);
  }
  return all;
}

// The lines of the text that start with the prefix.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// The text's words joined by single spaces; the full stops that stand for
// empty lines in a copyright file's licence texts are left out.
std::string Words(const std::string& text) {
  std::stringstream stream(text);
  std::string word;
  std::string words;
  while (stream >> word) {
    if (word != ".") words += (words.empty() ? "" : " ") + word;
  }
  return words;
}

// A document of one large box on the scene's black background.
bool WriteBoxDocument(const std::string& path) {
  KHistory history;
  KScene scene(&history);
  KGeometryInstance* box = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeBox, "Box", "", nullptr, nullptr);
  if (box == nullptr) return false;
  box->Parameters.BaseScale = KPoint(2, 2, 2);
  scene.SetSetting(&KSceneParameters::BackgroundColor, 0x000000, true);
  return scene.SaveAs(path);
}

// The share of the picture's pixels near the colour.
double ShareNear(const QImage& picture, QRgb colour) {
  return static_cast<double>(KJourneyDriver::CountNear(picture, colour, 16)) /
         (picture.width() * picture.height());
}

class InstallJourney : public JourneyTest {
 protected:
  // The scratch folder under the test tree, emptied: the package, the
  // unpacked root and the desktop's stand-in.
  static fs::path Scratch() { return fs::path(OMBRISK_BINARY_DIR) / "install-journey"; }
  static fs::path Root() { return Scratch() / "root"; }
  static fs::path Share() { return Root() / "usr/share"; }

  // Makes the package from the release tree and unpacks it; its path.
  static fs::path BuildAndUnpack() {
    std::error_code ignored;
    fs::remove_all(Scratch(), ignored);
    fs::create_directories(Scratch());
    const fs::path release = fs::path(KJourneyDriver::ProgramPath()).parent_path();
    const CommandRun cpack =
        Command(Quoted(OMBRISK_CPACK) + " -G DEB --config " +
                Quoted(release / "CPackConfig.cmake") + " -B " + Quoted(Scratch() / "package"));
    EXPECT_EQ(cpack.status, 0) << cpack.output;
    fs::path package;
    for (const auto& entry : fs::directory_iterator(Scratch() / "package", ignored)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("ombrisk3d_", 0) == 0 && entry.path().extension() == ".deb") {
        package = entry.path();
      }
    }
    if (package.empty()) {
      ADD_FAILURE() << "no ombrisk3d_*.deb in " << Scratch() / "package";
      return package;
    }
    const CommandRun unpack = Command("dpkg -x " + Quoted(package) + " " + Quoted(Root()));
    EXPECT_EQ(unpack.status, 0) << unpack.output;
    return package;
  }

  // What Debian's checker says of the package: no error and no warning
  // (none is accepted). Its notes at the "info" level are not checked:
  // the player's 28 MB under share/ makes most of the package, the
  // release build links without -z now and fortified functions, the
  // manual and the player's file list are data the program opens, and a
  // few log texts carry their words as the program has always written them.
  static void CheckLint(const fs::path& package) {
    const CommandRun lint = Command("lintian --tag-display-limit 0 " + Quoted(package));
    EXPECT_NE(lint.status, 127) << "no lintian: tools/setup.sh installs it";
    for (const char* level : {"E: ", "W: "}) {
      for (const std::string& line : LinesStartingWith(lint.output, level)) {
        ADD_FAILURE() << line;
      }
    }
  }

  // The copyright file names the licences of the player it installs: the
  // player's own licence files say what the file says.
  static void CheckCopyright() {
    const std::string copyright = Contents(Share() / "doc/ombrisk3d/copyright");
    ASSERT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/"
                              "copyright-format/1.0/\n",
                              0),
              0u);
    const std::string mit = Contents(Share() / "ombrisk3d/ruffle/LICENSE_MIT");
    const std::size_t notice = mit.find('\n');
    ASSERT_NE(notice, std::string::npos);
    const std::string holder = mit.substr(0, notice);  // "Copyright (c) <year> <holder>"
    EXPECT_NE(copyright.find(holder.substr(holder.find(')') + 2)), std::string::npos) << holder;
    EXPECT_NE(Words(copyright).find(Words(mit.substr(notice))), std::string::npos)
        << "the player's MIT licence differs from the copyright file's Expat text";
    const std::string apache = Words(Contents(Share() / "ombrisk3d/ruffle/LICENSE_APACHE"));
    EXPECT_EQ(Words(Contents("/usr/share/common-licenses/Apache-2.0")).rfind(apache, 0), 0u)
        << "the player's Apache licence is not the one the copyright file refers to";
  }

  // The software centre's entry: valid for AppStream's validator, alone and
  // with the desktop entry it launches; its screenshot is the installed
  // manual's picture of the window, by the address the web site serves it at.
  static void CheckAppStreamEntry() {
    const fs::path entry = Share() / "metainfo/com.ombrisk3d.ombrisk3d.metainfo.xml";
    ASSERT_TRUE(fs::exists(entry));
    for (const std::string& command : {"appstreamcli validate --no-net --pedantic " + Quoted(entry),
                                       "appstreamcli validate-tree --no-net " + Quoted(Root())}) {
      const CommandRun validate = Command(command);
      EXPECT_EQ(validate.status, 0) << command << "\n" << validate.output;
    }
    const std::string text = Contents(entry);
    const std::string open = "<image>https://www.ombrisk3d.com/manual/";
    const std::size_t image = text.find(open);
    ASSERT_NE(image, std::string::npos) << text;
    const std::size_t end = text.find("</image>", image);
    const std::string picture = text.substr(image + open.size(), end - image - open.size());
    const QImage shown(QString::fromStdString((Share() / "ombrisk3d/manual" / picture).string()));
    EXPECT_GE(shown.width(), 800) << picture << " is not a picture of the window";
  }

  // The manual page: man reads it without a warning, and it says where the
  // program's files are.
  static void CheckManualPage() {
    const fs::path page = Share() / "man/man1/ombrisk3d.1.gz";
    ASSERT_TRUE(fs::exists(page));
    const CommandRun warnings =
        Command("{ LC_ALL=C man --warnings -l " + Quoted(page) + " 2>&1 >/dev/null; }");
    EXPECT_EQ(warnings.status, 0) << warnings.output;
    EXPECT_EQ(warnings.output, "");
    const CommandRun shown = Command("LC_ALL=C MANWIDTH=80 man -l " + Quoted(page));
    for (const char* words :
         {"ombrisk3d - editor of animated 3D scenes", "--version",
          "~/.local/state/ombrisk3d/OmbriskYYYYMMDD.log",
          "~/Documents/Quarnell/Ombrisk/Ombrisk3D.xml", "/usr/share/ombrisk3d/manual/index.html"}) {
      EXPECT_NE(shown.output.find(words), std::string::npos) << words << " in\n" << shown.output;
    }
  }

  // --help and --version of the installed program, where there is no
  // display: their text on standard output and the status 0.
  static void CheckCommandLine(const fs::path& program, const std::string& version) {
    const std::string bare =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + Quoted(program.string());
    const CommandRun help = Command(bare + " --help");
    EXPECT_EQ(help.status, 0) << help.output;
    EXPECT_EQ(help.output.rfind("Usage: ombrisk3d [DOCUMENT]\n", 0), 0u) << help.output;
    const CommandRun shown = Command(bare + " --version");
    EXPECT_EQ(shown.status, 0) << shown.output;
    EXPECT_EQ(shown.output.rfind("Ombrisk 3D " + version, 0), 0u)
        << shown.output << " is not of the package's version " << version;
  }

  // A stand-in for the desktop's opener: it notes what it was asked to
  // open in the file, one line each.
  static fs::path FakeOpener(const fs::path& notes) {
    const fs::path folder = Scratch() / "desktop";
    fs::create_directories(folder);
    const fs::path script = folder / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " << Quoted(notes) << "\n";
    fs::permissions(script, fs::perms::owner_all, fs::perm_options::add);
    return folder;
  }
};

TEST_F(InstallJourney, ThePackageInstallsAProgramThatRunsFromWhereItIsInstalled) {
  const fs::path package = BuildAndUnpack();
  ASSERT_FALSE(package.empty());
  ASSERT_FALSE(HasFailure());

  // What apt needs: every dependency a package of Debian, which this
  // machine (where the program runs) has installed.
  const CommandRun depends = Command("dpkg-deb -f " + Quoted(package) + " Depends");
  ASSERT_EQ(depends.status, 0) << depends.output;
  const auto dependencies = Dependencies(depends.output);
  EXPECT_GT(dependencies.size(), 5u) << depends.output;
  for (const auto& alternatives : dependencies) {
    bool installed = false;
    for (const std::string& name : alternatives) {
      installed = installed || Command("dpkg-query -W -f='${Status}' " + Quoted(name) +
                                       " | grep -q 'install ok installed'")
                                       .status == 0;
    }
    EXPECT_TRUE(installed) << alternatives.front() << " is no installed Debian package";
  }
  for (const char* needed : {"libqt6widgets6", "libqt6webenginecore6-bin", "qt6-qpa-plugins"}) {
    EXPECT_NE(depends.output.find(needed), std::string::npos) << depends.output;
  }

  // Debian's rules, and the licences of what the package bundles.
  CheckLint(package);
  CheckCopyright();

  // The program in bin/, its data under share/.
  const fs::path program = Root() / "usr/bin/ombrisk3d";
  ASSERT_TRUE(fs::exists(program));
  const CommandRun version = Command("dpkg-deb -f " + Quoted(package) + " Version");
  ASSERT_EQ(version.status, 0) << version.output;
  CheckCommandLine(program, Words(version.output));
  CheckManualPage();
  // The player's files, with the list of those a published page needs.
  for (const char* file : {"ruffle.js", "page-files.txt"})
    EXPECT_TRUE(fs::exists(Share() / "ombrisk3d/ruffle" / file)) << file;
  const fs::path manual = Share() / "ombrisk3d/manual/index.html";
  ASSERT_TRUE(fs::exists(manual));

  // The desktop entry, as the desktop's validator reads it.
  const fs::path entry = Share() / "applications/ombrisk3d.desktop";
  const CommandRun validate = Command("desktop-file-validate " + Quoted(entry));
  EXPECT_EQ(validate.status, 0) << validate.output;
  EXPECT_EQ(validate.output, "");
  const std::string desktop = Contents(entry);
  for (const char* line : {"Exec=ombrisk3d %f\n", "Icon=ombrisk3d\n",
                           "MimeType=application/x-ombrisk3d;\n", "Categories=Graphics;"}) {
    EXPECT_NE(desktop.find(line), std::string::npos) << line << " in\n" << desktop;
  }
  // The document type: the MIME database built from the installed
  // description gives .omb documents the entry's type.
  const CommandRun mime = Command("update-mime-database " + Quoted(Share() / "mime"));
  EXPECT_EQ(mime.status, 0) << mime.output;
  EXPECT_NE(Contents(Share() / "mime/globs2").find("application/x-ombrisk3d:*.omb"),
            std::string::npos);
  // The icon at each size of the theme, square.
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const QImage icon(
        QString::fromStdString((Share() / "icons/hicolor" / name / "apps/ombrisk3d.png").string()));
    EXPECT_EQ(icon.size(), QSize(size, size)) << name;
  }
  CheckAppStreamEntry();

  // The unpacked program, with the desktop's opener standing in for the
  // browser, opens a document given as its argument.
  const fs::path notes = Scratch() / "opened.txt";
  const fs::path opener = FakeOpener(notes);
  setenv("PATH", (opener.string() + ":" + std::getenv("PATH")).c_str(), 1);
  setenv("OMBRISK_RELEASE_BINARY", program.c_str(), 1);
  const std::string document = driver_.DocumentsFolder() + "/a box.omb";
  ASSERT_TRUE(WriteBoxDocument(document));
  Start({document});
  // The document's box is listed: the list is no longer one colour.
  QImage list;
  EXPECT_TRUE(KJourneyDriver::WaitUntil(
      [&] {
        list = driver_.Screenshot(kObjectList);
        const QRgb ground = list.pixel(list.width() - 2, list.height() - 2);
        return list.width() * list.height() - KJourneyDriver::CountNear(list, ground, 8) > 200;
      },
      kBoxMs))
      << "the object list stays empty; the program said: " << driver_.ProgramErrors();
  SteadyViews();
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "install_document");
  EXPECT_EQ(driver_.ShownTitles().size(), 1u) << "a box beside the window";

  // F5: the movie plays in the preview, from the player's files of the
  // package: the box over the stage's black.
  const QImage screenBefore = driver_.ScreenScreenshot();
  driver_.PressKey(XK_F5);
  ASSERT_TRUE(driver_.WaitForWindowTitled("Movie preview", 20000)) << driver_.ProgramErrors();
  const QRect preview = driver_.WindowRectTitled("Movie preview");
  const QImage under = screenBefore.copy(preview);
  QImage shown;
  EXPECT_TRUE(KJourneyDriver::WaitUntil(
      [&] {
        shown = driver_.ScreenScreenshot().copy(preview);
        const double black = ShareNear(shown, qRgb(0, 0, 0));
        return black > 0.5 && black < 0.99 &&
               KJourneyDriver::DifferingShare(shown, under, 16) > 0.2;
      },
      40000))
      << "the preview shows no movie; the program said: " << driver_.ProgramErrors();
  KJourneyDriver::SaveArtifact(shown, "install_preview");
  PressIn("Movie preview", XK_Escape);
  ASSERT_TRUE(driver_.WaitForNoWindowTitled("Movie preview", 10000));

  // F1: the desktop is asked to open the installed manual's first page.
  // Without a window manager the keyboard stays where the preview left it:
  // a click on an empty spot of the page gives it back to the window.
  driver_.Click(kObjectPage.x() + 1000, kObjectPage.y() + 150);
  ASSERT_TRUE(driver_.WaitForKeyboard("Ombrisk3D", kBoxMs));
  driver_.PressKey(XK_F1);
  // The opener writes its line after it made the file: the line counts once
  // it is whole.
  ASSERT_TRUE(KJourneyDriver::WaitUntil(
      [&] {
        const std::string line = Contents(notes);
        return !line.empty() && line.back() == '\n';
      },
      10000))
      << "the desktop was asked to open nothing";
  EXPECT_EQ(Contents(notes), "file://" + fs::canonical(manual).string() + "\n");
  EXPECT_NE(Contents(manual).find("<title>Ombrisk 3D manual</title>"), std::string::npos);
  Quit();
}

}  // namespace
