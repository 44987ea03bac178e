/*
 * Draws one triangle through a vertex buffer on a driver without buffer objects: the positions
 * stay readable after the upload, the buffer name stays zero, and a red pixel shows that the
 * colours arrived.
 */
#include <gtest/gtest.h>

#include "mesh/kextensions.h"
#include "mesh/kvertexbuffer.h"
#include "support/glharness.h"

TEST(KVertexBufferFallback, DrawsFromItsClientArraysWithoutBufferObjects) {
  OMBRISK_NEED_GL(gl, 16, 16);
  ASSERT_FALSE(GetExtensions().HasBufferObjects());
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  KVertexBuffer buffer;
  ASSERT_TRUE(buffer.Create(KVertexBuffer::Positions | KVertexBuffer::Colors, 1, 1));
  // The slanted edge runs through (1, 1), so the triangle covers the whole clip square.
  const float triangle[9] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
  std::copy(triangle, triangle + 9, buffer.GetPositions());
  for (int i = 0; i < 3; ++i) {
    const float red[4] = {1, 0, 0, 1};
    std::copy(red, red + 4, buffer.GetColors() + 4 * i);
  }
  buffer.TriangleCount = 1;
  buffer.Upload();
  EXPECT_NE(buffer.GetPositions(), nullptr);
  EXPECT_EQ(buffer.GetPositionBuffer(), 0u);
  buffer.Draw(KVertexBuffer::Positions | KVertexBuffer::Colors);
  EXPECT_EQ(gl.Pixel(8, 8).r, 255);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
