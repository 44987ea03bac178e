#include <gtest/gtest.h>

#include "mesh/kextensions.h"
#include "platform/kopenglsetup.h"
#include "support/glharness.h"

// This program runs on a driver pinned to OpenGL 1.4 with buffer objects
// taken off its extension list: the window system still hands out
// addresses for the newer entry points, and the loader must not take them.
TEST(KExtensionsFallback, TakesOnlyWhatTheVersionAndExtensionsPromise) {
  OMBRISK_NEED_GL(gl, 8, 8);
  ASSERT_EQ(ParseGLVersion(GLTestContext::Version().c_str()), 14) << GLTestContext::Version();
  const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  ASSERT_FALSE(HasGLExtension(list, "GL_ARB_vertex_buffer_object"));
  // The lookup answers for a name the driver does not offer at this version.
  EXPECT_NE(KOpenGLSetup::Resolve("glCreateShader"), nullptr);
  KExtensions extensions;
  extensions.Load();
  EXPECT_TRUE(extensions.IsLoaded());
  EXPECT_FALSE(extensions.HasBufferObjects());
  EXPECT_FALSE(extensions.HasShaders());
  EXPECT_TRUE(extensions.HasMultitexture());
  EXPECT_EQ(extensions.CreateShader(GL_VERTEX_SHADER), 0u);
  EXPECT_EQ(extensions.CreateProgram(), 0u);
  GLuint name = 77;
  extensions.GenBuffers(1, &name);
  EXPECT_EQ(name, 77u);
  extensions.DeleteBuffers(1, &name);
  EXPECT_EQ(extensions.GetRingSize(), 0u);
  GLint untouched = 5;
  extensions.GetShaderiv(1, GL_COMPILE_STATUS, &untouched);
  EXPECT_EQ(untouched, 5);
}
