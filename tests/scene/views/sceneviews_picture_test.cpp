// What the views show: scenes built as a user builds them, drawn by the
// scene's own draw pass in real KGLWindow views (the main window's paint:
// the projection of the view, the grid, the caption), read back as pixels.
// Each test probes one thing a user sees; all frames go onto one sheet,
// written to build/artifacts/scene_views_sheet.png for a reader to look at.

#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/kmatrix.h"
#include "core/kprojectioninfo.h"
#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "objects/kcamera.h"
#include "objects/kgeometryinstance.h"
#include "objects/kimage.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "platform/kglwindow.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"
#include "support/fixturescenes.h"
#include "support/glframes.h"
#include "support/glviews.h"

namespace {

constexpr int ViewWidth = 240;
constexpr int ViewHeight = 180;

// Every frame the tests took, in order, with its label: the sheet.
class Sheet {
 public:
  static Sheet& Get() {
    static Sheet sheet;
    return sheet;
  }
  void Add(const std::string& label, const QImage& image) { frames_.emplace_back(label, image); }
  void Write() const {
    if (frames_.empty()) return;
    constexpr int Columns = 6;
    constexpr int Label = 14;
    const int rows = (static_cast<int>(frames_.size()) + Columns - 1) / Columns;
    int cellWidth = 0;
    int cellHeight = 0;
    for (const auto& [label, image] : frames_) {
      cellWidth = std::max(cellWidth, image.width());
      cellHeight = std::max(cellHeight, image.height());
    }
    QImage sheet(Columns * cellWidth, rows * (cellHeight + Label), QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    for (std::size_t i = 0; i < frames_.size(); ++i) {
      const int x = static_cast<int>(i % Columns) * cellWidth;
      const int y = static_cast<int>(i / Columns) * (cellHeight + Label);
      painter.drawText(x + 2, y + 11, QString::fromStdString(frames_[i].first));
      painter.drawImage(x, y + Label, frames_[i].second);
    }
    painter.end();
    const std::string folder = std::string(OMBRISK_SOURCE_DIR) + "/build/artifacts";
    QDir().mkpath(QString::fromStdString(folder));
    sheet.save(QString::fromStdString(folder + "/scene_views_sheet.png"), "PNG");
  }

 private:
  std::vector<std::pair<std::string, QImage>> frames_;
};

class SheetWriter : public ::testing::Environment {
 public:
  void TearDown() override { Sheet::Get().Write(); }
};
const auto* const sheetWriter = ::testing::AddGlobalTestEnvironment(new SheetWriter);

// A new scene as the user gets it (no lights), and the main window's paint
// of a view over it.
struct ViewScene {
  ViewScene()
      : history(std::make_unique<KHistory>()), scene(std::make_unique<KScene>(history.get())) {}
  ~ViewScene() { scene->Clear(); }

  KGeometryInstance* Add(KGeometryResourceCreatorType creatorType, const KPoint& at = KPoint(),
                         float scale = 1.0f) {
    KGeometryInstance* instance = scene->CreateGeometryInstanceWithGeometryResourceArray(
        creatorType, "Shape", "", nullptr, nullptr);
    if (instance == nullptr) return nullptr;
    instance->Parameters.BasePosition = at;
    instance->Parameters.BasePivot = at;
    instance->Parameters.BaseScale = KPoint(scale, scale, scale);
    return instance;
  }
  KMaterial* MaterialOf(const KGeometryInstance* instance) {
    KGeometryResource* resource = scene->GetGeometryResource(instance->ResourceId);
    return scene->GetMaterial(static_cast<unsigned>(resource->Creator->GetMaterialId()));
  }
  KTexture* Texture(const std::string& name) {
    // Four quarters of 8 x 8 texels: red, green, blue, yellow.
    KImage image(16, 16, 4);
    const unsigned char quarters[4][4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        std::copy(quarters[(y / 8) * 2 + x / 8], quarters[(y / 8) * 2 + x / 8] + 4,
                  image.Pixels() + 4 * (y * 16 + x));
    const std::string path = std::string(OMBRISK_BINARY_DIR) + "/tests/" + name + ".png";
    const std::vector<unsigned char> png = image.EncodePng();
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
      std::fwrite(png.data(), 1, png.size(), file);
      std::fclose(file);
    }
    KFileProblem problem;
    std::string information;
    return scene->CreateTexture(path, problem, information);
  }

  // The view's frame as the main window paints it, kept on the sheet.
  QImage Shoot(KGLWindow& view, const std::string& label, int mode, bool grid = true,
               bool wireframe = false, const std::string& caption = "") {
    if (mode == ViewModePerspective) {
      view.SetViewState(ViewModePerspective, KRotate(-60, 0, -30), KVector(), 1.0f);
    } else {
      view.SetViewMode(mode);
    }
    view.OnBeforeRender = [this, caption](KGLViewport* v) {
      if (v->GetViewMode() == ViewModeCamera) {
        KMatrix camera;
        KMatrix first;
        float fov = 30.0f;
        scene->GetActiveCameraMatrices(camera, first, fov);
        v->SetCameraView(camera, first, fov);
      }
      v->SetCaption(caption);
    };
    view.OnRender = [this, grid, wireframe](KGLViewport* v) {
      KProjectionInfo projection;
      v->GetProjectionInfo(projection);
      scene->Draw(projection, grid, false, wireframe);
    };
    QImage image = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    view.GetProjectionInfo(projection);
    Sheet::Get().Add(label, image);
    return image;
  }

  // Where a scene point of the last frame lies in its image.
  QPoint At(const KPoint& p) const {
    const double* m = projection.ProjectedViewMatrix.e;
    const double x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const double y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const double w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    return QPoint(static_cast<int>(std::lround((x / w + 1.0) * 0.5 * projection.Width)),
                  static_cast<int>(std::lround((1.0 - y / w) * 0.5 * projection.Height)));
  }

  std::unique_ptr<KHistory> history;
  std::unique_ptr<KScene> scene;
  KProjectionInfo projection;
};

struct Rgb {
  int r, g, b;
};
Rgb PixelAt(const QImage& image, int x, int y) {
  const QRgb c =
      image.pixel(std::clamp(x, 0, image.width() - 1), std::clamp(y, 0, image.height() - 1));
  return Rgb{qRed(c), qGreen(c), qBlue(c)};
}
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The pixels of a square around a point that pass a test.
int CountAround(const QImage& image, QPoint centre, int radius,
                const std::function<bool(const Rgb&)>& test) {
  int count = 0;
  for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
    for (int x = centre.x() - radius; x <= centre.x() + radius; ++x)
      if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && test(PixelAt(image, x, y)))
        ++count;
  return count;
}

int DifferingPixels(const QImage& a, const QImage& b, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) ++count;
  return count;
}

// Below the title bar and clear of the tripod in the lower left corner.
QRect SceneArea(const QImage& image) {
  return QRect(45, 24, image.width() - 46, image.height() - 24 - 45);
}

bool Greyish(const Rgb& c) { return std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12; }

// The 3D text draws its letters (the elements of its array resource) in
// every fill mode and view; a frame of the scene without it shows the
// difference.
TEST(SceneViews, TheTextDrawsItsLettersInEveryModeAndView) {
  OMBRISK_NEED_VIEWS(views, 1, ViewWidth, ViewHeight);
  ASSERT_TRUE(views[0].InitializeContext());
  GLTestFrames frames;
  ViewScene s;
  KGeometryInstance* text = s.Add(CreatorTypeText, KPoint(-0.6f, 0, 0));
  ASSERT_NE(text, nullptr);
  ASSERT_GT(s.scene->GetGeometryResource(text->ResourceId)->GetFaceCount(), 0);
  s.scene->SelectObject(0, nullptr);
  KMaterial* material = s.MaterialOf(text);
  material->Parameters.FillColor = KColor(0.9f, 0.3f, 0.1f);
  const struct {
    const char* name;
    int fill;
    bool lines;
    bool wireframe;
  } modes[] = {{"solid", 1, false, false},
               {"cartoon", 2, false, false},
               {"lines", 0, true, false},
               {"wireframe", 1, false, true}};
  for (int view : {ViewModePerspective, ViewModeFront, ViewModeTop}) {
    for (const auto& mode : modes) {
      material->Parameters.FillShader = mode.fill;
      material->Parameters.SurfaceLines = mode.lines;
      const std::string label = std::string("text ") + mode.name + " " + std::to_string(view);
      text->Parameters.Visible = true;
      const QImage shown =
          frames.Keep(label, s.Shoot(views[0], label, view, false, mode.wireframe));
      text->Parameters.Visible = false;
      const QImage empty = s.Shoot(views[0], label + " (none)", view, false, mode.wireframe);
      EXPECT_GT(DifferingPixels(shown, empty, SceneArea(shown)), 150) << label;
    }
  }
}

// Without scene lights a face keeps its colour and a textured face its
// picture in every view: the viewer's light must not wash them out white.
TEST(SceneViews, FacesShowTheirColourAndTextureWithoutSceneLights) {
  OMBRISK_NEED_VIEWS(views, 1, ViewWidth, ViewHeight);
  ASSERT_TRUE(views[0].InitializeContext());
  GLTestFrames frames;
  ViewScene s;
  KGeometryInstance* box = s.Add(CreatorTypeBox, KPoint(), 0.8f);
  ASSERT_NE(box, nullptr);
  s.MaterialOf(box)->Parameters.FillColor = KColor(1.0f, 0.0f, 0.0f);
  s.scene->SelectObject(0, nullptr);
  const KPoint faces[] = {KPoint(0, 0, 0)};
  for (int view : {ViewModePerspective, ViewModeFront, ViewModeLeft, ViewModeTop}) {
    const std::string label = "red box " + std::to_string(view);
    const QImage image = frames.Keep(label, s.Shoot(views[0], label, view, false));
    for (const KPoint& p : faces) {
      const QPoint at = s.At(p);
      const Rgb c = PixelAt(image, at.x(), at.y());
      EXPECT_TRUE(c.r > 120 && c.g < c.r / 2 && c.b < c.r / 2) << label << ": " << c;
    }
  }

  // A textured plane seen from above shows its four texels.
  box->Parameters.Visible = false;
  KGeometryInstance* plane = s.Add(CreatorTypeTexturedPlane, KPoint(), 1.5f);
  ASSERT_NE(plane, nullptr);
  s.scene->SelectObject(0, nullptr);
  KTexture* texture = s.Texture("views-texture");
  ASSERT_NE(texture, nullptr);
  KMaterial* material = s.MaterialOf(plane);
  material->Parameters.FillShader = 3;
  material->Parameters.TextureId = static_cast<int>(texture->Id);
  for (int view : {ViewModeTop, ViewModePerspective}) {
    const std::string label = "texture " + std::to_string(view);
    const QImage image = frames.Keep(label, s.Shoot(views[0], label, view, false));
    // Saturated texels, not a white face, in the middle of each quarter.
    const KBoundBox box = s.scene->GetGeometryResource(plane->ResourceId)->GetBoundBox(KMatrix());
    for (float u : {0.25f, 0.75f}) {
      for (float v : {0.25f, 0.75f}) {
        const KPoint at(1.5f * (box.Min.x + u * (box.Max.x - box.Min.x)),
                        1.5f * (box.Min.y + v * (box.Max.y - box.Min.y)), 0.0f);
        const int coloured = CountAround(image, s.At(at), 2, [](const Rgb& c) {
          return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 100;
        });
        EXPECT_GE(coloured, 20) << label << " at " << u << ", " << v;
      }
    }
  }
}

// The move set's arrows show their axis colours and a hovered arrow the
// highlight; the scale set's centre box its own colour.
TEST(SceneViews, ManipulatorHandlesShowTheirColoursAndTheHighlight) {
  OMBRISK_NEED_VIEWS(views, 1, ViewWidth, ViewHeight);
  ASSERT_TRUE(views[0].InitializeContext());
  GLTestFrames frames;
  ViewScene s;
  KGeometryInstance* box = s.Add(CreatorTypeBox, KPoint(), 0.3f);
  ASSERT_NE(box, nullptr);
  s.scene->SelectObject(box->Id, nullptr);
  const auto blue = [](const Rgb& c) { return c.b > 140 && c.b > c.r + 50 && c.b > c.g + 50; };
  const auto yellow = [](const Rgb& c) { return c.r > 140 && c.g > 100 && c.b < c.g - 60; };
  const auto red = [](const Rgb& c) { return c.r > 140 && c.g < c.r - 80 && c.b < c.r - 80; };
  const auto white = [](const Rgb& c) { return c.r > 215 && c.g > 215 && c.b > 215; };
  for (int view : {ViewModePerspective, ViewModeFront, ViewModeTop}) {
    for (int hover : {0, 1}) {
      s.scene->SetEditMode(KEditMode::Move);
      box->ActiveAxes = hover;
      const std::string label =
          std::string("move ") + (hover ? "hover X " : "") + std::to_string(view);
      const QImage image = frames.Keep(label, s.Shoot(views[0], label, view, false));
      const KManipulatorLayout layout = box->GetManipulatorLayout(2, s.projection);
      ASSERT_TRUE(layout.Valid);
      // The arrows' heads, 0.45 handle units out along each axis.
      const float head = 0.45f / layout.Scale;
      const struct {
        KPoint at;
        std::function<bool(const Rgb&)> colour;
        bool shown;
        const char* name;
      } arrows[] = {{KPoint(head, 0, 0), hover ? white : blue, view != ViewModeLeft, "X"},
                    {KPoint(0, head, 0), yellow, view != ViewModeFront, "Y"},
                    {KPoint(0, 0, head), red, view != ViewModeTop, "Z"}};
      for (const auto& arrow : arrows) {
        if (!arrow.shown) continue;
        EXPECT_GE(CountAround(image, s.At(arrow.at), 3, arrow.colour), 4)
            << label << ": the " << arrow.name << " arrow at " << s.At(arrow.at).x() << ", "
            << s.At(arrow.at).y();
      }
    }
  }
  box->ActiveAxes = 0;
  s.scene->SetEditMode(KEditMode::Scale);
  const QImage scale = frames.Keep("scale", s.Shoot(views[0], "scale", ViewModePerspective, false));
  EXPECT_GE(CountAround(scale, s.At(KPoint()), 3,
                        [](const Rgb& c) { return c.r > 100 && c.g > c.b && c.r > c.b + 30; }),
            10);
  for (int mode : {4, 5}) {
    s.scene->SetEditMode(static_cast<KEditMode>(mode));
    s.Shoot(views[0], "mode " + std::to_string(mode), ViewModePerspective, false);
  }
}

// The grid lies under faces at z = 0: none of its lines crosses a plane
// lying there, from above or in perspective, in solid modes.
TEST(SceneViews, NoGridLineCrossesAFaceAtZZero) {
  OMBRISK_NEED_VIEWS(views, 1, ViewWidth, ViewHeight);
  ASSERT_TRUE(views[0].InitializeContext());
  GLTestFrames frames;
  ViewScene s;
  KGeometryInstance* plane = s.Add(CreatorTypePlane, KPoint(), 1.0f);
  ASSERT_NE(plane, nullptr);
  s.MaterialOf(plane)->Parameters.FillColor = KColor(0.1f, 0.7f, 0.2f);
  s.MaterialOf(plane)->Parameters.DoubleSided = true;
  s.scene->SelectObject(0, nullptr);
  for (int view : {ViewModeTop, ViewModePerspective}) {
    const std::string label = "grid over plane " + std::to_string(view);
    const QImage image = frames.Keep(label, s.Shoot(views[0], label, view, true));
    // Inside the plane, clear of its edges; the axes cross its middle.
    int grey = 0;
    int inside = 0;
    for (float u = -0.35f; u <= 0.35f; u += 0.01f) {
      for (float v = -0.35f; v <= 0.35f; v += 0.01f) {
        const QPoint at = s.At(KPoint(u, v, 0));
        ++inside;
        if (Greyish(PixelAt(image, at.x(), at.y()))) ++grey;
      }
    }
    EXPECT_EQ(grey, 0) << label << ": " << grey << " of " << inside;
  }
  s.Shoot(views[0], "grid wireframe", ViewModePerspective, true, true);
}

// The view's name reads white over its bar even over a white face, and in a
// narrow view the caption stops before the name.
TEST(SceneViews, TheTitleIsReadableAndTheCaptionLeavesTheNameAlone) {
  OMBRISK_NEED_VIEWS(views, 1, 320, ViewHeight);
  ASSERT_TRUE(views[0].InitializeContext());
  GLTestFrames frames;
  ViewScene s;
  KGeometryInstance* plane = s.Add(CreatorTypePlane, KPoint(), 30.0f);
  ASSERT_NE(plane, nullptr);
  s.MaterialOf(plane)->Parameters.FillColor = KColor(1.0f, 1.0f, 1.0f);
  s.MaterialOf(plane)->Parameters.Shading = 0;
  s.MaterialOf(plane)->Parameters.SelfIllumination = 1.0f;
  s.scene->SelectObject(0, nullptr);
  const std::string caption =
      "Faces: 2 [2]      Vertices: 4 [4]     Frame: 1/500      Move: 0.000 0.000 0.000";
  const QImage named = frames.Keep("title", s.Shoot(views[0], "title", ViewModeTop, false));
  const QImage captioned =
      frames.Keep("caption", s.Shoot(views[0], "caption 320", ViewModeTop, false, false, caption));
  const int w = named.width();
  const QRect name(w - KGLViewport::CaptionNameWidth, 4, KGLViewport::CaptionNameWidth - 2, 16);
  int brightest = 0;
  std::vector<int> levels;
  for (int y = name.top(); y <= name.bottom(); ++y) {
    for (int x = name.left(); x <= name.right(); ++x) {
      const Rgb c = PixelAt(named, x, y);
      brightest = std::max(brightest, std::min({c.r, c.g, c.b}));
      levels.push_back((c.r + c.g + c.b) / 3);
    }
  }
  std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
  const int bar = levels[levels.size() / 2];
  const Rgb face = PixelAt(named, w / 2, named.height() / 2);
  EXPECT_GT(face.r, 200) << "the face behind the bar is not light: " << face;
  EXPECT_GE(brightest, 245) << "the name is dimmed by the bar";
  EXPECT_GE(brightest - bar, 50) << "name " << brightest << " over bar " << bar;
  // The caption runs long: from just before the name to the right edge the
  // bar is the same with it as without it.
  EXPECT_EQ(DifferingPixels(named, captioned,
                            QRect(w - KGLViewport::CaptionNameWidth - 4, 0,
                                  KGLViewport::CaptionNameWidth + 4, 22)),
            0);
  EXPECT_GT(DifferingPixels(named, captioned, QRect(0, 0, w / 2, 22)), 50)
      << "the caption is not drawn";
}

// With auto-key on the move set sits on an object placed earlier with
// auto-key off, not at Position + Pivot (the origin).
TEST(SceneViews, WithAutoKeyTheHandlesSitOnTheObject) {
  OMBRISK_NEED_VIEWS(views, 1, ViewWidth, ViewHeight);
  ASSERT_TRUE(views[0].InitializeContext());
  GLTestFrames frames;
  ViewScene s;
  KGeometryInstance* box = s.Add(CreatorTypeBox, KPoint(), 0.2f);
  ASSERT_NE(box, nullptr);
  s.scene->SelectObject(box->Id, nullptr);
  s.scene->SetEditMode(KEditMode::Move);
  box->MoveBy(KPoint(0.6f, 0.3f, 0), true);  // auto-key off: the base layer
  s.scene->SetAutoKey(true);
  fixturescenes::Key(*box->PositionSpline, 1, KPoint());
  fixturescenes::Key(*box->PositionSpline, 30, KPoint(0, -0.5f, 0));
  box->SetFrame(1);
  const QImage image =
      frames.Keep("auto key", s.Shoot(views[0], "auto key track", ViewModeTop, false));
  const KManipulatorLayout layout = box->GetManipulatorLayout(2, s.projection);
  ASSERT_TRUE(layout.Valid);
  const auto blue = [](const Rgb& c) { return c.b > 140 && c.b > c.r + 50 && c.b > c.g + 50; };
  const float head = 0.45f / layout.Scale;
  EXPECT_GE(CountAround(image, s.At(KPoint(0.6f + head, 0.3f, 0)), 3, blue), 4)
      << "no X arrow on the object";
  EXPECT_EQ(CountAround(image, s.At(KPoint(head, 0, 0)), 3, blue), 0) << "an X arrow at the origin";
  // The track runs from the object down its keyed path, in its yellow.
  const auto track = [](const Rgb& c) { return c.r > 200 && c.g > 180 && c.b < 60; };
  EXPECT_GE(CountAround(image, s.At(KPoint(0.6f, 0.05f, 0)), 2, track), 1)
      << "no track below the object";
  EXPECT_EQ(CountAround(image, s.At(KPoint(0.0f, -0.25f, 0)), 2, track), 0)
      << "a track at the origin";
}

// The rest of the sheet: every primitive in every fill mode and view, the
// lights and cameras, a group and a camera view.
TEST(SceneViews, TheSheetShowsEveryPrimitiveModeViewLightAndCamera) {
  OMBRISK_NEED_VIEWS(views, 1, ViewWidth, ViewHeight);
  ASSERT_TRUE(views[0].InitializeContext());
  const KGeometryResourceCreatorType creators[] = {
      CreatorTypeBox,           CreatorTypeSphere, CreatorTypeTorus, CreatorTypeCylinder,
      CreatorTypePlane,         CreatorTypeGear,   CreatorTypeArrow, CreatorTypeExtrudedSphere,
      CreatorTypeTexturedPlane, CreatorTypeText};
  for (KGeometryResourceCreatorType type : creators) {
    ViewScene s;
    KGeometryInstance* shape =
        s.Add(type, type == CreatorTypeText ? KPoint(-0.6f, 0, 0) : KPoint());
    ASSERT_NE(shape, nullptr) << type;
    s.scene->SelectObject(0, nullptr);
    KMaterial* material = s.MaterialOf(shape);
    material->Parameters.SurfaceLines = true;
    for (int fill : {1, 2}) {
      material->Parameters.FillShader = fill;
      s.Shoot(views[0], std::to_string(type) + " fill " + std::to_string(fill),
              ViewModePerspective);
    }
    material->Parameters.FillShader = 1;
    s.Shoot(views[0], std::to_string(type) + " wireframe", ViewModePerspective, true, true);
    for (int view : {ViewModeFront, ViewModeTop, ViewModeLeft})
      s.Shoot(views[0], std::to_string(type) + " view " + std::to_string(view), view);
  }
  fixturescenes::FixtureScene every = fixturescenes::Named("every-kind");
  fixturescenes::AddEveryKind(every, std::string(OMBRISK_BINARY_DIR) + "/tests");
  ASSERT_EQ(every.error, "");
  ViewScene s;
  // The scene goes before its history.
  s.scene = std::move(every.scene);
  s.history = std::move(every.history);
  s.scene->SetCurrentFrame(1);
  for (int view : {ViewModePerspective, ViewModeFront, ViewModeTop, ViewModeCamera})
    s.Shoot(views[0], "every kind " + std::to_string(view), view);
  for (const auto& [id, light] : s.scene->Objects().Lights()) {
    s.scene->SelectObject(id, nullptr);
    s.scene->SetEditMode(KEditMode::Move);
    s.Shoot(views[0], "light " + std::to_string(light->Parameters.Type), ViewModePerspective);
  }
  for (const auto& [id, camera] : s.scene->Objects().Cameras()) {
    s.scene->SelectObject(id, nullptr);
    s.Shoot(views[0], "camera " + std::to_string(camera->Parameters.Type), ViewModeTop);
  }
  for (const auto& [id, group] : s.scene->Objects().Groups()) {
    s.scene->SelectObject(id, nullptr);
    s.scene->SetEditMode(KEditMode::Rotate);
    s.Shoot(views[0], "group", ViewModePerspective);
    break;
  }
}

}  // namespace
