#include "core/kmemory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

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

}  // namespace
