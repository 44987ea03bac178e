#include <gtest/gtest.h>

#include "mesh/kshaderprograms.h"
#include "support/glharness.h"
#include "support/logcapture.h"

TEST(KShaderProgramsFallback, WithoutGlslEveryProgramIsZero) {
  OMBRISK_NEED_GL(gl, 8, 8);
  LogCapture log;
  KShaderPrograms::ForgetForTesting();
  KShaderPrograms::Initialize();
  for (int i = 0; i < KShaderPrograms::ProgramCount; ++i) {
    EXPECT_EQ(KShaderPrograms::Get(static_cast<KShaderPrograms::Program>(i)), 0u) << i;
  }
  const std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 7u * 3u + 6u);
  EXPECT_EQ(lines[0], "Shader compile status: false");
  EXPECT_EQ(lines[2], "Shader link status: false");
  EXPECT_EQ(lines[3], "Fill shader");
}
