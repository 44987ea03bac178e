// Programs ended by signals, as a logout ends them: two windows of one user
// with unsaved scenes of the same name, ended by one signal, each keep a
// copy of their own, which the next start offers in one question; a second
// signal during the copy of a large scene waits for the copy; and what a run
// killed during its copy left is cleared at the next start.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "journeys/journeydocument.h"
#include "journeys/journeyfixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class SessionEndJourney : public JourneyTest {
 protected:
  fs::path State() { return fs::path(driver_.Home()) / ".local/state/ombrisk3d"; }

  // What the daily logs of the state folder gained since the offset, which
  // then moves to their end.
  std::string LogSince(std::size_t& offset) {
    std::vector<fs::path> logs;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(State(), ignored))
      if (entry.path().extension() == ".log") logs.push_back(entry.path());
    std::sort(logs.begin(), logs.end());
    std::stringstream text;
    for (const fs::path& log : logs) text << std::ifstream(log, std::ios::binary).rdbuf();
    const std::string all = text.str();
    const std::string since = offset < all.size() ? all.substr(offset) : std::string();
    offset = all.size();
    return since;
  }

  // The names in the state folder besides its logs, sorted.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(State(), ignored))
      if (entry.path().extension() != ".log") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++count;
    return count;
  }

  // Starts the program, which offers the copies in one question, and
  // answers No (which deletes them all); no second question follows, and
  // the log must name each deleted.
  void StartAndDeclineCopies(const std::vector<fs::path>& copies, std::size_t& logged) {
    Start({}, true);
    ASSERT_TRUE(driver_.WaitForWindowTitled("Confirm", kStartMs))
        << "the copies are not offered; " << driver_.ProgramErrors();
    PressIn("Confirm", XK_n);
    ASSERT_TRUE(KJourneyDriver::WaitUntil(
        [&] {
          return std::none_of(copies.begin(), copies.end(),
                              [](const fs::path& copy) { return fs::exists(copy); });
        },
        kBoxMs))
        << "No did not delete every copy";
    ASSERT_TRUE(driver_.WaitForKeyboard("Ombrisk3D", kStartMs)) << "the window is not active";
    for (const std::string& title : driver_.ShownTitles())
      EXPECT_EQ(title.find("Confirm"), std::string::npos) << "a second question";
    // The program writes the line once the copy is gone.
    const auto deleted = [&](const std::string& log, const fs::path& copy) {
      return Count(log, "The recovered scene '" + copy.string() + "' was deleted");
    };
    std::string log;
    KJourneyDriver::WaitUntil(
        [&] {
          log += LogSince(logged);
          return std::all_of(copies.begin(), copies.end(),
                             [&](const fs::path& copy) { return deleted(log, copy) > 0; });
        },
        kBoxMs);
    for (const fs::path& copy : copies) EXPECT_EQ(deleted(log, copy), 1) << log;
  }
};

class TwoProgramsEndJourney : public SessionEndJourney {};

// Two programs of one user, on displays of their own, each with a box in a
// scene never saved, ended by one signal: every round both copies are kept
// whole under names of their own, the log names each, nothing else is left
// in the state folder, and the next start offers both in one question.
TEST_F(TwoProgramsEndJourney, TwoWindowsEndedByOneSignalEachKeepTheirCopy) {
  KJourneyDriver other;
  std::string why;
  ASSERT_TRUE(other.StartServer(&why)) << why;
  // The second program runs in the first one's home.
  const std::string home = driver_.Home();
  for (const std::string& variable :
       {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
        "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CACHE_HOME=" + home + "/.cache",
        "XDG_RUNTIME_DIR=" + home + "/run"})
    other.AddProgramVariable(variable);
  const std::vector<fs::path> copies = {State() / "Untitled (recovered).omb",
                                        State() / "Untitled (recovered 2).omb"};
  // As Files() sorts them.
  const std::vector<std::string> names = {copies[1].filename().string(),
                                          copies[0].filename().string()};
  constexpr int kRounds = 20;
  std::size_t logged = 0;
  const Clock::time_point began = Clock::now();
  Start();
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    // The first program's start (but the first) declined the last round's
    // copies: the second finds none to offer.
    if (round > 0) ASSERT_NO_FATAL_FAILURE(StartAndDeclineCopies(copies, logged));
    ASSERT_NO_FATAL_FAILURE(StartOn(other));
    ASSERT_NO_FATAL_FAILURE(CreateGeometry(4));
    ASSERT_NO_FATAL_FAILURE(CreateGeometryOn(other, 4));
    ASSERT_NO_FATAL_FAILURE(Barrier());
    ASSERT_NO_FATAL_FAILURE(BarrierOn(other));
    // One signal for both, as `kill -TERM <first> <second>` sends it.
    ASSERT_TRUE(driver_.SignalProgram(SIGTERM));
    ASSERT_TRUE(other.SignalProgram(SIGTERM));
    ASSERT_EQ(driver_.WaitForExit(kEndMs), 128 + SIGTERM) << driver_.ProgramErrors();
    ASSERT_EQ(other.WaitForExit(kEndMs), 128 + SIGTERM) << other.ProgramErrors();
    EXPECT_EQ(Files(), names);
    for (const fs::path& copy : copies) {
      std::vector<int> faces;
      EXPECT_TRUE(journeydocument::SavedFaces(copy.string(), faces)) << copy;
      EXPECT_EQ(faces.size(), 1u) << copy;
    }
    const std::string log = LogSince(logged);
    EXPECT_EQ(Count(log,
                    "KSceneRecovery::Keep The modified scene (a scene without a name) was kept "
                    "in '"),
              2)
        << log;
    for (const fs::path& copy : copies)
      EXPECT_EQ(Count(log, "was kept in '" + copy.string() + "'"), 1) << log;
  }
  // The last round's copies opened: one question, whose Yes moves both into
  // the working folder whole and opens the first, which the title names; no
  // second question replaces it.
  Start({}, true);
  ASSERT_TRUE(driver_.WaitForWindowTitled("Confirm", kStartMs)) << driver_.ProgramErrors();
  QImage question;
  driver_.WaitForSteady(QRect(0, 0, 1280, 1024), 10000, &question);
  KJourneyDriver::SaveArtifact(question, "recovered_copies_question");
  PressIn("Confirm", XK_Return);
  const fs::path working = fs::path(driver_.DocumentsFolder()) / "Quarnell/Ombrisk";
  const std::string opened = (working / "Untitled (recovered).omb").string();
  ASSERT_TRUE(KJourneyDriver::WaitUntil(
      [&] { return driver_.Title().find(opened) != std::string::npos; }, kStartMs))
      << driver_.Title();
  ASSERT_TRUE(driver_.WaitForKeyboard("Ombrisk3D", kStartMs)) << "the window is not active";
  for (const std::string& title : driver_.ShownTitles())
    EXPECT_EQ(title.find("Confirm"), std::string::npos) << "a second question";
  EXPECT_NE(driver_.Title().find(opened), std::string::npos) << driver_.Title();
  EXPECT_TRUE(Files().empty());
  for (const char* name : {"Untitled (recovered).omb", "Untitled (recovered 2).omb"}) {
    std::vector<int> faces;
    EXPECT_TRUE(journeydocument::SavedFaces((working / name).string(), faces)) << name;
    EXPECT_EQ(faces.size(), 1u) << name;
  }
  Quit();
  std::printf("%d rounds in %.1f s\n", kRounds,
              std::chrono::duration<double>(Clock::now() - began).count());
}

class LargeSceneEndJourney : public SessionEndJourney {};

// A large document changed and ended by two signals, the second while the
// copy is being written (as soon as it is seen under way: on a quick machine
// a copy of this size takes less than 50 ms): the second waits for the copy,
// which is kept whole, and nothing else is left. Killed during its copy (SIGKILL,
// which no program can wait for), a run leaves its claim on the copy's name
// and the copy's temporary file; the next start clears both and offers
// nothing.
TEST_F(LargeSceneEndJourney, ASecondSignalDuringTheCopyWaitsAndWhatAKillLeftIsCleared) {
  constexpr int kFaces = 1070000;
  const std::string document =
      journeydocument::BigMeshDocument(driver_.DocumentsFolder() + "/model.omb", kFaces);
  std::printf("the document: %.1f MB\n", static_cast<double>(fs::file_size(document)) / 1e6);
  const fs::path copy = State() / "model (recovered).omb";
  const std::regex temporary(R"(model \(recovered\)\.omb\.~[A-Za-z0-9]{6})");
  const auto writing = [&] {
    for (const std::string& name : Files())
      if (std::regex_match(name, temporary)) return true;
    return false;
  };
  const Clock::time_point began = Clock::now();
  std::size_t logged = 0;
  StartWith(document);
  CreateGeometry(4);
  Barrier();
  LogSince(logged);
  ASSERT_TRUE(driver_.SignalProgram(SIGTERM));
  const Clock::time_point first = Clock::now();
  // The copy under way: its temporary file there and its claim still empty.
  bool seen = false;
  while (!(seen = writing()) && Clock::now() - first < std::chrono::milliseconds(kEndMs))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(seen) << "no copy is written";
  const bool underWay = writing() && fs::exists(copy) && fs::file_size(copy) == 0;
  ASSERT_TRUE(driver_.SignalProgram(SIGTERM));
  const double apart = std::chrono::duration<double, std::milli>(Clock::now() - first).count();
  EXPECT_TRUE(underWay) << "the copy was done before the second signal";
  ASSERT_EQ(driver_.WaitForExit(kEndMs), 128 + SIGTERM) << driver_.ProgramErrors();
  EXPECT_EQ(Files(), std::vector<std::string>{copy.filename().string()});
  std::vector<int> faces;
  EXPECT_TRUE(journeydocument::SavedFaces(copy.string(), faces));
  std::sort(faces.begin(), faces.end());
  EXPECT_EQ(faces, (std::vector<int>{12, kFaces}));
  const std::string log = LogSince(logged);
  EXPECT_EQ(Count(log, "The modified scene " + document + " was kept in '" + copy.string() + "'"),
            1)
      << log;
  std::printf("the signals %.0f ms apart\n", apart);
  fs::remove(copy);

  StartWith(document);
  CreateGeometry(4);
  Barrier();
  ASSERT_TRUE(driver_.SignalProgram(SIGTERM));
  ASSERT_TRUE(KJourneyDriver::WaitUntil(writing, kEndMs)) << "no copy is written";
  ASSERT_TRUE(driver_.SignalProgram(SIGKILL));
  ASSERT_EQ(driver_.WaitForExit(kEndMs), 128 + SIGKILL);
  const std::vector<std::string> left = Files();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0], copy.filename().string());
  EXPECT_EQ(fs::file_size(copy), 0u);
  EXPECT_TRUE(std::regex_match(left[1], temporary)) << left[1];

  Start();
  Barrier();
  EXPECT_TRUE(Files().empty());
  for (const std::string& title : driver_.ShownTitles())
    EXPECT_EQ(title.find("Confirm"), std::string::npos) << "an empty claim was offered";
  EXPECT_EQ(Count(LogSince(logged), "left by a run cut short"), 2);
  Quit();
  std::printf("the journey took %.1f s\n",
              std::chrono::duration<double>(Clock::now() - began).count());
}

}  // namespace
