#include "mesh/kshaderprograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mesh/kextensions.h"
#include "support/glharness.h"
#include "support/logcapture.h"

namespace {

const std::vector<std::string> Labels = {"Fill shader",    "Fill phong shader",
                                         "Texture shader", "Texture phong shader",
                                         "Cartoon shader", "Points fill"};

}  // namespace

TEST(KShaderPrograms, AllSevenBuildOnceAtTheFloorAndLogEachStep) {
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
  // The lines program first without a label, then each label followed by
  // the two compile lines and the link line of its program.
  std::vector<std::string> expected;
  for (int i = 0; i < KShaderPrograms::ProgramCount; ++i) {
    if (i > 0) {
      expected.push_back(Labels[i - 1]);
    }
    expected.push_back("Shader compile status: true");
    expected.push_back("Shader compile status: true");
    expected.push_back("Shader link status: true");
  }
  EXPECT_EQ(log.Lines(), expected);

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
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Shader compile status: false");
  EXPECT_EQ(lines[1], "Compilation errors:");
  EXPECT_FALSE(lines[2].empty());
  EXPECT_EQ(lines[3], "Shader compile status: true");
  EXPECT_NE(lines[2].find('%'), std::string::npos) << lines[2];
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Shader link status: false"), lines.end());
}
