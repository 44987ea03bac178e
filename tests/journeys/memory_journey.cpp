// Memory running out, met as a user meets it, by the release program (the
// test program, built with AddressSanitizer, is never limited): started
// under address-space limits too tight for a start, it says so and ends;
// started under a generous limit it runs, and brought to its limits while
// the user opens the file dialogs and publishes, it neither crashes nor
// loses the scene.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "history/khistory.h"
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

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

class MemoryJourney : public JourneyTest {
 protected:
  // Answers whatever the program shows after a command until only the main
  // window is left: a file dialog is cancelled, the question to save the
  // scene answered No, an error box closed. The titles seen, in order.
  std::vector<std::string> AnswerUntilOnlyTheWindowIsLeft() {
    std::vector<std::string> seen;
    for (int quiet = 0; quiet < 10 && driver_.ProgramRunning();) {
      std::string shown;
      for (const std::string& title : driver_.ShownTitles())
        if (title.find("Ombrisk3D") == std::string::npos) shown = title;
      if (shown.empty()) {
        ++quiet;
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
};

// Limits below what a start takes: a line on standard error and status 1 at
// once, where the start crashed in the font matching or the software
// renderer, or waited for ever. The second limit is just under the room
// the first start said a start takes, which grows with the processors.
TEST_F(MemoryJourney, AStartWithoutTheMemoryItTakesSaysSoAndEnds) {
  // Starts under the limit; the program's standard error, lower case.
  const auto refused = [&](std::int64_t limit) {
    SCOPED_TRACE(limit / kMiB);
    driver_.SetStartLimit(limit);
    std::string why;
    EXPECT_TRUE(driver_.StartProgram({}, &why)) << why;
    EXPECT_EQ(driver_.WaitForExit(kEndMs), 1);
    return Lower(driver_.ProgramErrors());
  };
  const std::string errors = refused(320 * kMiB);
  ASSERT_EQ(Count(errors, "not enough memory to start"), 1) << errors;
  const std::string takes = "a start takes ";
  const std::size_t at = errors.rfind(takes);
  ASSERT_NE(at, std::string::npos) << errors;
  const std::int64_t room = std::atoll(errors.c_str() + at + takes.size()) * kMiB;
  ASSERT_GT(room, 336 * kMiB) << errors;
  const std::string again = refused(room - 16 * kMiB);
  EXPECT_EQ(Count(again, "not enough memory to start"), 2) << again;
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
  }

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

}  // namespace
