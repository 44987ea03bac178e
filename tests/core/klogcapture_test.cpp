#include "core/klogcapture.h"

#include <gtest/gtest.h>

#include "core/klog.h"
#include "support/logcapture.h"

namespace {

// A capture keeps what is logged while it lives, nested captures each see
// every line, and the text for the user puts the file and the last line
// under the message.
TEST(KLogCapture, KeepsTheLinesWrittenWhileItLives) {
  LogCapture file;  // the log itself goes to a folder of the test's
  WriteErrorLog("before");
  KLogCapture outer;
  WriteErrorLog("first %d", 1);
  {
    KLogCapture inner;
    WriteErrorLog("second");
    EXPECT_EQ(inner.Lines(), std::vector<std::string>{"second"});
    EXPECT_EQ(inner.Reason(), "second");
  }
  WriteErrorLog("third");
  EXPECT_EQ(outer.Lines(), (std::vector<std::string>{"first 1", "second", "third"}));
  EXPECT_EQ(outer.Reason(2), "second\nthird");
  EXPECT_EQ(FileErrorText("Error during file load...", "/some/scene.omb", outer),
            "Error during file load...\n/some/scene.omb\nthird");
  // The daily log still has every line.
  EXPECT_EQ(file.Lines().size(), 4u);

  const KLogCapture quiet;
  EXPECT_EQ(FileErrorText("Error during file save...", "", quiet), "Error during file save...");
}

// Only the latest lines are kept, cut as the log cuts them.
TEST(KLogCapture, KeepsTheLatestLinesOnly) {
  LogCapture file;
  KLogCapture capture;
  for (std::size_t i = 0; i < KLogCapture::MaxLines + 5; ++i) WriteErrorLog("line %zu", i);
  ASSERT_EQ(capture.Lines().size(), KLogCapture::MaxLines);
  EXPECT_EQ(capture.Lines().front(), "line 5");
  const std::string longText(3000, 'x');
  WriteErrorLog("%s", longText.c_str());
  EXPECT_EQ(capture.Lines().back().size(), 1024u);
}

}  // namespace
