/*
 * Checks that on a driver without GLSL, initializing the shader programs leaves each of them at
 * zero and logs a single line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh/kshaderprograms.h"
#include "support/glharness.h"
#include "support/logcapture.h"

TEST(KShaderProgramsFallback, WithoutGlslEveryProgramIsZero) {
  OMBRISK_NEED_GL(gl, 8, 8);
  // The capture must begin before Initialize, or the line compared below is missed.
  LogCapture log;
  KShaderPrograms::ForgetForTesting();
  KShaderPrograms::Initialize();
  for (int i = 0; i < KShaderPrograms::ProgramCount; ++i) {
    EXPECT_EQ(KShaderPrograms::Get(static_cast<KShaderPrograms::Program>(i)), 0u) << i;
  }
  // One line says it, not one a program.
  EXPECT_EQ(log.Lines(),
            std::vector<std::string>{"KShaderPrograms::Initialize The driver has no shaders: the "
                                     "views draw without them"});
}
