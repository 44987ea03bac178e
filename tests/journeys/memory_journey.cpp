// Memory running out, met as a user meets it, by the release program (the
// test program, built with AddressSanitizer, is never limited): started
// under address-space limits too tight for a start, it says so and ends;
// started under a generous limit it runs, and brought to its limits while
// the user opens the file dialogs and publishes, it neither crashes nor
// loses the scene.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "history/khistory.h"
#include "journeys/journeydocument.h"
#include "journeys/journeyfixture.h"
#include "journeys/mainwindowplaces.h"
#include "mesh/kgeometryresource.h"
#include "objects/kgeometryinstance.h"
#include "scene/kscene.h"

namespace {

using namespace mainwindowplaces;

constexpr std::int64_t kMiB = std::int64_t{1} << 20;
// The Segments edit of the box page, under its Size edit.
constexpr QPoint kBoxSegments(358, 839);

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The title of the progress window a long command shows: the first word of
// its text ("Importing", "Opening", "Publishing").
bool IsProgressTitle(const std::string& title) {
  return title == "Importing" || title == "Opening" || title == "Publishing";
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

class MemoryJourney : public JourneyTest {
 protected:
  // F12, Ctrl+Shift+S and Ctrl+O in turn: each shows its file dialog or a
  // box (answered), and the program goes on.
  void PressTheFileDialogs() {
    struct Command {
      unsigned long key;
      int modifiers;
      const char* name;
    };
    const Command commands[] = {
        {XK_F12, 0, "Publish"},
        {XK_s, KJourneyDriver::kControl | KJourneyDriver::kShift, "Save as"},
        {XK_o, KJourneyDriver::kControl, "Open"},
    };
    for (const Command& command : commands) {
      SCOPED_TRACE(command.name);
      driver_.PressKey(command.key, command.modifiers);
      const std::vector<std::string> seen = AnswerUntilOnlyTheWindowIsLeft();
      ASSERT_TRUE(driver_.ProgramRunning()) << driver_.ProgramErrors();
      EXPECT_FALSE(seen.empty()) << "neither the dialog nor a box";
      std::printf("%s: %s\n", command.name, seen.empty() ? "nothing" : seen.front().c_str());
    }
  }

  // Answers whatever the program shows after a command until only the main
  // window is left: a file dialog is cancelled, the question to save the
  // scene answered No, an error box closed. The titles seen, in order.
  std::vector<std::string> AnswerUntilOnlyTheWindowIsLeft() {
    std::vector<std::string> seen;
    for (int quiet = 0; quiet < 10 && driver_.ProgramRunning();) {
      std::string shown;
      bool working = false;
      for (const std::string& title : driver_.ShownTitles()) {
        if (title.find("Ombrisk3D") != std::string::npos) continue;
        // A long command's progress window (on a loaded machine even a
        // quick import shows one) is waited for: Esc there would cancel.
        if (IsProgressTitle(title)) {
          working = true;
        } else {
          shown = title;
        }
      }
      if (shown.empty()) {
        // While a progress window shows, the quiet rounds start again (a
        // window that never goes is ended by the test's time limit). A
        // round is quiet once the program has handled the input so far: a
        // program still at its command has not yet shown what it will.
        if (working) {
          quiet = 0;
        } else if (IdleProgram()) {
          ++quiet;
        }
        KJourneyDriver::WaitUntil([] { return false; }, 100);
        continue;
      }
      quiet = 0;
      seen.push_back(shown);
      if (!driver_.WaitForKeyboard(shown, kBoxMs)) continue;
      if (shown == "Confirm") {
        driver_.PressKey(XK_n);
      } else if (shown == "Error") {
        driver_.PressKey(XK_Return);
      } else {
        driver_.PressKey(XK_Escape);
      }
      driver_.WaitForNoWindowTitled(shown, kBoxMs);
    }
    return seen;
  }

  // The lines of the program's log that hold part, from part on.
  std::vector<std::string> LogLines(const std::string& part) {
    std::vector<std::string> lines;
    const std::filesystem::path state =
        std::filesystem::path(driver_.Home()) / ".local/state/ombrisk3d";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(state, error)) {
      if (entry.path().extension() != ".log") continue;
      std::ifstream in(entry.path());
      for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find(part);
        if (at != std::string::npos) lines.push_back(line.substr(at));
      }
    }
    return lines;
  }

  // The words of the memory boxes the program showed, as its log keeps
  // them ("ShowOutOfMemory Not enough memory: ...").
  std::vector<std::string> MemoryBoxWords() {
    std::vector<std::string> words;
    for (const std::string& line : LogLines("ShowOutOfMemory Not enough memory"))
      words.push_back(line.substr(16));
    return words;
  }

  // Each memory box named the limit that was short, with its size: the
  // test puts both the address space and the data size limit on the
  // program.
  void ExpectEveryMemoryBoxNamesTheLimit() {
    for (const std::string& words : MemoryBoxWords()) {
      const bool named = words.find("under its address space limit (") != std::string::npos ||
                         words.find("under its data size limit (") != std::string::npos;
      EXPECT_TRUE(named && words.find("iB, ulimit -") != std::string::npos) << words;
    }
  }

  // Whether the program handles input now: the hover look of two view tool
  // buttons follows the pointer (see Barrier), which it does not while a
  // command runs or a box holds the window.
  bool IdleProgram() {
    const int y = driver_.WindowRect().height() - 304;
    return driver_.Barrier({737, y}, {797, y}, 1000);
  }
};

// Limits below what a start takes: a line on standard error that names the
// limit with its size, a box that says the same where the user sees it,
// and status 1 once it is closed, where the start crashed in the font
// matching or the software renderer, or waited for ever. The second limit
// is just under the room the first start said a start takes, which grows
// with the processors; the third is of the data size.
TEST_F(MemoryJourney, AStartWithoutTheMemoryItTakesSaysSoAndEnds) {
  // Starts under the limit; the program's standard error, lower case.
  const auto refused = [&](std::int64_t limit, bool data) {
    SCOPED_TRACE(std::to_string(limit / kMiB) + (data ? " MiB of data" : " MiB"));
    driver_.SetStartLimit(limit, data);
    std::string why;
    EXPECT_TRUE(driver_.StartProgram({}, &why)) << why;
    EXPECT_TRUE(driver_.WaitForWindowTitled("Error", kBoxMs)) << "no box";
    EXPECT_TRUE(driver_.WaitForKeyboard("Error", kBoxMs));
    KJourneyDriver::SaveArtifact(driver_.ScreenScreenshot(),
                                 data ? "memory_start_data_box" : "memory_start_box");
    EXPECT_EQ(driver_.WaitForExit(0), -1) << "ended before the box was closed";
    driver_.PressKey(XK_Return);
    EXPECT_EQ(driver_.WaitForExit(kEndMs), 1);
    return Lower(driver_.ProgramErrors());
  };
  const std::string errors = refused(320 * kMiB, false);
  ASSERT_EQ(Count(errors, "not enough memory to start"), 1) << errors;
  EXPECT_EQ(Count(errors, "under its address space limit (320 mib, ulimit -v): a start takes "), 1)
      << errors;
  const std::string takes = "a start takes ";
  const std::size_t at = errors.rfind(takes);
  ASSERT_NE(at, std::string::npos) << errors;
  const std::int64_t room = std::atoll(errors.c_str() + at + takes.size()) * kMiB;
  ASSERT_GT(room, 336 * kMiB) << errors;
  const std::string again = refused(room - 16 * kMiB, false);
  EXPECT_EQ(Count(again, "not enough memory to start"), 2) << again;
  const std::string data = refused(320 * kMiB, true);
  EXPECT_EQ(Count(data, "under its data size limit (320 mib, ulimit -d): a start takes "), 1)
      << data;
}

// Started under a limit that leaves room, then brought to it with a box of
// 120000 faces in the scene, unsaved: each of the three file
// dialogs opens or is refused with a box, Publish writes its three files
// whole or none of them, and the program goes on; with the limits lifted
// the scene is saved as it was made.
TEST_F(MemoryJourney, TheFileDialogsAndPublishAtTheLimitKeepTheScene) {
  // One arena, and memory given back and taken from the system in small
  // pieces: otherwise the allocator's reserves hide the limit for long.
  setenv("MALLOC_ARENA_MAX", "1", 1);
  setenv("MALLOC_TRIM_THRESHOLD_", "131072", 1);
  setenv("MALLOC_MMAP_THRESHOLD_", "131072", 1);
  driver_.SetStartLimit(std::int64_t{3} << 30);
  Start();
  CreateGeometry(4);  // a box
  driver_.Click(kBoxSegments.x(), kBoxSegments.y());
  driver_.PressKey(XK_a, KJourneyDriver::kControl);
  driver_.TypeText("100");
  driver_.PressKey(XK_Escape);
  SteadyViews();

  ASSERT_TRUE(driver_.LimitProgramMemory(0));
  ASSERT_NO_FATAL_FAILURE(PressTheFileDialogs());

  // Publish at the limit: the name typed while there was room, the publish
  // itself at the limit.
  const std::string folder = driver_.DocumentsFolder() + "/";
  ASSERT_TRUE(driver_.LimitProgramMemory(-1));
  Barrier();
  driver_.PressKey(XK_F12);
  const QRect dialog = DialogPlace(driver_, "Save As");
  ASSERT_FALSE(dialog.isEmpty());
  driver_.WaitForSteady(dialog, kBoxMs);
  driver_.ClickScreen(dialog.x() + 304, dialog.y() + 358);
  ASSERT_TRUE(driver_.WaitForKeyboard("Save As", kBoxMs));
  driver_.TypeText(folder + "limited");
  ASSERT_TRUE(driver_.LimitProgramMemory(0));
  driver_.PressKey(XK_Return);
  ASSERT_TRUE(driver_.WaitForNoWindowTitled("Save As", kBoxMs));
  AnswerUntilOnlyTheWindowIsLeft();
  ASSERT_TRUE(driver_.ProgramRunning()) << driver_.ProgramErrors();
  const int written = static_cast<int>(std::filesystem::exists(folder + "limited.swf")) +
                      static_cast<int>(std::filesystem::exists(folder + "limited.html")) +
                      static_cast<int>(std::filesystem::exists(folder + "createflash.js"));
  EXPECT_TRUE(written == 0 || written == 3) << written << " of the three files";

  // The scene as it was made, saved once there is room again.
  ASSERT_TRUE(driver_.LimitProgramMemory(-1));
  Barrier();
  driver_.PressKey(XK_s, KJourneyDriver::kControl | KJourneyDriver::kShift);
  ASSERT_TRUE(ChooseInFileDialog(driver_, "Save As", folder + "kept.omb"));
  ASSERT_TRUE(KJourneyDriver::WaitUntil(
      [&] { return std::filesystem::exists(folder + "kept.omb"); }, kBoxMs));
  KHistory history;
  KScene scene(&history);
  ASSERT_TRUE(scene.Load(folder + "kept.omb"));
  ASSERT_EQ(scene.Objects().Instances().size(), 1u);
  const KGeometryInstance& box = *scene.Objects().Instances().begin()->second;
  KGeometryResource* mesh = scene.GetGeometryResource(box.ResourceId);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetFaceCount(), 6 * 100 * 100 * 2);
  Quit();
}

using journeydocument::BigMeshDocument;
using journeydocument::SavedFaces;

class MemoryLimitJourney : public MemoryJourney {
 protected:
  void SetUp() override {
    MemoryJourney::SetUp();
    // One arena, and memory given back and taken from the system in small
    // pieces: otherwise the allocator's reserves hide the limit for long.
    setenv("MALLOC_ARENA_MAX", "1", 1);
    setenv("MALLOC_TRIM_THRESHOLD_", "131072", 1);
    setenv("MALLOC_MMAP_THRESHOLD_", "131072", 1);
  }

  // The selected object duplicated with a mesh of its own: Ctrl+D, "Copy"
  // in the panel centred over the window, Enter. The boxes it showed. The
  // panel is up once it has the keyboard and drawn once it is steady; the
  // click is handled once the program has handled the input after it.
  std::vector<std::string> CloneWithOwnMesh(int round) {
    const QRect window = driver_.WindowRect();
    driver_.PressKey(XK_d, KJourneyDriver::kControl);
    EXPECT_TRUE(
        driver_.WaitForKeyboardAt(window.x() + kCloneCopy.x(), window.y() + kCloneCopy.y(), kBoxMs))
        << "no clone panel";
    driver_.WaitForSteady(kCloneOptions, kBoxMs);
    if (round == 0) KJourneyDriver::SaveArtifact(driver_.Screenshot(), "memory_clone_panel");
    driver_.Click(kCloneCopy.x(), kCloneCopy.y());
    Barrier();
    if (round == 0) KJourneyDriver::SaveArtifact(driver_.Screenshot(), "memory_clone_copy");
    driver_.PressKey(XK_Return);
    return AnswerUntilOnlyTheWindowIsLeft();
  }

  // "Copy" of the clone panel's duplicate options, and the options around.
  static constexpr QPoint kCloneCopy{648, 397};
  static inline const QRect kCloneOptions{kCloneCopy.x() - 160, kCloneCopy.y() - 40, 320, 80};
};

// A model of many faces, copied again and again once its program is
// brought near its address-space limit: each copy enters with the whole
// mesh or is refused with one box; at that limit and at the exact one,
// Save writes the document or says why and keeps the old file whole,
// Publish and Open show their dialog or a box, and Quit asks and ends.
TEST_F(MemoryLimitJourney, CopiesSavesAndQuittingAtTheLimitLoseNothing) {
  const std::string folder = driver_.DocumentsFolder() + "/";
  constexpr int kFaces = 400000;
  // Room for a few copies of the model, not for all of them.
  constexpr std::int64_t kMargin = 320 * kMiB;
  const std::string path = BigMeshDocument(folder + "model.omb", kFaces);
  StartWith(path);
  driver_.Click(kObjectList.x() + 40, kObjectList.y() + 8);
  SteadyViews();
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "memory_opened");

  ASSERT_TRUE(driver_.LimitProgramMemory(kMargin));
  int refused = 0;
  int boxes = 0;
  constexpr int kCopies = 6;
  for (int round = 0; round < kCopies; ++round) {
    SCOPED_TRACE(round);
    const std::vector<std::string> seen = CloneWithOwnMesh(round);
    ASSERT_TRUE(driver_.ProgramRunning()) << driver_.ProgramErrors();
    boxes += static_cast<int>(seen.size());
    refused += seen.empty() ? 0 : 1;
  }
  EXPECT_EQ(boxes, refused) << "one box a refused copy";
  EXPECT_GT(refused, 0) << "no copy was refused: the limit did not bite";
  EXPECT_LT(refused, kCopies) << "no copy was made";
  std::printf("%d of %d copies refused\n", refused, kCopies);
  EXPECT_EQ(MemoryBoxWords().size(), static_cast<std::size_t>(refused));
  ExpectEveryMemoryBoxNamesTheLimit();

  // At the limit and at the exact limit: Save, Publish, Open.
  for (const std::int64_t margin : {std::int64_t{-2}, std::int64_t{0}}) {
    SCOPED_TRACE(margin);
    if (margin == 0) ASSERT_TRUE(driver_.LimitProgramMemory(0));
    driver_.PressKey(XK_s, KJourneyDriver::kControl);
    const std::vector<std::string> saved = AnswerUntilOnlyTheWindowIsLeft();
    ASSERT_TRUE(driver_.ProgramRunning()) << driver_.ProgramErrors();
    std::vector<int> faces;
    ASSERT_TRUE(SavedFaces(path, faces)) << "the document does not load";
    for (const int f : faces) EXPECT_EQ(f, kFaces) << "a mesh saved without its faces";
    EXPECT_EQ(faces.size(), static_cast<std::size_t>(1 + kCopies - refused)) << "the copies made";
    if (!saved.empty()) EXPECT_EQ(saved, std::vector<std::string>{"Error"});
    std::printf("margin %lld: %zu objects saved, %zu boxes at the save\n",
                static_cast<long long>(margin), faces.size(), saved.size());
    for (const auto& command : {std::pair{XK_F12, "Publish"}, std::pair{XK_o, "Open"}}) {
      SCOPED_TRACE(command.second);
      driver_.PressKey(command.first, command.first == XK_o ? KJourneyDriver::kControl : 0);
      const std::vector<std::string> seen = AnswerUntilOnlyTheWindowIsLeft();
      ASSERT_TRUE(driver_.ProgramRunning()) << driver_.ProgramErrors();
      EXPECT_FALSE(seen.empty()) << "neither the dialog nor a box";
    }
  }
  EXPECT_EQ(Count(Lower(driver_.ProgramErrors()), "ombrisk3d: error:"), 0)
      << "a box went to standard error: " << driver_.ProgramErrors();

  // A change (the last copy undone), then Ctrl+Q at the exact limit: the
  // question, and the end.
  driver_.PressKey(XK_z, KJourneyDriver::kControl);
  Barrier();
  Quit(Asks::kYes);
  EXPECT_EQ(Count(Lower(driver_.ProgramErrors()), "ombrisk3d: confirm:"), 0);
}

// Right after a large document is opened, at the exact limit: each of the
// three file dialogs opens, or the box says that memory ran out; none does
// nothing, and no box goes to standard error instead.
TEST_F(MemoryLimitJourney, TheFileDialogsAtTheExactLimitAfterAnOpenShowTheirBox) {
  const std::string path = BigMeshDocument(driver_.DocumentsFolder() + "/model.omb", 400000);
  StartWith(path);
  SteadyViews();
  ASSERT_TRUE(driver_.LimitProgramMemory(0));
  ASSERT_NO_FATAL_FAILURE(PressTheFileDialogs());
  EXPECT_EQ(Count(Lower(driver_.ProgramErrors()), "ombrisk3d: error:"), 0)
      << "a box went to standard error: " << driver_.ProgramErrors();
  ASSERT_TRUE(driver_.LimitProgramMemory(-1));
  Quit();
}

// A box of many faces whose segments go up a step once its program is at
// its exact address-space limit, then undone and redone there: each command
// goes through whole or is refused with one box, the mesh is never lost,
// and the document saved once the limit is lifted holds what the completed
// steps made.
TEST_F(MemoryLimitJourney, APrimitivesRebuildAndItsUndoAtTheLimitKeepTheMesh) {
  Start();
  const QImage empty = SteadyViews();
  CreateGeometry(4);  // a box
  driver_.Click(kBoxSegments.x(), kBoxSegments.y());
  driver_.PressKey(XK_a, KJourneyDriver::kControl);
  driver_.TypeText("99");
  driver_.PressKey(XK_Escape);
  SteadyViews();

  ASSERT_TRUE(driver_.LimitProgramMemory(0));
  // The segments the scene should hold, with the values its parameter
  // steps would go back and forth to.
  int segments = 99;
  std::vector<int> undo = {1};
  std::vector<int> redo;
  int refusals = 0;
  const auto command = [&](const char* name, const std::function<void()>& press) {
    SCOPED_TRACE(name);
    press();
    const std::vector<std::string> seen = AnswerUntilOnlyTheWindowIsLeft();
    EXPECT_TRUE(driver_.ProgramRunning())
        << "ended with status " << driver_.WaitForExit(0) << ": " << driver_.ProgramErrors();
    EXPECT_LE(seen.size(), 1u) << "more than one box for one command";
    if (!seen.empty()) EXPECT_EQ(seen.front(), "Error");
    refusals += seen.empty() ? 0 : 1;
    std::printf("%s: %s\n", name, seen.empty() ? "done" : "refused");
    return seen.empty();
  };
  if (command("a step up", [&] {
        driver_.Click(kBoxSegments.x(), kBoxSegments.y());
        driver_.PressKey(XK_Up);
      })) {
    undo.push_back(segments);
    segments = 100;
  }
  // The entry ends on what the field shows.
  command("the entry's end", [&] { driver_.PressKey(XK_Escape); });
  if (command("undo", [&] { driver_.PressKey(XK_z, KJourneyDriver::kControl); })) {
    redo.push_back(segments);
    segments = undo.back();
    undo.pop_back();
  }
  if (command("redo",
              [&] { driver_.PressKey(XK_z, KJourneyDriver::kControl | KJourneyDriver::kShift); }) &&
      !redo.empty()) {
    undo.push_back(segments);
    segments = redo.back();
    redo.pop_back();
  }
  // The box is still drawn.
  const QImage views = SteadyViews();
  EXPECT_GT(KJourneyDriver::DifferingShare(views, empty, 8), 0.01) << "the box is gone";

  ASSERT_TRUE(driver_.LimitProgramMemory(-1));
  // No box came late.
  EXPECT_TRUE(AnswerUntilOnlyTheWindowIsLeft().empty());
  EXPECT_EQ(Count(Lower(driver_.ProgramErrors()), "ombrisk3d: error:"), 0)
      << "a box went to standard error: " << driver_.ProgramErrors();
  Barrier();
  const std::string path = driver_.DocumentsFolder() + "/rebuilt.omb";
  driver_.PressKey(XK_s, KJourneyDriver::kControl | KJourneyDriver::kShift);
  ASSERT_TRUE(ChooseInFileDialog(driver_, "Save As", path));
  ASSERT_TRUE(KJourneyDriver::WaitUntil([&] { return std::filesystem::exists(path); }, kBoxMs));
  std::vector<int> faces;
  ASSERT_TRUE(SavedFaces(path, faces));
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0], 6 * segments * segments * 2);
  Quit();
}

// A binary STL file of a grid of the triangles, each two a square cell.
std::string GridStl(const std::string& path, int triangles) {
  std::ofstream out(path, std::ios::binary);
  const char header[80] = {};
  out.write(header, sizeof header);
  const auto u32 = static_cast<std::uint32_t>(triangles);
  out.write(reinterpret_cast<const char*>(&u32), 4);
  const int side = static_cast<int>(std::sqrt(triangles / 2)) + 1;
  for (int t = 0; t < triangles; ++t) {
    const int cell = t / 2;
    const float x = static_cast<float>(cell % side);
    const float y = static_cast<float>(cell / side);
    const float corners[2][9] = {{x, y, 0, x + 1, y, 0, x + 1, y + 1, 0},
                                 {x, y, 0, x + 1, y + 1, 0, x, y + 1, 0}};
    const float normal[3] = {0, 0, 1};
    out.write(reinterpret_cast<const char*>(normal), sizeof normal);
    out.write(reinterpret_cast<const char*>(corners[t % 2]), sizeof corners[0]);
    const std::uint16_t attributes = 0;
    out.write(reinterpret_cast<const char*>(&attributes), 2);
  }
  return path;
}

// A model file of many faces imported while its program is at its limit,
// the name chosen while there was room: the model comes in whole or the
// import is refused with one box, and the scene saved afterwards holds no
// empty mesh.
TEST_F(MemoryLimitJourney, AnImportAtTheLimitComesInWholeOrNotAtAll) {
  const std::string folder = driver_.DocumentsFolder() + "/";
  constexpr int kTriangles = 600000;
  const std::string model = GridStl(folder + "grid.stl", kTriangles);
  Start();
  std::size_t imported = 0;
  for (const std::int64_t margin :
       {std::int64_t{768} * kMiB, std::int64_t{64} * kMiB, std::int64_t{0}}) {
    SCOPED_TRACE(margin);
    driver_.Click(kGeometryTab.x(), kGeometryTab.y());
    driver_.Click(kImportGeometry.x(), kImportGeometry.y());
    ASSERT_TRUE(ChooseInFileDialog(driver_, "Open", model));
    const QRect options = DialogPlace(driver_, "Import geometry parameters");
    ASSERT_FALSE(options.isEmpty()) << "no import options";
    driver_.WaitForSteady(options, kBoxMs);
    ASSERT_TRUE(driver_.LimitProgramMemory(margin));
    driver_.ClickScreen(options.x() + 311, options.y() + 321);  // "Import"
    ASSERT_TRUE(driver_.WaitForNoWindowTitled("Import geometry parameters", kBoxMs));
    const std::vector<std::string> seen = AnswerUntilOnlyTheWindowIsLeft();
    ASSERT_TRUE(driver_.ProgramRunning()) << driver_.ProgramErrors();
    EXPECT_LE(seen.size(), 1u);
    imported += seen.empty() ? 1 : 0;
    std::printf("import at +%lld MiB: %s\n", static_cast<long long>(margin / kMiB),
                seen.empty() ? "imported" : "refused");
    // A refusal for memory names the limit that is short with its size.
    if (!seen.empty()) {
      const std::vector<std::string> words = LogLines("not imported: The file needs more memory");
      ASSERT_FALSE(words.empty()) << "the refusal was not for memory";
      const std::string& last = words.back();
      EXPECT_TRUE((last.find("under its address space limit (") != std::string::npos ||
                   last.find("under its data size limit (") != std::string::npos) &&
                  last.find("iB, ulimit -") != std::string::npos)
          << last;
      std::printf("  %s\n", last.c_str());
    }
    ASSERT_TRUE(driver_.LimitProgramMemory(-1));
  }
  // Under the data size limit alone (ulimit -d), at the exact limit: the
  // refusal names that limit.
  driver_.Click(kGeometryTab.x(), kGeometryTab.y());
  driver_.Click(kImportGeometry.x(), kImportGeometry.y());
  ASSERT_TRUE(ChooseInFileDialog(driver_, "Open", model));
  const QRect options = DialogPlace(driver_, "Import geometry parameters");
  ASSERT_FALSE(options.isEmpty()) << "no import options";
  driver_.WaitForSteady(options, kBoxMs);
  ASSERT_TRUE(driver_.LimitProgramMemory(0, true));
  driver_.ClickScreen(options.x() + 311, options.y() + 321);  // "Import"
  ASSERT_TRUE(driver_.WaitForNoWindowTitled("Import geometry parameters", kBoxMs));
  const std::vector<std::string> seen = AnswerUntilOnlyTheWindowIsLeft();
  ASSERT_TRUE(driver_.ProgramRunning()) << driver_.ProgramErrors();
  ASSERT_EQ(seen, std::vector<std::string>{"Error"}) << "imported at the exact data size limit";
  const std::vector<std::string> words = LogLines("not imported: The file needs more memory");
  ASSERT_FALSE(words.empty()) << "the refusal was not for memory";
  EXPECT_NE(words.back().find("under its data size limit ("), std::string::npos) << words.back();
  EXPECT_NE(words.back().find("iB, ulimit -d)"), std::string::npos) << words.back();
  std::printf("import at the data size limit:\n  %s\n", words.back().c_str());
  ASSERT_TRUE(driver_.LimitProgramMemory(-1));
  Barrier();
  const std::string path = folder + "imported.omb";
  driver_.PressKey(XK_s, KJourneyDriver::kControl | KJourneyDriver::kShift);
  ASSERT_TRUE(ChooseInFileDialog(driver_, "Save As", path));
  ASSERT_TRUE(KJourneyDriver::WaitUntil([&] { return std::filesystem::exists(path); }, kBoxMs));
  std::vector<int> faces;
  ASSERT_TRUE(SavedFaces(path, faces));
  EXPECT_EQ(faces.size(), imported);
  EXPECT_GT(imported, 0u) << "not even the import with room went through";
  for (const int f : faces) EXPECT_EQ(f, kTriangles) << "a model saved without all its faces";
  EXPECT_EQ(Count(Lower(driver_.ProgramErrors()), "ombrisk3d: error:"), 0)
      << "a box went to standard error: " << driver_.ProgramErrors();
  Quit(Asks::kMaybe);
}

// Save As right after a large import, with the program at its exact
// limit: the Save dialog opens (lent the room kept back for the boxes) and
// the document is written whole, or the dialog or the save is refused with
// one box; the program goes on, no box goes to standard error, and once the
// limit is lifted the scene is saved with the whole model.
TEST_F(MemoryLimitJourney, SaveAsAfterALargeImportAtTheLimitSavesOrSaysWhy) {
  const std::string folder = driver_.DocumentsFolder() + "/";
  constexpr int kTriangles = 600000;
  const std::string model = GridStl(folder + "grid.stl", kTriangles);
  Start();
  driver_.Click(kGeometryTab.x(), kGeometryTab.y());
  driver_.Click(kImportGeometry.x(), kImportGeometry.y());
  ASSERT_TRUE(ChooseInFileDialog(driver_, "Open", model));
  const QRect options = DialogPlace(driver_, "Import geometry parameters");
  ASSERT_FALSE(options.isEmpty()) << "no import options";
  driver_.WaitForSteady(options, kBoxMs);
  driver_.ClickScreen(options.x() + 311, options.y() + 321);  // "Import"
  ASSERT_TRUE(driver_.WaitForNoWindowTitled("Import geometry parameters", kBoxMs));
  ASSERT_TRUE(AnswerUntilOnlyTheWindowIsLeft().empty()) << "the import was refused";
  SteadyViews();

  ASSERT_TRUE(driver_.LimitProgramMemory(0));
  const std::string path = folder + "limited.omb";
  driver_.PressKey(XK_s, KJourneyDriver::kControl | KJourneyDriver::kShift);
  std::vector<std::string> seen;
  if (driver_.WaitForWindowTitled("Save As", kBoxMs / 4)) {
    ASSERT_TRUE(ChooseInFileDialog(driver_, "Save As", path));
    seen = AnswerUntilOnlyTheWindowIsLeft();
  } else {
    seen = AnswerUntilOnlyTheWindowIsLeft();
    EXPECT_EQ(seen, std::vector<std::string>{"Error"}) << "neither the dialog nor a box";
  }
  ASSERT_TRUE(driver_.ProgramRunning()) << driver_.ProgramErrors();
  EXPECT_LE(seen.size(), 1u);
  std::vector<int> faces;
  if (std::filesystem::exists(path)) {
    ASSERT_TRUE(SavedFaces(path, faces)) << "a document that does not load";
    EXPECT_EQ(faces, std::vector<int>{kTriangles});
  }
  std::printf("Save As at the limit: %s\n", std::filesystem::exists(path) ? "saved" : "refused");
  ExpectEveryMemoryBoxNamesTheLimit();
  EXPECT_EQ(Count(Lower(driver_.ProgramErrors()), "ombrisk3d: error:"), 0)
      << "a box went to standard error: " << driver_.ProgramErrors();

  ASSERT_TRUE(driver_.LimitProgramMemory(-1));
  Barrier();
  const std::string kept = folder + "kept.omb";
  driver_.PressKey(XK_s, KJourneyDriver::kControl | KJourneyDriver::kShift);
  ASSERT_TRUE(ChooseInFileDialog(driver_, "Save As", kept));
  ASSERT_TRUE(KJourneyDriver::WaitUntil([&] { return std::filesystem::exists(kept); }, kBoxMs));
  faces.clear();
  ASSERT_TRUE(SavedFaces(kept, faces));
  EXPECT_EQ(faces, std::vector<int>{kTriangles});
  Quit();
}

}  // namespace
