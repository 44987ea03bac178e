/*
 * Checks that a view whose context cannot share fails to initialize, logs why, and then neither
 * renders nor picks.
 */
#include <gtest/gtest.h>

#include "platform/kglwindow.h"
#include "support/glviews.h"
#include "support/logcapture.h"

// This program's views have no common share group.
TEST(KGLWindowNoShare, AViewThatCannotShareIsRefusedAndNeverDrawn) {
  LogCapture log;
  OMBRISK_NEED_VIEWS(views, 1, 64, 64);
  int renders = 0;
  views[0].OnRender = [&](KGLViewport*) { ++renders; };
  EXPECT_FALSE(views[0].InitializeContext());
  // Requests a frame outright, so zero renders cannot just mean no paint was due.
  views[0].grabFramebuffer();
  EXPECT_EQ(renders, 0);
  EXPECT_EQ(views[0].Pick(10, 10), 0u);
  const std::vector<std::string> lines = log.Lines();
  // Must stop the test here, as lines[0] of an empty vector is undefined.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            "KGLWindow::InitializeContext The view's context cannot share with the other views");
}
