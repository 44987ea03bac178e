// What one document may build: a small document that asks for more meshes
// than the process may still hold is refused in bounded time and memory
// with the reason, and a document within the budget opens.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/kbuildbudget.h"
#include "core/kmemoryshortage.h"
#include "mesh/kgeometryresource.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "scene/kscene.h"
#include "scene/kscenedocumentwriter.h"
#include "support/logcapture.h"

namespace {

// A document of count objects of the creator type, each creator's
// parameters changed by set before saving (no mesh is built at those
// values here).
template <class TCreator, class Set>
std::string Document(KGeometryResourceCreatorType type, int count, Set&& set) {
  KScene scene(nullptr);
  for (int i = 0; i < count; ++i)
    EXPECT_NE(
        scene.CreateGeometryInstanceWithGeometryResourceArray(type, "Object", "", nullptr, nullptr),
        nullptr);
  for (auto& [id, resource] : scene.Objects().Resources())
    set(*dynamic_cast<TCreator*>(KGeometryResourceBaseCreator::Of(resource.get())));
  std::ostringstream out;
  EXPECT_TRUE(KSceneDocumentWriter(scene).SaveDocument(out));
  return out.str();
}

std::string BoxesDocument(int count, int segments) {
  return Document<KGeometryResourceBoxCreator>(
      CreatorTypeBox, count,
      [segments](KGeometryResourceBoxCreator& box) { box.CreatorParameters.Segments = segments; });
}

std::int64_t Faces(const KScene& scene) {
  std::int64_t faces = 0;
  for (const auto& [id, resource] : scene.Objects().Resources()) faces += resource->GetFaceCount();
  return faces;
}

// The memory a child process may take: its data limit set to what it holds
// now and `room` more, so that the budget of the machine is that room
// whatever the machine's memory. The step's result is the child's exit
// code; the peak is beyond what an idle child holds.
struct LimitedChild {
  int result = -1;
  double mebibytes = 0;
  double cpuSeconds = 0;
};

// The field of /proc/self/status that counts a limit's use ("VmData:"),
// in bytes.
std::int64_t StatusBytes(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field))) * 1024;
  return -1;
}

// The same under the limit of another resource, whose use the field counts.
LimitedChild RunWithRoom(std::int64_t room, const std::function<int()>& step,
                         int resource = RLIMIT_DATA, const char* used = "VmData:") {
  auto run = [room, resource, used](const std::function<int()>& f, rusage& usage) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      rlimit limit{};
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(StatusBytes(used) + room);
      if (StatusBytes(used) < 0 || ::setrlimit(resource, &limit) != 0) ::_exit(90);
      ::_exit(f());
    }
    int status = 0;
    ::wait4(pid, &status, 0, &usage);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  };
  rusage idle{};
  rusage busy{};
  run([] { return 0; }, idle);
  LimitedChild child;
  child.result = run(step, busy);
  child.mebibytes = static_cast<double>(busy.ru_maxrss - idle.ru_maxrss) / 1024.0;
  child.cpuSeconds = static_cast<double>(busy.ru_utime.tv_sec + busy.ru_stime.tv_sec) +
                     static_cast<double>(busy.ru_utime.tv_usec + busy.ru_stime.tv_usec) / 1e6;
  return child;
}

// The budget is what the process may still take: with a data limit 1 GiB
// above what it holds, the machine's budget is three quarters of that.
TEST(KSceneBudget, TheBudgetFollowsTheMemoryTheProcessMayTake) {
  const LimitedChild child = RunWithRoom(std::int64_t{1} << 30, [] {
    const std::int64_t bytes = KBuildBudget::ForMachine().MaxBytes();
    const std::int64_t expected = (std::int64_t{1} << 30) / 100 * KBuildBudget::ShareOfRoomPercent;
    // (What the child holds moves a little between the limit and the
    // reading.)
    return std::abs(bytes - expected) < (std::int64_t{64} << 20) ? 0 : 1;
  });
  EXPECT_EQ(child.result, 0);
  EXPECT_GT(KBuildBudget::ForMachine().MaxBytes(), 0);

  // The room is read when the builds pass a small size, and holds them from
  // there on: under the same limit, a build of more faces than three
  // quarters of it hold is refused after a small one was let through.
  const LimitedChild charged = RunWithRoom(std::int64_t{1} << 30, [] {
    KBuildBudget budget = KBuildBudget::ForMachine();
    const std::int64_t fit =
        (std::int64_t{1} << 30) / 100 * KBuildBudget::ShareOfRoomPercent / KBuildBudget::FaceBytes;
    if (!budget.Charge(8, 12)) return 1;
    if (!budget.Charge(0, fit / 2)) return 2;
    if (budget.Charge(0, fit)) return 3;
    return budget.Exceeded() && budget.Refusal().find("faces (at most") != std::string::npos ? 0
                                                                                             : 4;
  });
  EXPECT_EQ(charged.result, 0);
}

// A small document whose creators ask for more than the process may take
// is refused before any mesh is built: quickly, in little memory, with what
// it would build and what fits. Eight boxes of 100 segments a side ask for
// 960,000 faces, more than 256 MiB holds.
TEST(KSceneBudget, ADocumentAskingForMoreThanTheMachineHoldsIsRefusedAtOnce) {
  const std::string bytes = BoxesDocument(8, 100);
  static constexpr const char* Refused = "the document is too large to open: it would build ";
  EXPECT_LT(bytes.size(), 1u << 20);
  LogCapture log;
  const LimitedChild child = RunWithRoom(std::int64_t{256} << 20, [&] {
    KScene scene(nullptr);
    if (scene.LoadDocument(bytes)) return 1;
    // "it would build N faces (at most M)": N what the creators ask for
    // (the boxes' vertices at two faces each, 960,000), M what 192 MiB
    // leave for faces beside the vertices.
    long long asked = 0;
    long long most = 0;
    if (std::sscanf(scene.GetLoadRefusal().c_str(),
                    "the document is too large to open: it would build %lld faces (at most %lld)",
                    &asked, &most) != 2)
      return 2;
    if (asked < 960000 || most <= 0 || most >= 960000) return 3;
    return 0;
  });
  std::printf("refused in %.2f s of processor time, peak %.0f MiB\n", child.cpuSeconds,
              child.mebibytes);
  EXPECT_EQ(child.result, 0);
  EXPECT_LT(child.cpuSeconds, 1.0);
  EXPECT_LT(child.mebibytes, 128.0);
  bool logged = false;
  for (const std::string& line : log.Lines())
    logged = logged || line.starts_with("KScene::RefuseLoad " + std::string(Refused));
  EXPECT_TRUE(logged);
}

// Under a limit of the process the refusal names that limit, not the
// machine, and its figures stay sound where the memory left holds no face
// at all: 32 MiB leave less than the boxes' vertices take.
TEST(KSceneBudget, ARefusalUnderAProcessLimitNamesTheLimitWithSoundFigures) {
  const std::string bytes = BoxesDocument(8, 100);
  const auto folder =
      std::filesystem::temp_directory_path() / ("kscene_limit_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string said = (folder / "said.txt").string();
  struct Case {
    int resource;
    const char* used;
    std::int64_t room;
    std::string limit;
    bool fits;  // whether some faces fit: an "at most" to give
  };
  const Case cases[] = {
      {RLIMIT_DATA, "VmData:", std::int64_t{256} << 20, "its data size limit (", true},
      {RLIMIT_DATA, "VmData:", std::int64_t{32} << 20, "its data size limit (", false},
      {RLIMIT_AS, "VmSize:", std::int64_t{32} << 20, "its address space limit (", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.used) + " " + std::to_string(c.room >> 20) + " MiB");
    std::filesystem::remove(said);
    const LimitedChild child = RunWithRoom(
        c.room,
        [&] {
          KScene scene(nullptr);
          if (scene.LoadDocument(bytes)) return 1;
          std::ofstream(said) << scene.GetLoadProblem().Text();
          return 0;
        },
        c.resource, c.used);
    ASSERT_EQ(child.result, 0);
    std::ifstream in(said);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string start =
        "The file needs more memory than this process may take under " + c.limit;
    EXPECT_EQ(text.rfind(start, 0), 0u) << text;
    EXPECT_NE(text.find(" GiB, ulimit -"), std::string::npos) << text;
    EXPECT_NE(text.find("): it would build "), std::string::npos) << text;
    EXPECT_EQ(text.find("(at most 0)"), std::string::npos) << text;
    if (c.fits) {
      long long most = 0;
      const std::size_t at = text.find(" faces (at most ");
      ASSERT_NE(at, std::string::npos) << text;
      most = std::atoll(text.c_str() + at + 16);
      EXPECT_GT(most, 0) << text;
    } else {
      // "... faces, which take 184 MiB with their vertices, and 31 MiB is left."
      EXPECT_NE(text.find(" faces, which take "), std::string::npos) << text;
      EXPECT_NE(text.find(" MiB with their vertices, and "), std::string::npos) << text;
      EXPECT_TRUE(text.ends_with(" MiB is left.")) << text;
    }
  }
  std::filesystem::remove_all(folder);
}

// The budget counts what the meshes hold, so a document whose meshes fit
// opens, and one face more is refused; the refusal names the file.
TEST(KSceneBudget, ADocumentWithinTheBudgetOpens) {
  const std::string bytes = BoxesDocument(3, 20);
  KScene measured(nullptr);
  ASSERT_TRUE(measured.LoadDocument(bytes));
  const std::int64_t faces = Faces(measured);
  ASSERT_EQ(faces, 3 * 6 * 20 * 20 * 2);

  KScene fits(nullptr);
  fits.SetLoadBudget(KBuildBudget::Unlimited, faces);
  EXPECT_TRUE(fits.LoadDocument(bytes));
  EXPECT_TRUE(fits.GetLoadRefusal().empty());
  EXPECT_EQ(Faces(fits), faces);

  const auto folder =
      std::filesystem::temp_directory_path() / ("kscene_budget_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "boxes.omb").string();
  std::ofstream(path, std::ios::binary) << bytes;
  KScene over(nullptr);
  over.SetLoadBudget(KBuildBudget::Unlimited, faces - 1);
  EXPECT_FALSE(over.Load(path));
  EXPECT_EQ(over.GetLoadRefusal(), "'" + path + "' is too large to open: it would build " +
                                       std::to_string(faces) + " faces (at most " +
                                       std::to_string(faces - 1) + ")");
  // The user is told why in words of memory.
  EXPECT_EQ(over.GetLoadProblem().GetKind(), KFileProblem::Kind::OutOfMemory);
  // A budget of counts reads no bound: the one that is short is read at
  // the refusal, and named with its size.
  const std::string than = KMemoryShortage::Now().Than();
  const std::string text = over.GetLoadProblem().Text();
  EXPECT_TRUE(
      text.starts_with("The file needs more memory than " + than.substr(0, than.find('(') + 1)))
      << text;
  EXPECT_TRUE(text.ends_with("): it would build " + std::to_string(faces) + " faces (at most " +
                             std::to_string(faces - 1) + ")."))
      << text;
  std::filesystem::remove_all(folder);

  // A document of the editor's largest boxes opens. Eight boxes of 100
  // segments: 960,000 faces.
  KScene large(nullptr);
  ASSERT_TRUE(large.LoadDocument(BoxesDocument(8, 100))) << large.GetLoadRefusal();
  EXPECT_EQ(Faces(large), 8 * 6 * 100 * 100 * 2);
}

// A document of millions of chunks that no reader knows opens as the
// empty scene it is, and the log gets the complaint once with its count
// instead of a line a chunk.
TEST(KSceneBudget, MillionsOfUnknownChunksAreLoggedOnceWithTheirCount) {
  KScene empty(nullptr);
  std::ostringstream out;
  ASSERT_TRUE(KSceneDocumentWriter(empty).SaveDocument(out));
  std::string bytes = out.str();
  constexpr int Chunks = 6500000;
  const std::size_t start = bytes.size();
  bytes.resize(start + std::size_t{8} * Chunks, '\0');
  for (std::size_t at = start; at < bytes.size(); at += 8) {
    bytes[at] = '\x01';  // chunk 0xABCD0001 of no bytes
    bytes[at + 2] = '\xCD';
    bytes[at + 3] = '\xAB';
  }
  LogCapture log;
  KScene scene(nullptr);
  EXPECT_TRUE(scene.LoadDocument(bytes));
  int skipped = 0;
  for (const std::string& line : log.Lines())
    if (line.find("skipping chunk") != std::string::npos) ++skipped;
  EXPECT_EQ(skipped, 2);
  EXPECT_LT(log.Lines().size(), 10u);
  bool counted = false;
  for (const std::string& line : log.Lines())
    counted = counted || line == "KScene::Load skipping chunk (6500000 times in all)";
  EXPECT_TRUE(counted);
}

}  // namespace
