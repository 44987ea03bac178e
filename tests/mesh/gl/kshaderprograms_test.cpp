#include "mesh/kshaderprograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mesh/kextensions.h"
#include "support/glharness.h"
#include "support/logcapture.h"

TEST(KShaderPrograms, AllSevenBuildOnceAtTheFloorWithoutAWordToTheLog) {
  OMBRISK_NEED_GL(gl, 8, 8);
  LogCapture log;
  KShaderPrograms::ForgetForTesting();
  KShaderPrograms::Initialize();
  ASSERT_TRUE(KShaderPrograms::IsInitialized());
  KExtensions& ext = GetExtensions();
  for (int i = 0; i < KShaderPrograms::ProgramCount; ++i) {
    const GLuint program = KShaderPrograms::Get(static_cast<KShaderPrograms::Program>(i));
    ASSERT_NE(program, 0u) << i;
    GLint linked = 0;
    ext.GetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, 1) << KShaderPrograms::GetLabel(static_cast<KShaderPrograms::Program>(i));
  }
  // Built, they say nothing: a start that draws writes no line for them.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

  log.Clear();
  KShaderPrograms::Initialize();
  EXPECT_TRUE(log.Lines().empty());
}

TEST(KShaderPrograms, LogsTheDriversMessagesAsText) {
  OMBRISK_NEED_GL(gl, 8, 8);
  LogCapture log;
  GLuint fragment = 0;
  GLuint vertex = 0;
  // The driver quotes the offending text back; it must reach the log as it
  // is, never be read as a format.
  const GLuint program =
      KShaderPrograms::Build("void main() { gl_FragColor = %s%n%x; }\n",
                             "void main() { gl_Position = gl_Vertex; }\n", fragment, vertex);
  EXPECT_NE(fragment, 0u);
  EXPECT_NE(vertex, 0u);
  EXPECT_NE(program, 0u);
  const std::vector<std::string> lines = log.Lines();
  // The failures only: the fragment shader with the driver's words, then
  // the link; the vertex shader, which compiled, says nothing.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "KShaderPrograms::Build The fragment shader did not compile");
  EXPECT_EQ(lines[1], "Compilation errors:");
  EXPECT_NE(lines[2].find('%'), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3], "KShaderPrograms::Build The program did not link");
  for (const std::string& line : lines) EXPECT_EQ(line.find("vertex shader"), std::string::npos);
}
