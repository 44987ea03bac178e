// The views' warm-up (ui/kviewswarmup.h) leaves no trace but the driver's
// compiled programs: the frames of the window's four views, before and
// after an import, are those of a run without it, byte for byte, whether
// it was drawn in the fresh context at the start or after the views drew;
// and nothing it made stays in the context.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <array>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "mainwindowfixture.h"
#include "platform/kglsharedcontext.h"
#include "support/gridstl.h"
#include "ui/kviewswarmup.h"

namespace {

// The child run's folder for its frames, and whether it draws the warm-up
// before the window is made ("1") or not ("0").
constexpr const char* FramesVariable = "OMBRISK_TEST_WARMUP_FRAMES";
constexpr const char* WarmUpVariable = "OMBRISK_TEST_WARMUP";

bool ChildRun() { return std::getenv(FramesVariable) != nullptr; }

// The window's four views as they draw now.
std::array<QImage, 4> ViewFrames(TfrmOmbrisk3D& window) {
  std::array<QImage, 4> frames;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    frames[i] = window.ViewsPanel().Windows()[i]->grabFramebuffer();
  }
  return frames;
}

// The next name of each kind of object the warm-up makes; each one made
// and deleted again.
struct NextNames {
  GLuint buffer = 0;
  GLuint list = 0;
  GLuint texture = 0;
  GLuint framebuffer = 0;
  GLuint renderbuffer = 0;

  static NextNames Take() {
    QOpenGLFunctions& gl = *QOpenGLContext::currentContext()->functions();
    NextNames next;
    gl.glGenBuffers(1, &next.buffer);
    gl.glDeleteBuffers(1, &next.buffer);
    next.list = glGenLists(1);
    glDeleteLists(next.list, 1);
    glGenTextures(1, &next.texture);
    glDeleteTextures(1, &next.texture);
    gl.glGenFramebuffers(1, &next.framebuffer);
    gl.glDeleteFramebuffers(1, &next.framebuffer);
    gl.glGenRenderbuffers(1, &next.renderbuffer);
    gl.glDeleteRenderbuffers(1, &next.renderbuffer);
    return next;
  }
};

class ViewsWarmUpTest : public MainWindowTest {
 protected:
  void SetUp() override {
    // A child run draws the warm-up, or not, where the program's start
    // does: in the fresh context, before the window is made.
    const char* warmUp = std::getenv(WarmUpVariable);
    if (ChildRun() && warmUp != nullptr && std::string(warmUp) == "1") {
      ASSERT_NE(KGLSharedContext::MakeCurrent(), nullptr);
      KViewsWarmUp first;
      const std::atomic<bool> goOn{false};
      ASSERT_TRUE(first.Draw(goOn));
      EXPECT_EQ(first.StepsDrawn(), KViewsWarmUp::StepCount);
    } else if (ChildRun()) {
      ASSERT_NE(KGLSharedContext::MakeCurrent(), nullptr);
    }
    MainWindowTest::SetUp();
    model_ = Home() + "/terrain.stl";
    WriteGridStl(model_, 60, 40);
  }

  // The model imported through the Import command, its options left as
  // they are; the new object is selected, with its manipulator.
  void ImportModel() {
    prompter.ChooseFile(model_);
    AnswerOptionsDialog(window->Objects().ImportDialog(), true);
    Action(KCommand::ImportGeometry).Execute();
    ASSERT_EQ(Scene().Objects().Instances().size(), 1u);
  }

 private:
  std::string model_;
};

// Raw bytes, so that nothing of a picture format stands between the runs.
void WriteFrame(const QImage& frame, const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const QImage opaque = frame.convertToFormat(QImage::Format_ARGB32);
  file.write(QByteArray::number(opaque.width()) + " " + QByteArray::number(opaque.height()) + "\n");
  file.write(reinterpret_cast<const char*>(opaque.constBits()), opaque.sizeInBytes());
}

QByteArray ReadFrame(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The child run of ViewsWarmUp.LeavesAFreshRunsFramesAsTheyWere: the four
// views' frames of the empty window and after an import, written to the
// folder it is given.
TEST_F(ViewsWarmUpTest, ChildRunWritesTheViewsFrames) {
  if (!ChildRun()) GTEST_SKIP() << "run by ViewsWarmUp.LeavesAFreshRunsFramesAsTheyWere";
  const QString folder = QString::fromLocal8Bit(std::getenv(FramesVariable));
  const std::array<QImage, 4> empty = ViewFrames(*window);
  ImportModel();
  const std::array<QImage, 4> imported = ViewFrames(*window);
  for (std::size_t i = 0; i < empty.size(); ++i) {
    ASSERT_FALSE(empty[i].isNull());
    ASSERT_FALSE(imported[i].isNull());
    WriteFrame(empty[i], folder + QString("/empty%1.frame").arg(i));
    WriteFrame(imported[i], folder + QString("/imported%1.frame").arg(i));
  }
  imported[0].save(folder + "/imported0.png");
}

TEST(ViewsWarmUp, LeavesAFreshRunsFramesAsTheyWere) {
  OMBRISK_NEED_DISPLAY();
  if (ChildRun()) GTEST_SKIP() << "a child run";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const char* warmUp : {"0", "1"}) {
    SCOPED_TRACE(warmUp);
    ASSERT_TRUE(QDir(folder.path()).mkpath(warmUp));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(FramesVariable, folder.path() + "/" + warmUp);
    environment.insert(WarmUpVariable, warmUp);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ViewsWarmUpTest.ChildRunWritesTheViewsFrames"});
    ASSERT_TRUE(child.waitForFinished(300000));
    const std::string output = child.readAll().toStdString();
    ASSERT_EQ(child.exitCode(), 0) << output;
    ASSERT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  }
  for (const char* name : {"empty0", "empty1", "empty2", "empty3", "imported0", "imported1",
                           "imported2", "imported3"}) {
    SCOPED_TRACE(name);
    const QByteArray without = ReadFrame(folder.path() + "/0/" + name + ".frame");
    const QByteArray with = ReadFrame(folder.path() + "/1/" + name + ".frame");
    ASSERT_FALSE(without.isEmpty());
    EXPECT_TRUE(with == without) << "the frames differ";
  }
  // The comparison holds something: the import shows in the active view.
  EXPECT_NE(ReadFrame(folder.path() + "/1/empty0.frame"),
            ReadFrame(folder.path() + "/1/imported0.frame"));
  const QString artifacts = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  QDir().mkpath(artifacts);
  QFile::remove(artifacts + "/ui_views_warmup_import.png");
  QFile::copy(folder.path() + "/1/imported0.png", artifacts + "/ui_views_warmup_import.png");
}

// Drawn again after the views have drawn (the steps a start leaves over run
// so), the warm-up leaves their next frames as they were and no buffer,
// display list, texture or framebuffer of its own behind.
TEST_F(ViewsWarmUpTest, DrawnAfterTheViewsItLeavesTheirFramesAndNoObjectBehind) {
  if (ChildRun()) GTEST_SKIP() << "a child run";
  ImportModel();
  const std::array<QImage, 4> before = ViewFrames(*window);
  ASSERT_NE(KGLSharedContext::MakeCurrent(), nullptr);
  const NextNames first = NextNames::Take();
  KViewsWarmUp warmUp;
  const std::atomic<bool> goOn{false};
  ASSERT_TRUE(warmUp.Draw(goOn));
  EXPECT_EQ(warmUp.StepsDrawn(), KViewsWarmUp::StepCount);
  const NextNames after = NextNames::Take();
  QOpenGLFunctions& gl = *QOpenGLContext::currentContext()->functions();
  EXPECT_GT(after.buffer, first.buffer + 1) << "the warm-up made no buffer";
  for (GLuint name = first.buffer; name < after.buffer; ++name) EXPECT_FALSE(gl.glIsBuffer(name));
  for (GLuint name = first.list; name < after.list; ++name) EXPECT_FALSE(glIsList(name));
  for (GLuint name = first.texture; name < after.texture; ++name) EXPECT_FALSE(glIsTexture(name));
  for (GLuint name = first.framebuffer; name < after.framebuffer; ++name) {
    EXPECT_FALSE(gl.glIsFramebuffer(name));
  }
  for (GLuint name = first.renderbuffer; name < after.renderbuffer; ++name) {
    EXPECT_FALSE(gl.glIsRenderbuffer(name));
  }
  const std::array<QImage, 4> again = ViewFrames(*window);
  for (std::size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(again[i] == before[i]) << "the frames differ";
  }
}

namespace {

// The state read as one value each (the polygon mode two).
constexpr GLenum SingleValues[] = {GL_CURRENT_PROGRAM,
                                   GL_ARRAY_BUFFER_BINDING,
                                   GL_ELEMENT_ARRAY_BUFFER_BINDING,
                                   GL_DRAW_FRAMEBUFFER_BINDING,
                                   GL_READ_FRAMEBUFFER_BINDING,
                                   GL_RENDERBUFFER_BINDING,
                                   GL_MATRIX_MODE,
                                   GL_ACTIVE_TEXTURE,
                                   GL_CLIENT_ACTIVE_TEXTURE,
                                   GL_TEXTURE_BINDING_2D,
                                   GL_FRONT_FACE,
                                   GL_CULL_FACE_MODE,
                                   GL_DEPTH_FUNC,
                                   GL_BLEND_SRC,
                                   GL_BLEND_DST,
                                   GL_LINE_WIDTH,
                                   GL_POINT_SIZE,
                                   GL_PACK_ALIGNMENT,
                                   GL_UNPACK_ALIGNMENT,
                                   GL_SHADE_MODEL,
                                   GL_POLYGON_MODE,
                                   GL_ATTRIB_STACK_DEPTH,
                                   GL_CLIENT_ATTRIB_STACK_DEPTH,
                                   GL_MODELVIEW_STACK_DEPTH,
                                   GL_PROJECTION_STACK_DEPTH,
                                   GL_LIST_BASE};

// The state a draw may change and the views' frames start from, read as
// numbers: bindings, the viewport, the matrices and the matrix mode, the
// switches, colours, the blend, depth and pixel-store settings, the first
// light and the material.
std::vector<double> DrawState() {
  std::vector<double> state;
  const auto read = [&](GLenum name, int count) {
    std::vector<GLdouble> values(static_cast<std::size_t>(count));
    glGetDoublev(name, values.data());
    state.insert(state.end(), values.begin(), values.end());
  };
  for (const GLenum name : SingleValues) {
    read(name, name == GL_POLYGON_MODE ? 2 : 1);
  }
  read(GL_VIEWPORT, 4);
  read(GL_DEPTH_RANGE, 2);
  read(GL_COLOR_CLEAR_VALUE, 4);
  read(GL_CURRENT_COLOR, 4);
  read(GL_CURRENT_NORMAL, 3);
  read(GL_COLOR_WRITEMASK, 4);
  read(GL_MODELVIEW_MATRIX, 16);
  read(GL_PROJECTION_MATRIX, 16);
  read(GL_TEXTURE_MATRIX, 16);
  for (const GLenum cap :
       {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_LIGHTING, GL_LIGHT0, GL_LIGHT1, GL_TEXTURE_2D,
        GL_COLOR_MATERIAL, GL_NORMALIZE, GL_SCISSOR_TEST, GL_LINE_STIPPLE, GL_POLYGON_OFFSET_FILL,
        GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY}) {
    state.push_back(glIsEnabled(cap));
  }
  GLfloat light[4];
  glGetLightfv(GL_LIGHT0, GL_POSITION, light);
  state.insert(state.end(), light, light + 4);
  GLfloat material[4];
  for (const GLenum parameter : {GL_AMBIENT, GL_SPECULAR, GL_EMISSION}) {
    glGetMaterialfv(GL_FRONT, parameter, material);
    state.insert(state.end(), material, material + 4);
  }
  return state;
}

}  // namespace

// The warm-up hands the context back as it found it, from state unlike
// its own (a buffer and a framebuffer bound, the projection matrix chosen,
// odd colours and sizes) and whether it is stopped before a step or ends;
// stopped, it draws the steps left over at its next turn.
TEST_F(ViewsWarmUpTest, HandsTheContextBackAsItFoundIt) {
  if (ChildRun()) GTEST_SKIP() << "a child run";
  ASSERT_NE(KGLSharedContext::MakeCurrent(), nullptr);
  QOpenGLFunctions& gl = *QOpenGLContext::currentContext()->functions();
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  GLuint buffer = 0;
  gl.glGenBuffers(1, &buffer);
  gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
  QOpenGLFramebufferObject frame(32, 16);
  ASSERT_TRUE(frame.bind());
  glViewport(3, 4, 25, 9);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glOrtho(-2, 3, -4, 5, -6, 7);
  glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
  glColor4f(0.5f, 0.6f, 0.7f, 0.8f);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glLineWidth(3.0f);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);

  const std::vector<double> before = DrawState();
  KViewsWarmUp warmUp;
  const std::atomic<bool> stop{true};
  EXPECT_FALSE(warmUp.Draw(stop));
  EXPECT_EQ(warmUp.StepsDrawn(), 0);
  EXPECT_EQ(DrawState(), before) << "stopped before a step";
  const std::atomic<bool> goOn{false};
  EXPECT_TRUE(warmUp.Draw(goOn));
  EXPECT_EQ(warmUp.StepsDrawn(), KViewsWarmUp::StepCount);
  EXPECT_EQ(DrawState(), before) << "drawn to its end";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  glPopMatrix();
  frame.release();
  gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
  gl.glDeleteBuffers(1, &buffer);
  glPopClientAttrib();
  glPopAttrib();
}
