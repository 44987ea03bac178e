/*
 * Draws up to four offscreen frames, each adding to the one before, and keeps the context's state
 * around them. Draw saves the bindings, attributes and matrices, binds a small framebuffer and
 * hands over to DrawSteps, which builds the mesh and paints one frame a step. The scene's part
 * comes from DrawScene, through the handler set in the constructor; it reads step_ to know how
 * much to draw. next_ holds the first step still to do, so a stopped run goes on from there. The
 * calls need a current context.
 */
#include "ui/kviewswarmup.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <vector>

#include "core/kboundbox.h"
#include "core/kcolor.h"
#include "core/kprojectioninfo.h"
#include "mesh/kextensions.h"
#include "mesh/kshaderprograms.h"
#include "mesh/kvertexbuffer.h"
#include "objects/kmanipulator.h"
#include "objects/kmanipulatordrawing.h"
#include "objects/kselectionframe.h"
#include "scene/kscenedrawplan.h"

namespace {

// The steps after the empty scene's (0), in the order their frames add
// what they show.
constexpr int Fill = 1;
constexpr int Selection = 2;
constexpr int Manipulator = 3;

// The mesh: an octahedron of unit radius around the origin, its faces
// counter-clockwise seen from outside, a vertex's normal its direction.
constexpr float Corners[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                 {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
// The winding matters, as DrawMesh culls: for 0, 2, 4 the corners are +x, +y, +z, and (y - x)
// cross (z - x) is (1, 1, 1), pointing away from the origin.
constexpr GLuint Faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};

// What a draw leaves bound outside the attribute stacks.
struct Bindings {
  GLint program = 0;
  GLint arrayBuffer = 0;
  GLint elementBuffer = 0;
  GLint drawFramebuffer = 0;
  GLint readFramebuffer = 0;
  GLint renderbuffer = 0;

  void Read() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
  }

  // The draw and read framebuffers are bound one by one, since they may differ and GL_FRAMEBUFFER
  // would set both.
  void Restore(KExtensions& ext, QOpenGLFunctions& gl) const {
    ext.UseProgram(static_cast<GLuint>(program));
    ext.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    ext.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(elementBuffer));
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    gl.glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));
  }
};

// Each mode has a matrix stack of its own, which glPushAttrib does not save.
constexpr GLenum MatrixModes[] = {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW};

}  // namespace

KViewsWarmUp::KViewsWarmUp() {
  SetClipPlanes(1.0f, 1000.0f);
  SetCaption("Faces: 8 [8]");
  OnRender = [this](KGLViewport*) { DrawScene(); };
}

// Defined here, where KVertexBuffer is a complete type, as the unique_ptr's deleter needs.
KViewsWarmUp::~KViewsWarmUp() = default;

GLuint KViewsWarmUp::BuildFontLists() {
  const GLuint base = glGenLists(96);
  for (GLuint i = 0; base != 0 && i < 96; ++i) {
    glNewList(base + i, GL_COMPILE);
    glEndList();
  }
  return base;
}

// Each list ends by moving one unit right, so lists called in a row stand side by side: the third
// one's point lies at x = 2.125. When glGenLists fails the result is 0 and nothing is compiled.
GLuint KViewsWarmUp::BuildPointFontLists() {
  const GLuint base = glGenLists(96);
  for (GLuint i = 0; base != 0 && i < 96; ++i) {
    glNewList(base + i, GL_COMPILE);
    glBegin(GL_POINTS);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glVertex3f(0.125f, 0.125f, 0.0f);
    glEnd();
    glTranslatef(1.0f, 0.0f, 0.0f);
    glEndList();
  }
  return base;
}

// Without a current context or buffer objects this returns true with next_ unchanged, so a later
// call tries again. A finished warm-up returns true even when stop is set.
bool KViewsWarmUp::Draw(const std::atomic<bool>& stop) {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (next_ >= StepCount || context == nullptr) return true;
  if (stop) return false;
  KExtensions& ext = GetExtensions();
  if (!ext.HasBufferObjects()) return true;
  // Read before the framebuffer is made, as making and binding it changes these bindings.
  Bindings bound;
  bound.Read();
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  for (const GLenum mode : MatrixModes) {
    glMatrixMode(mode);
    glPushMatrix();
  }
  {
    QOpenGLFramebufferObject frame(FrameWidth, FrameHeight,
                                   QOpenGLFramebufferObject::CombinedDepthStencil);
    if (frame.isValid() && frame.bind()) {
      DrawSteps(stop);
    } else {
      // Counts as finished, so that a later call does not try again.
      next_ = StepCount;
    }
  }
  // Before glPopAttrib, which brings back the matrix mode these loops change.
  for (const GLenum mode : MatrixModes) {
    glMatrixMode(mode);
    glPopMatrix();
  }
  glPopClientAttrib();
  glPopAttrib();
  bound.Restore(ext, *context->functions());
  // The errors of the warm-up's own calls are nobody's to report.
  while (glGetError() != GL_NO_ERROR) {
  }
  return next_ >= StepCount;
}

// The mesh and font lists last for one call only. If stop is set during step 1's frame, that frame
// is still finished, next_ becomes 2, and the next call builds the mesh again and starts at 2.
void KViewsWarmUp::DrawSteps(const std::atomic<bool>& stop) {
  SetUpContext();
  SetActive(true);
  mesh_ = std::make_unique<KVertexBuffer>(false);
  if (mesh_->Create(KVertexBuffer::Positions | KVertexBuffer::Normals, 8, 1) &&
      mesh_->CreateIndices()) {
    for (int v = 0; v < 6; ++v) {
      for (int k = 0; k < 3; ++k) {
        mesh_->GetPositions()[3 * v + k] = Corners[v][k];
        mesh_->GetNormals()[3 * v + k] = Corners[v][k];
      }
    }
    for (int f = 0; f < 8; ++f) {
      for (int k = 0; k < 3; ++k) mesh_->GetIndices()[3 * f + k] = Faces[f][k];
    }
    mesh_->VertexCount = 6;
    mesh_->TriangleCount = 8;
    mesh_->Upload();
  }
  // Four bytes a pixel, 131072 in all; a row is 1024 bytes, so the pack alignment of 4 adds no
  // padding.
  std::vector<unsigned char> picture(4 * FrameWidth * FrameHeight);
  while (next_ < StepCount && !stop) {
    step_ = next_;
    Paint(FrameOptions{false, true});
    // The frame is read back as a view reads its own.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, FrameWidth, FrameHeight, GL_BGRA, GL_UNSIGNED_BYTE, picture.data());
    ++next_;
  }
  // Freed here while the context is current, not left to the destructor, which may run without
  // one.
  mesh_.reset();
  DeleteFontLists();
}

void KViewsWarmUp::DrawScene() {
  KProjectionInfo projection;
  GetProjectionInfo(projection);
  KSceneDrawPlan::EmitViewerLight(KSceneDrawPlan::ViewerDirection(projection));
  KSceneDrawPlan::EmitSceneState(KColor(0.2f, 0.2f, 0.2f));
  KSceneDrawPlan::EmitGrid(projection);
  // The tests add up: step 2 draws the fill and the selection frame, step 3 the manipulator as
  // well.
  if (step_ >= Fill) {
    glPushMatrix();
    DrawMesh();
    glPopMatrix();
  }
  KSceneDrawPlan::EmitOverlayState(projection);
  if (step_ >= Selection) {
    KBoundBox box;
    box.Set(KPoint(-1, -1, -1));
    box.Add(KPoint(1, 1, 1));
    glPushMatrix();
    KSelectionFrame::Draw(box);
    glPopMatrix();
  }
  glEnable(GL_LIGHTING);
  // Clears the mesh's depths, so that they cannot hide the manipulator.
  glClear(GL_DEPTH_BUFFER_BIT);
  if (step_ >= Manipulator) {
    KManipulatorLayout layout;
    layout.Move = true;
    layout.MoveFrame = KManipulator::Frame(KPoint());
    layout.Valid = KManipulator::GetScale(projection, KPoint(), layout.Scale);
    KManipulatorDrawing::Draw(layout, 0, false, KRingPoints{});
  }
}

// The solid fill of a smooth lit surface of the default material as a
// surface draws it (KGeometrySurface), under the one light of a scene
// without lights of its own.
void KViewsWarmUp::DrawMesh() {
  if (mesh_ == nullptr) return;
  KExtensions& ext = GetExtensions();
  const GLfloat specular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  const GLfloat emission[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20.0f);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
  glEnable(GL_LIGHTING);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  KShaderPrograms::Initialize();
  const GLuint program = KShaderPrograms::GetLit(KShaderPrograms::FillPhong, 1);
  ext.UseProgram(program);
  // Uniforms go to the program in use, hence after UseProgram. With program 0 the mesh is still
  // drawn, by the fixed pipeline.
  if (program != 0) {
    ext.Uniform1i(ext.GetUniformLocation(program, "NumberOfLights"), 1);
    ext.Uniform1f(ext.GetUniformLocation(program, "NormalFactor"), 1.0f);
    ext.Uniform1f(ext.GetUniformLocation(program, "offset"), 0.0f);
    ext.Uniform1f(ext.GetUniformLocation(program, "distortion"), 0.0f);
  }
  glColor4f(0.8f, 0.8f, 0.8f, 1.0f);
  mesh_->Draw(KVertexBuffer::Positions | KVertexBuffer::Normals);
  // Unbound so that the overlay drawn next does not start with the lit program.
  ext.UseProgram(0);
}
