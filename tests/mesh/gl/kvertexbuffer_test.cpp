/*
 * Draws small buffers into a GL frame and reads pixels back to follow a KVertexBuffer from
 * creation to the return of its buffer names. Create provides the arrays, the test fills them,
 * Upload moves them into buffer objects, and Draw takes a mask of the attributes to use. The
 * arrays are gone after Upload, so they have to be filled before it. Each test needs a current GL
 * context.
 */
#include "mesh/kvertexbuffer.h"

#include <gtest/gtest.h>

#include "mesh/kextensions.h"
#include "support/glharness.h"

namespace {

// Two triangles covering the whole viewport (identity matrices).
const float FullScreen[18] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0};

// With identity matrices the vertex positions are already clip coordinates, and without lighting a
// pixel shows the plain vertex or current colour. The depth test is off because repeated draws at
// the same depth would otherwise fail the default less-than comparison and leave the earlier
// colour.
void Clear() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
}

// Leaves the buffer filled but not uploaded, so a caller can still write texture coordinates. Two
// triangles make 6 vertices, hence 18 position floats and, if colours were asked for, 24 colour
// floats.
bool FillScreen(KVertexBuffer& buffer, int flags, int units, float red) {
  if (!buffer.Create(flags, 2, units)) {
    return false;
  }
  std::copy(FullScreen, FullScreen + 18, buffer.GetPositions());
  if ((flags & KVertexBuffer::Colors) != 0) {
    for (int i = 0; i < 6; ++i) {
      float* c = buffer.GetColors() + 4 * i;
      c[0] = red;
      c[1] = 0;
      c[2] = 0;
      c[3] = 1;
    }
  }
  buffer.TriangleCount = 2;
  return true;
}

// Compile results aren't queried: a shader that failed to compile makes the link fail too, and the
// function then returns 0.
GLuint Program(const char* vertex, const char* fragment) {
  KExtensions& ext = GetExtensions();
  GLuint v = ext.CreateShader(GL_VERTEX_SHADER);
  ext.ShaderSource(v, 1, &vertex, nullptr);
  ext.CompileShader(v);
  GLuint f = ext.CreateShader(GL_FRAGMENT_SHADER);
  ext.ShaderSource(f, 1, &fragment, nullptr);
  ext.CompileShader(f);
  GLuint p = ext.CreateProgram();
  ext.AttachShader(p, v);
  ext.AttachShader(p, f);
  ext.LinkProgram(p);
  GLint linked = 0;
  ext.GetProgramiv(p, GL_LINK_STATUS, &linked);
  return linked == 1 ? p : 0;
}

}  // namespace

TEST(KVertexBuffer, CapacityZeroUploadsAndDrawsNothing) {
  OMBRISK_NEED_GL(gl, 16, 16);
  Clear();
  KVertexBuffer buffer;
  ASSERT_TRUE(buffer.Create(KVertexBuffer::Positions, 0, 1));
  EXPECT_EQ(buffer.GetPositions(), nullptr);
  EXPECT_EQ(buffer.GetPositionBuffer(), 0u);
  buffer.Upload();
  // White on the black clear colour, so anything drawn by mistake would show.
  glColor4f(1, 1, 1, 1);
  buffer.Draw(KVertexBuffer::Positions);
  EXPECT_EQ(gl.Pixel(8, 8).r, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(KVertexBuffer, UploadMovesTheArraysIntoBufferObjects) {
  OMBRISK_NEED_GL(gl, 16, 16);
  Clear();
  KVertexBuffer buffer;
  ASSERT_TRUE(FillScreen(buffer, KVertexBuffer::Positions | KVertexBuffer::Colors, 1, 1.0f));
  buffer.Upload();
  EXPECT_EQ(buffer.GetPositions(), nullptr);
  EXPECT_EQ(buffer.GetColors(), nullptr);
  EXPECT_NE(buffer.GetPositionBuffer(), 0u);

  buffer.Draw(KVertexBuffer::Positions | KVertexBuffer::Colors);
  EXPECT_EQ(gl.Pixel(8, 8).r, 255);
  EXPECT_EQ(gl.Pixel(8, 8).g, 0);
  // Without the colour attribute in the mask the current colour draws.
  glColor4f(0, 1, 0, 1);
  buffer.Draw(KVertexBuffer::Positions);
  EXPECT_EQ(gl.Pixel(8, 8).r, 0);
  EXPECT_EQ(gl.Pixel(8, 8).g, 255);
  // Drawn again and again from the same upload.
  buffer.Draw(KVertexBuffer::Positions | KVertexBuffer::Colors);
  // This pixel lies above the diagonal, inside the second triangle, while (8, 8) sits on the edge
  // the two share.
  EXPECT_EQ(gl.Pixel(3, 12).r, 255);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(KVertexBuffer, IgnoresMaskedAttributesItDoesNotHold) {
  OMBRISK_NEED_GL(gl, 16, 16);
  Clear();
  KVertexBuffer buffer;
  ASSERT_TRUE(FillScreen(buffer, KVertexBuffer::Positions, 1, 0.0f));
  buffer.Upload();
  glColor4f(0, 0, 1, 1);
  // Only positions were created, so the four other attributes in the mask have no data, and the
  // current blue has to show.
  buffer.Draw(KVertexBuffer::Positions | KVertexBuffer::Normals | KVertexBuffer::Colors |
              KVertexBuffer::SecondaryColors | KVertexBuffer::TextureCoordinates);
  EXPECT_EQ(gl.Pixel(8, 8).b, 255);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Starts as true so that the check passes only if the query really reports the array as
  // disabled.
  GLboolean enabled = GL_TRUE;
  glGetBooleanv(GL_VERTEX_ARRAY, &enabled);
  EXPECT_EQ(enabled, GL_FALSE);
}

TEST(KVertexBuffer, InterleavesThreeTextureUnitsPerVertex) {
  OMBRISK_NEED_GL(gl, 16, 16);
  Clear();
  const GLuint program = Program(
      "void main() {\n"
      "  gl_Position = gl_Vertex;\n"
      "  gl_FrontColor = vec4(gl_MultiTexCoord0.x, gl_MultiTexCoord1.y, gl_MultiTexCoord2.z, "
      "1.0);\n"
      "}\n",
      "void main() { gl_FragColor = gl_Color; }\n");
  ASSERT_NE(program, 0u);
  KVertexBuffer buffer;
  ASSERT_TRUE(
      FillScreen(buffer, KVertexBuffer::Positions | KVertexBuffer::TextureCoordinates, 3, 0.0f));
  // Per vertex: unit 0, unit 1, unit 2, three floats each; every unit
  // carries a value only in its own channel, and decoys elsewhere.
  float* t = buffer.GetTextureCoordinates();
  // One vertex takes 3 units times 3 floats, so the pointer moves on by 9.
  for (int v = 0; v < 6; ++v, t += 9) {
    // The shader reads x of unit 0, y of unit 1 and z of unit 2, which are elements 0, 4 and 8. A
    // wrong stride or offset would pick up a 0.9, about 230 in the frame.
    const float data[9] = {0.2f, 0.9f, 0.9f, 0.9f, 0.6f, 0.9f, 0.9f, 0.9f, 1.0f};
    std::copy(data, data + 9, t);
  }
  buffer.Upload();
  GetExtensions().UseProgram(program);
  buffer.Draw(KVertexBuffer::Positions | KVertexBuffer::TextureCoordinates);
  GetExtensions().UseProgram(0);
  const GLTestPixel p = gl.Pixel(8, 8);
  // 0.2 * 255 is 51 and 0.6 * 255 is 153; the tolerance of 1 allows for rounding.
  EXPECT_NEAR(p.r, 51, 1) << p;
  EXPECT_NEAR(p.g, 153, 1) << p;
  EXPECT_EQ(p.b, 255) << p;
  // The draw leaves unit 0 active and the texture targets off.
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST(KVertexBuffer, GivesItsBufferNamesBackWhenDestroyed) {
  OMBRISK_NEED_GL(gl, 16, 16);
  KExtensions& ext = GetExtensions();
  // Empties the ring first, so the sizes below count only the names this test gives back.
  ext.ClearBufferNames();
  GLuint position = 0;
  {
    KVertexBuffer buffer;
    ASSERT_TRUE(FillScreen(buffer, KVertexBuffer::Positions | KVertexBuffer::Colors, 1, 1.0f));
    buffer.Upload();
    // Noted while the buffer still lives; the end of this block destroys it.
    position = buffer.GetPositionBuffer();
  }
  // One name for the positions and one for the colours.
  EXPECT_EQ(ext.GetRingSize(), 2u);
  // The next buffer reuses them, first the one given back first.
  KVertexBuffer next;
  ASSERT_TRUE(next.Create(KVertexBuffer::Positions, 1, 1));
  EXPECT_EQ(next.GetPositionBuffer(), position);
  EXPECT_EQ(ext.GetRingSize(), 1u);
}
