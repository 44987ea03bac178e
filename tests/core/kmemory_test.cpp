#include "core/kmemory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "core/kfileproblem.h"
#include "core/kmemoryroom.h"
#include "core/kmemoryshortage.h"
#include "support/logcapture.h"

namespace {

// Runs out of memory in its constructor after it allocated a part.
struct Greedy {
  explicit Greedy(bool fail) : part(16, 'x') {
    if (fail) throw std::bad_alloc();
  }
  std::string part;
};

TEST(MakeUniqueOrLog, AFailedConstructionIsLoggedAndGivesNull) {
  LogCapture log;
  auto made = MakeUniqueOrLog<Greedy>("KThing::Make Memory error", false);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->part, std::string(16, 'x'));
  EXPECT_EQ(MakeUniqueOrLog<Greedy>("KThing::Make Memory error", true), nullptr);
  EXPECT_EQ(MakeUniqueOrLog<Greedy>(nullptr, true), nullptr) << "no line of its own";
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"KThing::Make Memory error"});
}

TEST(AllocateOrLog, KeepsWhatWasDoneBeforeMemoryRanOut) {
  LogCapture log;
  std::vector<int> values;
  EXPECT_TRUE(AllocateOrLog("KThing::Grow Memory error", [&] { values.assign(3, 7); }));
  EXPECT_FALSE(AllocateOrLog("KThing::Grow Memory error", [&] {
    values.push_back(8);
    throw std::bad_alloc();
  }));
  EXPECT_EQ(values, (std::vector<int>{7, 7, 7, 8}));
  EXPECT_FALSE(TryAllocate([] { throw std::bad_alloc(); }));
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"KThing::Grow Memory error"});
}

// Large pages are given up only where a memory balloon reports free pages
// to the host; any other device, a balloon without that feature, a short or
// missing file, or no devices at all leave them on.
TEST(LargePagesPay, NotWhereABalloonReportsFreePages) {
  struct Device {
    const char* id;
    const char* features;  // null: no file
  };
  struct Case {
    const char* name;
    std::vector<Device> devices;
    bool pay;
  };
  const std::vector<Case> cases = {
      {"a reporting balloon", {{"0x0001", "11000101"}, {"0x0005", "0110010100"}}, false},
      {"a balloon that does not report", {{"0x0005", "0111000000"}}, true},
      {"another device with the same bit", {{"0x0002", "0010011001"}}, true},
      {"a short feature list", {{"0x0005", "01100"}}, true},
      {"no feature file", {{"0x0005", nullptr}}, true},
      {"no devices", {}, true},
  };
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("ombrisk-virtio-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    for (std::size_t i = 0; i < c.devices.size(); ++i) {
      const std::filesystem::path folder = root / ("virtio" + std::to_string(i));
      std::filesystem::create_directory(folder);
      std::ofstream(folder / "device") << c.devices[i].id << "\n";
      if (c.devices[i].features != nullptr)
        std::ofstream(folder / "features") << c.devices[i].features << "\n";
    }
    EXPECT_EQ(LargePagesPayUnder(root.c_str()), c.pay) << c.name;
  }
  std::filesystem::remove_all(root);
  EXPECT_TRUE(LargePagesPayUnder((root / "none").c_str())) << "no such folder";
}

constexpr std::int64_t MiB = std::int64_t{1} << 20;

std::int64_t StatusBytes(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::string(field).size())) * 1024;
  return -1;
}

// Under a limit of the process, the limit is what bounds its room, named
// with its size: a child whose address space or data size is limited to
// what it holds and 256 MiB more. (The machine of the test has more memory
// free than that.)
TEST(KMemoryRoom, TheTightestBoundIsTheProcesssLimitUnderOne) {
  struct Case {
    int resource;
    const char* used;
    KMemoryRoom::Kind kind;
    const char* words;  // how a shortage read then names it
  };
  for (const Case& c :
       {Case{RLIMIT_AS, "VmSize:", KMemoryRoom::Kind::AddressSpace, "address space limit ("},
        Case{RLIMIT_DATA, "VmData:", KMemoryRoom::Kind::DataSize, "data size limit ("}}) {
    SCOPED_TRACE(c.used);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      rlimit limit{};
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(StatusBytes(c.used) + 256 * MiB);
      if (StatusBytes(c.used) < 0 || ::setrlimit(c.resource, &limit) != 0) ::_exit(90);
      const KMemoryRoom::Bound bound = KMemoryRoom::Tightest();
      if (bound.kind != c.kind) ::_exit(1);
      if (bound.limit != static_cast<std::int64_t>(limit.rlim_cur)) ::_exit(2);
      // (What the child holds moves a little between the limit and the
      // reading.)
      if (std::abs(bound.room - 256 * MiB) > 64 * MiB) ::_exit(3);
      if (std::abs(KMemoryRoom::Available() - bound.room) > 64 * MiB) ::_exit(4);
      if (KMemoryRoom::ProcessLimit().kind != c.kind) ::_exit(5);
      // A shortage read at a refusal names that limit with its size, and
      // what is left beside what was needed.
      const std::string text = KMemoryShortage::Needing(512 * MiB).FileText();
      const std::string size = KMemoryRoom::SizeText(bound.limit);
      if (text.find(std::string(c.words) + size + ", ulimit -") == std::string::npos) ::_exit(6);
      if (text.find(": it would take 512 MiB, and ") == std::string::npos) ::_exit(7);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// The memory message names what is short, with the limit's size (the
// machine's free memory for the machine), in the file's words, a
// command's and the start's; a program's own limit is no memory's.
TEST(KMemoryRoom, TheMemoryMessageNamesTheBoundThatIsShort) {
  const std::string clause = "it would build 960000 faces (at most 620000)";
  struct Case {
    KMemoryRoom::Bound bound;
    std::string than;
  };
  const Case cases[] = {
      {{}, "this machine has"},
      {{KMemoryRoom::Kind::Machine, 300 * MiB, -1}, "this machine has free (300 MiB)"},
      {{KMemoryRoom::Kind::AddressSpace, 0, 8192 * MiB},
       "this process may take under its address space limit (8.0 GiB, ulimit -v)"},
      {{KMemoryRoom::Kind::DataSize, 12 * MiB, 1536 * MiB},
       "this process may take under its data size limit (1.5 GiB, ulimit -d)"},
      {{KMemoryRoom::Kind::ControlGroup, 40 * MiB, 12288 * MiB},
       "the memory limit of the program's control group allows (12 GiB)"},
  };
  for (const Case& c : cases) {
    const KMemoryShortage shortage = KMemoryShortage::WithBound(c.bound, clause);
    const KFileProblem problem = KFileProblem::OutOfMemory(shortage);
    EXPECT_EQ(problem.GetKind(), KFileProblem::Kind::OutOfMemory);
    EXPECT_EQ(problem.Text(), "The file needs more memory than " + c.than + ": " + clause + ".");
    EXPECT_EQ(shortage.CommandText(), "Not enough memory: the command needs more than " + c.than +
                                          ": " + clause + ". The scene is kept.");
    EXPECT_EQ(shortage.StartText(), "Not enough memory to start: the program needs more than " +
                                        c.than + ": " + clause + ".");
  }
  EXPECT_EQ(KFileProblem::OutOfMemory(
                KMemoryShortage::WithBound({KMemoryRoom::Kind::DataSize, 0, 300 * MiB}))
                .Text(),
            "The file needs more memory than this process may take under its data size limit "
            "(300 MiB, ulimit -d).");
  const KFileProblem large = KFileProblem::TooLarge("it holds more than 5 vertices and faces");
  EXPECT_EQ(large.GetKind(), KFileProblem::Kind::TooLarge);
  EXPECT_EQ(large.Text(), "The file is too large: it holds more than 5 vertices and faces.");
  const std::pair<std::int64_t, const char*> sizes[] = {
      {0, "nothing"},           {512 * 1024, "less than 1 MiB"}, {293 * MiB + 1, "293 MiB"},
      {1023 * MiB, "1023 MiB"}, {1536 * MiB, "1.5 GiB"},         {20480 * MiB, "20 GiB"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(KMemoryRoom::SizeText(bytes), text) << bytes;
}

// Where the room is short, what a step takes is rounded up and the room
// down in their units, so that the figures never read as equal or turned
// round; where it is not, both go to the nearest.
TEST(KMemoryRoom, AShortfallReadsAsOne) {
  constexpr std::int64_t GiB = 1024 * MiB;
  using Rounding = KMemoryRoom::Rounding;
  struct Size {
    std::int64_t bytes;
    const char* nearest;
    const char* up;
    const char* down;
  };
  const Size sizes[] = {
      {0, "nothing", "nothing", "nothing"},
      {1, "less than 1 MiB", "1 MiB", "less than 1 MiB"},
      {MiB, "1 MiB", "1 MiB", "1 MiB"},
      {16 * MiB + MiB / 2, "17 MiB", "17 MiB", "16 MiB"},
      {16 * MiB + MiB / 2 - 1, "16 MiB", "17 MiB", "16 MiB"},
      {1023 * MiB + 1, "1023 MiB", "1024 MiB", "1023 MiB"},
      {GiB, "1.0 GiB", "1.0 GiB", "1.0 GiB"},
      {GiB + 1, "1.0 GiB", "1.1 GiB", "1.0 GiB"},
      {1536 * MiB, "1.5 GiB", "1.5 GiB", "1.5 GiB"},
      {10 * GiB - 1, "10.0 GiB", "10.0 GiB", "9.9 GiB"},
      {20 * GiB + GiB / 2, "21 GiB", "21 GiB", "20 GiB"},
  };
  for (const Size& s : sizes) {
    EXPECT_EQ(KMemoryRoom::SizeText(s.bytes, Rounding::Nearest), s.nearest) << s.bytes;
    EXPECT_EQ(KMemoryRoom::SizeText(s.bytes, Rounding::Up), s.up) << s.bytes;
    EXPECT_EQ(KMemoryRoom::SizeText(s.bytes, Rounding::Down), s.down) << s.bytes;
  }
  struct Step {
    std::int64_t bytes;
    std::int64_t room;
    const char* clause;
  };
  const Step steps[] = {
      {16 * MiB + 6 * MiB / 10, 16 * MiB + 4 * MiB / 10,
       "it would take 17 MiB, and 16 MiB is left"},
      {MiB / 2, MiB / 4, "it would take 1 MiB, and less than 1 MiB is left"},
      {GiB + GiB / 100, GiB, "it would take 1.1 GiB, and 1.0 GiB is left"},
      {GiB, 1023 * MiB + MiB / 2, "it would take 1.0 GiB, and 1023 MiB is left"},
      {512 * MiB, 0, "it would take 512 MiB, and nothing is left"},
      // Not short: a step that failed with room left says both as they are.
      {16 * MiB + 4 * MiB / 10, 16 * MiB + 6 * MiB / 10,
       "it would take 16 MiB, and 17 MiB is left"},
  };
  for (const Step& s : steps)
    EXPECT_EQ(KMemoryShortage::TakesAndLeft(s.bytes, s.room), s.clause)
        << s.bytes << " in " << s.room;
}

}  // namespace
