#pragma once

// What a drawing call sent to OpenGL, read back through the feedback buffer
// rather than from pixels: every point, line, polygon and bitmap with its
// vertices in scene units (the test's orthographic view maps a cube of half
// size Extent onto the viewport) and their colours.

#include <GL/gl.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/kpoint.h"

struct FeedbackVertex {
  KPoint p;
  float r, g, b, a;
};

struct FeedbackPrimitive {
  enum Kind { Point, Line, Polygon, Bitmap } kind;
  std::vector<FeedbackVertex> vertices;
};

struct Feedback {
  static constexpr float Extent = 4.0f;

  std::vector<FeedbackPrimitive> primitives;

  int Count(FeedbackPrimitive::Kind kind) const {
    int n = 0;
    for (const auto& p : primitives) n += p.kind == kind ? 1 : 0;
    return n;
  }
  std::vector<FeedbackPrimitive> Of(FeedbackPrimitive::Kind kind) const {
    std::vector<FeedbackPrimitive> out;
    for (const auto& p : primitives)
      if (p.kind == kind) out.push_back(p);
    return out;
  }

  // Runs draw under an orthographic view of the cube from -Extent to
  // +Extent (the viewport's size and the matrices are restored after).
  static Feedback Of(const std::function<void()>& draw) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-Extent, Extent, -Extent, Extent, -Extent, Extent);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    draw();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const GLint size = glRenderMode(GL_RENDER);
    Feedback feedback;
    const float w = static_cast<float>(viewport[2]);
    const float h = static_cast<float>(viewport[3]);
    GLint i = 0;
    auto vertex = [&]() {
      FeedbackVertex v;
      // Window x and y back to the scene; window z in 0..1 is -z / Extent.
      v.p.x = ((buffer[i] - viewport[0]) / w * 2.0f - 1.0f) * Extent;
      v.p.y = ((buffer[i + 1] - viewport[1]) / h * 2.0f - 1.0f) * Extent;
      v.p.z = -(buffer[i + 2] * 2.0f - 1.0f) * Extent;
      v.r = buffer[i + 3];
      v.g = buffer[i + 4];
      v.b = buffer[i + 5];
      v.a = buffer[i + 6];
      i += 7;
      return v;
    };
    while (i < size) {
      const auto token = static_cast<GLint>(buffer[i++]);
      FeedbackPrimitive primitive{FeedbackPrimitive::Point, {}};
      switch (token) {
        case GL_POINT_TOKEN:
          primitive.vertices.push_back(vertex());
          break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
          primitive.kind = FeedbackPrimitive::Line;
          primitive.vertices.push_back(vertex());
          primitive.vertices.push_back(vertex());
          break;
        case GL_POLYGON_TOKEN: {
          primitive.kind = FeedbackPrimitive::Polygon;
          const auto n = static_cast<int>(buffer[i++]);
          for (int k = 0; k < n; ++k) primitive.vertices.push_back(vertex());
          break;
        }
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN:
          primitive.kind = FeedbackPrimitive::Bitmap;
          primitive.vertices.push_back(vertex());
          break;
        case GL_PASS_THROUGH_TOKEN:
          ++i;
          continue;
        default:
          return feedback;  // not a token: stop rather than misread
      }
      feedback.primitives.push_back(std::move(primitive));
    }
    return feedback;
  }
};

inline float Distance(const KPoint& a, const KPoint& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The state every drawing call of the objects leaves behind.
struct GLStateAfterDrawing {
  GLint modelviewDepth;
  GLboolean lighting;
  GLfloat lineWidth;
  GLint shadeModel;

  static GLStateAfterDrawing Now() {
    GLStateAfterDrawing s{};
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelviewDepth);
    s.lighting = glIsEnabled(GL_LIGHTING);
    glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
    glGetIntegerv(GL_SHADE_MODEL, &s.shadeModel);
    return s;
  }
};
