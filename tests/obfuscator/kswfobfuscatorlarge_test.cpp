#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "largemovie.h"
#include "obfuscator/kswfobfuscator.h"
#include "obfuscatortestsupport.h"

namespace {

class LargeMovieTest : public swftest::SwfTest {};

// 64 MiB of bytecode: 50,000 classes in chains 100 deep over 100
// interfaces, 350,000 method bodies. It loads and prepares in bounded time,
// and the whole model stays inside the movie's memory budget.
TEST_F(LargeMovieTest, SixtyFourMebibytesOfBytecodePrepareInBoundedTimeAndMemory) {
  abctest::Bytes file = abctest::LargeMovie();
  ASSERT_GT(file.size(), 60u << 20);
  ASSERT_LT(file.size(), 66u << 20);
  long idleKb = 0;
  long peakKb = 0;
  for (bool work : {false, true}) {
    pid_t pid = ::fork();
    if (pid == 0) {
      if (!work) {
        ::_exit(0);
      }
      auto start = std::chrono::steady_clock::now();
      obftest::Movie movie;
      if (!movie.Load(file) || !movie.swf->Prepare()) {
        ::_exit(1);
      }
      double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      KAS3Class* deepest = movie.Obfuscator().FindClass("app.part49", 0x16, "C499_99");
      const KSWFMemoryBudget& budget = movie.swf->GetBudget();
      std::printf("loaded and prepared in %.1f s, %.0f of %.0f MiB of the budget spent\n", seconds,
                  double(budget.GetSpent()) / (1 << 20), double(budget.GetLimit()) / (1 << 20));
      // Every g overrides the root's g of its chain, whose class derives
      // from the player's Sprite without one: flag 0 down the chain.
      bool flags =
          deepest != nullptr && obftest::Members(*deepest)[1] == "16: f method o x" &&
          deepest->FindNamespace("", 0x16)->methods.at("g")->externalName == 0 &&
          deepest->superClass == movie.Obfuscator().FindClass("app.part49", 0x16, "C499_98");
      std::fflush(stdout);
      ::_exit(flags && seconds < 120 ? 0 : 2);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    (work ? peakKb : idleKb) = usage.ru_maxrss;
  }
  double mebibytes = double(peakKb - idleKb) / 1024.0;
  std::printf("peak %.0f MiB\n", mebibytes);
  // The file and its copy, and the model inside the 512 MiB budget.
  EXPECT_LT(mebibytes, 1100.0);
}

}  // namespace
