// Publishes under real limits of the process: each in a child process whose
// address space or data size is limited (setrlimit), once the publish has
// come to one of the movie's own steps, to what it holds then and a little
// more. The step that the limit leaves too little for is refused with the
// one sentence of memory that the scene data's compression gives, naming
// that limit with its size and what the step takes, and nothing is made.

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdint>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "core/kfileproblem.h"
#include "core/kmemoryroom.h"
#include "core/kprogress.h"
#include "publish/kscenepublisher.h"
#include "scenetestsupport.h"
#include "support/limitedchild.h"
#include "support/logcapture.h"

namespace {

constexpr std::int64_t MiB = std::int64_t{1} << 20;

// Lowers the limit, once the publish's progress reaches `at` (as near as
// the sums of its parts come), to what the process holds then and `room`
// more. The end of the scene data's compression is the last report before
// the movie's steps: with one processor no thread of the compression ends
// after it, and the compression takes nothing more.
class LimitingProgress : public KProgress {
 public:
  LimitingProgress(const limitedchild::Limit& limit, double at, std::int64_t room)
      : limit_(limit), at_(at), room_(room) {}
  bool Report(double share) override {
    if (lowered < 0 && share > at_ - 1e-6) lowered = limitedchild::Lower(limit_, room_);
    return true;
  }
  std::int64_t lowered = -1;

 private:
  limitedchild::Limit limit_;
  double at_;
  std::int64_t room_;
};

TEST(KScenePublisherLimit, MemoryShortForAnyOfTheMoviesStepsNamesTheLimit) {
  // 16.5 MiB of random bytes behind a JPEG signature, which no compression
  // shrinks: the scene data, the movie's body and the movie each take
  // about that. The scene data's last piece is half of one, so that its
  // compression reports its end.
  std::vector<std::uint8_t> image(16 * MiB + MiB / 2);
  std::mt19937 random(11);
  for (auto& b : image) b = static_cast<std::uint8_t>(random());
  image[0] = 0xFF, image[1] = 0xD8, image[2] = 0xFF;
  PublishScene s;
  s.AddTexture(0x800001, image)->Parameters.AlwaysPublish = true;
  std::vector<std::uint8_t> whole;
  {
    KScenePublisher publisher;
    ASSERT_TRUE(publisher.MakeMovie(s.scene, CameraView(), {}, whole))
        << publisher.GetProblem().Text();
  }
  // The body's length, as the movie's header gives it.
  const std::int64_t body = (std::int64_t{whole[4]} | std::int64_t{whole[5]} << 8 |
                             std::int64_t{whole[6]} << 16 | std::int64_t{whole[7]} << 24) -
                            8;
  ASSERT_GT(body, 16 * MiB);

  const double sceneEnd = 1.0 - KScenePublisher::MovieShare;
  const double bodyEnd = sceneEnd + KScenePublisher::MovieShare * KScenePublisher::BodyShare;
  struct Case {
    const char* step;  // the log's words of the step refused
    double at;         // where the limit is lowered
    std::int64_t room;
    std::int64_t least;  // the least and the most the step is said to take
    std::int64_t most;
  };
  const Case cases[] = {
      // The scene data compressed: no room for its copy.
      {"the scene data could not be copied into the movie", sceneEnd, 8 * MiB, 16 * MiB,
       body + MiB},
      // Room for the copy, not for the body beside it.
      {"the movie's body could not be built", sceneEnd, 24 * MiB, body, body + MiB},
      // The body built: no room for the movie's compression.
      {"the movie could not be compressed", bodyEnd, 8 * MiB, body, body + MiB},
  };
  for (const limitedchild::Limit& limit : {limitedchild::AddressSpace, limitedchild::DataSize}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.step) + " under " + limit.words);
      const limitedchild::Result child = limitedchild::Run(limit, 2048 * MiB, [&](const auto& say) {
        // One processor: the compression has one helper thread, which
        // has ended when the compression reports its end.
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(::sched_getcpu(), &one);
        if (::sched_setaffinity(0, sizeof one, &one) != 0) return 3;
        const LogCapture log;
        LimitingProgress progress(limit, c.at, c.room);
        KScenePublisher publisher;
        std::vector<std::uint8_t> bytes;
        bool made = false;
        {
          KProgress::Scope scope(&progress);
          made = publisher.MakeMovie(s.scene, CameraView(), {}, bytes);
        }
        std::string lines;
        for (const std::string& line : log.Lines()) lines += line + "\n";
        say(std::to_string(progress.lowered) + "\n" + publisher.GetProblem().Text() + "\n" + lines);
        if (made || !bytes.empty()) return 1;
        return publisher.GetProblem().GetKind() == KFileProblem::Kind::OutOfMemory ? 0 : 2;
      });
      EXPECT_EQ(child.status, 0) << child.said;
      const std::size_t firstLine = child.said.find('\n');
      const std::size_t secondLine = child.said.find('\n', firstLine + 1);
      ASSERT_NE(secondLine, std::string::npos) << child.said;
      const std::int64_t lowered = std::stoll(child.said.substr(0, firstLine));
      const std::string text = child.said.substr(firstLine + 1, secondLine - firstLine - 1);
      const std::string lines = child.said.substr(secondLine + 1);
      ASSERT_GT(lowered, 0) << "the publish never came to the step";
      const std::string start = "The file needs more memory than this process may take under " +
                                std::string(limit.words) + KMemoryRoom::SizeText(lowered) +
                                limit.option + ": it would take ";
      ASSERT_EQ(text.rfind(start, 0), 0u) << text;
      const std::string said = text.substr(start.size());
      std::smatch figures;
      ASSERT_TRUE(
          std::regex_match(said, figures, std::regex(R"((\d+) MiB, and (\d+) MiB is left\.)")))
          << text;
      const std::int64_t takes = std::stoll(figures[1]) * MiB;
      EXPECT_GE(takes, c.least) << text;
      EXPECT_LE(takes, c.most) << text;
      EXPECT_LT(std::stoll(figures[2]) * MiB, takes) << text;
      EXPECT_NE(lines.find(std::string("KScenePublisher::Make Memory error: ") + c.step),
                std::string::npos)
          << lines;
    }
  }
}

}  // namespace
