/*
 * Checks how the OpenGL version and extension strings are read, then the loading of the entry
 * points and the reuse of buffer names. The text tests need no display. The others need a current
 * context before Load has any effect, and the ring test follows single names from DeleteBuffers
 * back out through GenBuffers.
 */
#include "mesh/kextensions.h"

#include <gtest/gtest.h>

#include "support/glharness.h"

TEST(KExtensionsText, ParsesTheVersionOfTheContext) {
  struct Case {
    const char* text;
    // Major times ten plus minor, so "2.1 Mesa 23.2.1" gives 21; 0 means the text does not begin
    // with both numbers.
    int version;
  };
  const Case cases[] = {
      {"2.1 Mesa 23.2.1", 21},
      {"1.4 (Compatibility Profile) Mesa 22.3.6", 14},
      {"4.5", 45},
      {"1.5.0 NVIDIA 100", 15},
      {"OpenGL ES 3.2 Mesa", 0},
      {"", 0},
      {"2", 0},
      {"2.", 0},
      {nullptr, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseGLVersion(c.text), c.version) << (c.text ? c.text : "null");
  }
}

TEST(KExtensionsText, FindsWholeExtensionNamesOnly) {
  const char* list = "GL_ARB_multitexture GL_EXT_texture3D GL_ARB_vertex_buffer_object";
  EXPECT_TRUE(HasGLExtension(list, "GL_ARB_multitexture"));
  EXPECT_TRUE(HasGLExtension(list, "GL_EXT_texture3D"));
  EXPECT_TRUE(HasGLExtension(list, "GL_ARB_vertex_buffer_object"));
  // This name and the next two are parts of listed names, which a plain substring search would
  // find.
  EXPECT_FALSE(HasGLExtension(list, "GL_EXT_texture"));
  EXPECT_FALSE(HasGLExtension(list, "GL_ARB_vertex_buffer"));
  EXPECT_FALSE(HasGLExtension(list, "ARB_multitexture"));
  EXPECT_FALSE(HasGLExtension(list, ""));
  EXPECT_FALSE(HasGLExtension(nullptr, "GL_EXT_texture3D"));
}

TEST(KExtensions, LoadsOnlyWhileAContextIsCurrent) {
  OMBRISK_NEED_DISPLAY();
  KExtensions extensions;
  extensions.Load();  // no context yet
  EXPECT_FALSE(extensions.IsLoaded());
  EXPECT_FALSE(extensions.HasBufferObjects());

  // The same object loads again here, so a Load without a context must not block a later one.
  GLTestContext gl(8, 8);
  ASSERT_TRUE(gl.IsReady()) << gl.Why();
  extensions.Load();
  EXPECT_TRUE(extensions.IsLoaded());
  EXPECT_EQ(ParseGLVersion(GLTestContext::Version().c_str()), 21) << GLTestContext::Version();
  EXPECT_TRUE(extensions.HasBufferObjects());
  EXPECT_TRUE(extensions.HasShaders());
  EXPECT_TRUE(extensions.HasMultitexture());
}

TEST(KExtensions, RecyclesSingleBufferNamesFirstInFirstOut) {
  OMBRISK_NEED_GL(gl, 8, 8);
  KExtensions extensions;
  extensions.Load();
  ASSERT_TRUE(extensions.HasBufferObjects());
  GLuint names[3] = {0, 0, 0};
  extensions.GenBuffers(3, names);
  ASSERT_NE(names[0], 0u);
  // Deleted in the order 1, 0, so a last-in-first-out reuse would return names[0] first and fail.
  extensions.DeleteBuffers(1, &names[1]);
  extensions.DeleteBuffers(1, &names[0]);
  EXPECT_EQ(extensions.GetRingSize(), 2u);
  GLuint again = 0;
  extensions.GenBuffers(1, &again);
  EXPECT_EQ(again, names[1]);
  extensions.GenBuffers(1, &again);
  EXPECT_EQ(again, names[0]);
  // An empty ring, or a request for more than one, asks the driver.
  extensions.GenBuffers(1, &again);
  EXPECT_NE(again, names[0]);
  EXPECT_NE(again, names[1]);
  EXPECT_NE(again, names[2]);
  extensions.DeleteBuffers(1, &again);
  // The ring holds one name now; a request for two leaves it there.
  GLuint two[2] = {0, 0};
  extensions.GenBuffers(2, two);
  EXPECT_NE(two[0], again);
  EXPECT_NE(two[1], again);
  EXPECT_EQ(extensions.GetRingSize(), 1u);
  extensions.ClearBufferNames();
  EXPECT_EQ(extensions.GetRingSize(), 0u);
}
