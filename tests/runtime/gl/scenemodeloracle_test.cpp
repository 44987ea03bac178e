// The editor's side of the scene oracle: the fixture scenes
// (tests/support/fixturescenes.h), each published by the publisher from the
// editor's own view, with what the editor's model computes for them.
//
// Files, in <build>/tests/runtime/scene-model-oracle/:
//   <name>.dat     the scene data a data-mode publish writes (zlib)
//   <name>.txt     the oracle text (runtime/tools/SceneOracle.hx): the
//                  objects, and at every frame of the fixture each object's
//                  whole transform, the cameras' placements, views and
//                  projections and the view the movie starts in
//   <name>.swf     the movie a publish over the template writes
//   <name>.expect  the reports the player must hear from that movie, in
//                  order, one a line: "= <text>" or "~ <regular expression>"
//   scenes.txt     the names
// The test runtime.scene_model_oracle has the runtime compute each text
// from the data; e2e.published plays the movies.
//
// Besides, the pictures of a few scenes drawn by the objects' own drawing
// (a keyed instance at a later frame, an axis view, a camera view), with
// the scene data the publisher writes for them, for the picture
// comparison (e2e.render), in <build>/tests/runtime/render-oracle/ with
// their list fixtures-scene.txt.
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/kmatrix.h"
#include "core/kprojectioninfo.h"
#include "mesh/kgeometryresourcearray.h"
#include "publish/kpublishselection.h"
#include "publish/ksceneheadervalues.h"
#include "publish/kscenepublisher.h"
#include "support/fixturescenes.h"
#include "support/glscene.h"

namespace {

using fixturescenes::FixtureScene;

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

std::string Matrix(const KMatrix& m) {
  std::string text;
  for (int k = 0; k < 16; ++k) text += (k ? " " : "") + Number(m.e[k]);
  return text;
}

std::string Id(unsigned id) { return std::to_string(id); }

unsigned ParentOf(bool inGroup, unsigned parent) { return inGroup ? parent : 0u; }

// The editor's view of a fixture: the viewport in the fixture's mode, the
// camera view looking through the active camera at the scene's frame.
class EditorView {
 public:
  EditorView(GLTestContext& gl, const FixtureScene& f) : view_(gl), f_(f) {
    const KSceneParameters& p = f.scene->GetParameters();
    view_.SetClipPlanes(p.NearZ, p.FarZ);
    if (f.viewMode == ViewModeCamera) {
      view_.SetViewMode(ViewModeCamera);
    } else {
      view_.SetViewMode(f.viewMode);  // the axis views' own rotation
      KRotate angles;
      KVector pan;
      float zoom = 0;
      int mode = 0;
      view_.GetViewState(angles, pan, zoom, mode);
      if (f.viewMode == ViewModePerspective) angles = f.viewAngles;
      view_.SetViewState(f.viewMode, angles, f.pan, f.zoom);
    }
  }

  // Paints the view at the scene's current frame and gives its record.
  KProjectionInfo Project() {
    if (f_.viewMode == ViewModeCamera) {
      const KCamera* camera =
          f_.scene->Objects().Find<KCamera>(f_.scene->GetParameters().ActiveCameraId);
      if (camera != nullptr)
        view_.SetCameraView(camera->GetViewMatrix(), camera->GetViewMatrix(),
                            camera->Parameters.FieldOfView);
    }
    view_.Paint();
    KProjectionInfo info;
    view_.GetProjectionInfo(info);
    return info;
  }
  const KMatrix& Projection() const { return view_.GetProjectionMatrix(); }

 private:
  GLTestViewport view_;
  const FixtureScene& f_;
};

// The projection of the camera view through a camera.
KMatrix CameraProjection(GLTestContext& gl, const KScene& scene, const KCamera& camera) {
  GLTestViewport view(gl);
  view.SetClipPlanes(scene.GetParameters().NearZ, scene.GetParameters().FarZ);
  view.SetViewMode(ViewModeCamera);
  view.SetCameraView(camera.GetViewMatrix(), camera.GetViewMatrix(), camera.Parameters.FieldOfView);
  view.Paint();
  return view.GetProjectionMatrix();
}

// The oracle text of the scene as the editor's model places it.
std::string OracleText(GLTestContext& gl, FixtureScene& f, EditorView& editor, bool cameraStart) {
  KScene& s = *f.scene;
  const KSceneHeaderValues h = KSceneHeaderValues::Of(s.GetParameters());
  const int width = h.width + h.offsetX;
  const int height = h.height + h.offsetY;
  std::ostringstream out;
  out << "ombrisk-scene-oracle 1\n";
  out << "stage " << width << " " << height << " aspect "
      << Number(height == 0 ? 1.0 : static_cast<double>(width) / height) << " near "
      << Number(h.nearZ) << " far " << Number(h.farZ) << "\n";
  std::vector<const KGeometryGroup*> groups;
  for (const auto& [id, g] : s.Objects().Groups()) {
    if (!KPublishSelection::IsGroupPublished(*g, false)) continue;
    groups.push_back(g.get());
    out << "object group " << Id(g->Id) << " parent "
        << Id(ParentOf(g->Parameters.InGroup, g->Parameters.ParentGroupId)) << "\n";
  }
  std::vector<const KGeometryInstance*> instances;
  for (const auto& [id, i] : s.Objects().Instances()) {
    if (!KPublishSelection::IsInstancePublished(s, *i, false)) continue;
    instances.push_back(i.get());
    out << "object instance " << Id(KScenePublisher::PublishedInstanceId(i->Id)) << " resource "
        << Id(i->ResourceId) << " group "
        << Id(ParentOf(i->Parameters.InGroup, i->Parameters.ParentGroupId)) << "\n";
  }
  for (const auto& [id, c] : s.Objects().Cameras())
    out << "object camera " << Id(c->Id) << " type " << c->Parameters.Type << "\n";
  for (const auto& [id, l] : s.Objects().Lights())
    if (l->Parameters.Visible)
      out << "object light " << Id(l->Id) << " type " << l->Parameters.Type << "\n";
  if (cameraStart)
    out << "start camera " << Id(s.GetParameters().ActiveCameraId) << "\n";
  else
    out << "start view " << (f.viewMode == ViewModePerspective ? "perspective" : "orthographic")
        << "\n";

  for (const int frame : f.frames) {
    s.SetCurrentFrame(frame);
    s.ApplyCurrentFrame();
    out << "frame " << frame << "\n";
    for (const KGeometryGroup* g : groups)
      out << "world group " << Id(g->Id) << " " << Matrix(g->GetFullMatrixAtFrame(frame)) << "\n";
    for (const KGeometryInstance* i : instances) {
      const unsigned id = KScenePublisher::PublishedInstanceId(i->Id);
      const KMatrix world = i->GetFullMatrixAtFrame(frame);
      out << "world instance " << Id(id) << " " << Matrix(world) << "\n";
      // The meshes it draws: its resource, or a text's letters at their offsets.
      const KGeometryResource* resource = s.GetGeometryResource(i->ResourceId);
      if (resource == nullptr) continue;
      const auto* array = dynamic_cast<const KGeometryResourceArray*>(resource);
      if (array == nullptr) {
        out << "part instance " << Id(id) << " 0 resource " << Id(resource->Id) << " "
            << Matrix(world) << "\n";
        continue;
      }
      int n = 0;
      for (const KGeometryResourceArrayElement& e : array->Elements) {
        const KGeometryResource* element = s.GetGeometryResource(e.ResourceId);
        if (element == nullptr || dynamic_cast<const KGeometryResourceArray*>(element)) continue;
        KMatrix placed = world;
        if (e.Offset.x != 0 || e.Offset.y != 0 || e.Offset.z != 0)
          placed.Translate(e.Offset.x, e.Offset.y, e.Offset.z);
        out << "part instance " << Id(id) << " " << n++ << " resource " << Id(e.ResourceId) << " "
            << Matrix(placed) << "\n";
      }
    }
    for (const auto& [cid, c] : s.Objects().Cameras()) {
      out << "world camera " << Id(c->Id) << " " << Matrix(c->GetModelMatrix()) << "\n";
      out << "view camera " << Id(c->Id) << " " << Matrix(c->GetViewMatrix()) << "\n";
      out << "projection camera " << Id(c->Id) << " " << Matrix(CameraProjection(gl, s, *c))
          << "\n";
    }
    for (const auto& [lid, l] : s.Objects().Lights()) {
      if (!l->Parameters.Visible) continue;
      KMatrix m;
      l->MultLocalMatrix(m);
      out << "world light " << Id(l->Id) << " " << Matrix(m) << "\n";
    }
    const KProjectionInfo info = editor.Project();
    out << "view start " << Matrix(info.ViewMatrix) << "\n";
    out << "projection start " << Matrix(editor.Projection()) << "\n";
  }
  out << "end\n";
  return out.str();
}

std::string Hex6(unsigned rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", rgb & 0xFFFFFF);
  return text;
}

// The reports a published movie of the scene must give, in order.
std::string Expected(const KScene& s, const KScenePublisher& publisher, bool cameraStart,
                     const FixtureScene& f) {
  const KSceneHeaderValues h = KSceneHeaderValues::Of(s.GetParameters());
  int groups = 0;
  int instances = 0;
  int lights = 0;
  for (const auto& [id, g] : s.Objects().Groups())
    groups += KPublishSelection::IsGroupPublished(*g, false);
  for (const auto& [id, i] : s.Objects().Instances())
    instances += KPublishSelection::IsInstancePublished(s, *i, false);
  for (const auto& [id, l] : s.Objects().Lights()) lights += l->Parameters.Visible;
  const KPublishSelection& selection = publisher.GetSelection();
  int textures = 0;
  for (const auto& [id, t] : s.Objects().Textures())
    textures += selection.usedTextures.count(id) != 0 || t->Parameters.AlwaysPublish;
  const std::string start =
      cameraStart ? "camera " + Id(s.GetParameters().ActiveCameraId)
                  : (f.viewMode == ViewModePerspective ? "perspective view" : "orthographic view");
  std::ostringstream out;
  out << "= stage3D ready\n";
  out << "~ ^scene parsed: stage " << h.width + h.offsetX << "x" << h.height + h.offsetY << ", "
      << h.framesPerSecond << " fps, " << h.totalFrames << " frames, background #"
      << Hex6(static_cast<unsigned>(h.background.ToRGB())) << ", [0-9]+ records; "
      << s.Objects().Materials().size() << " materials, " << textures << " textures, "
      << selection.usedResources.size() << " resources, " << groups << " groups, " << instances
      << " instances, " << s.Objects().Cameras().size() << " cameras, " << lights
      << " lights; start: " << start << "; codes [0-9 x]+$\n";
  if (textures > 0) out << "= textures decoded: " << textures << " of " << textures << "\n";
  out << "~ ^geometry built: " << selection.usedResources.size() << " resources, \n";
  out << "~ ^timeline: " << h.totalFrames << " frames at " << h.framesPerSecond << " fps\n";
  out << "= frame presented\n";
  return out.str();
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  return file.good();
}

// A scene of the picture comparison: drawn at its first frame, played at
// playedFrame, compared as the comparison says (exact, or must-differ for
// a picture a faithful player must not match).
struct PictureScene {
  FixtureScene f;
  int playedFrame;
  std::string comparison = "exact";
};

// The scenes of the picture comparison: a keyed instance at frame 12, an
// axis view and a camera view, red and blue solids on black; and the keyed
// instance drawn at frame 1 but played at 12, which must not match.
std::vector<PictureScene> PictureScenes() {
  using namespace fixturescenes;
  std::vector<PictureScene> t;
  const auto base = [](const std::string& name) {
    FixtureScene f;
    f.name = name;
    Settings(f, 160, 120);
    f.scene->SetSetting(&KSceneParameters::AmbientColor, 0x000000, true);
    KGeometryInstance* box = AddShape(f, CreatorTypeBox, "Box");
    KGeometryInstance* sphere = AddShape(f, CreatorTypeSphere, "Sphere");
    if (box != nullptr && sphere != nullptr) {
      MaterialOf(f, box)->Parameters.FillColor = KColor(0xE02010);
      MaterialOf(f, sphere)->Parameters.FillColor = KColor(0x2050E0);
      box->Parameters.BaseRotation = KRotate(20, 30, 10);
      sphere->Parameters.BasePosition = KPoint(1.3f, 0, 0.3f);
      sphere->Parameters.BaseScale = KPoint(0.6f, 0.6f, 0.6f);
    }
    return f;
  };
  const auto keyed = [&base](const std::string& name, int drawnFrame) {
    FixtureScene f = base(name);
    KGeometryInstance* box = f.scene->GetGeometryInstance(KScene::FirstInstanceId);
    if (box == nullptr) return f;
    Key(*box->PositionSpline, 1, KPoint(-2, 0, 0), KBezierControlPoint::Linear);
    Key(*box->PositionSpline, 23, KPoint(1, 0.5f, 0));
    Key(*box->RotationSpline, 1, KPoint(0, 0, 0), 0, 3, 0.5f);
    Key(*box->RotationSpline, 23, KPoint(0, 0, 90));
    f.frames = {drawnFrame};
    f.zoom = 1.1f;
    return f;
  };
  t.push_back({keyed("scene-keyed-frame-12", 12), 12});
  {
    FixtureScene f = base("scene-axis-view");
    f.viewMode = ViewModeFront;
    f.zoom = 0.35f;
    f.pan = KVector(-0.4f, 0, 0);
    t.push_back({std::move(f), 1});
  }
  {
    FixtureScene f = base("scene-camera-view");
    KCamera* camera = f.scene->CreateCamera(KCamera::TypeTarget, "Camera");
    if (camera != nullptr) {
      Key(*camera->PositionSpline, 1, KPoint(4, -5, 3));
      Key(*camera->TargetSpline, 1, KPoint(0.5f, 0, 0));
      f.scene->SetActiveCamera(camera->Id, nullptr);
    }
    f.viewMode = ViewModeCamera;
    t.push_back({std::move(f), 1});
  }
  {
    // The scene's own lights instead of the viewer's.
    FixtureScene f = base("scene-lights");
    AddLights(f);
    t.push_back({std::move(f), 1});
  }
  {
    // A 3D text: its letters are the elements of an array resource.
    FixtureScene f = base("scene-text");
    KGeometryInstance* text = AddShape(f, CreatorTypeText, "Text");
    if (text != nullptr) {
      MaterialOf(f, text)->Parameters.FillColor = KColor(0x20C040);
      text->Parameters.BasePosition = KPoint(-1.2f, -0.6f, 0.6f);
      text->Parameters.BaseScale = KPoint(1.4f, 1.4f, 1.4f);
    }
    t.push_back({std::move(f), 1});
  }
  t.push_back({keyed("must-differ-keyed-frame", 1), 12, "must-differ"});
  return t;
}

std::string Folder(const char* name) {
  return std::string(OMBRISK_BINARY_DIR) + "/tests/runtime/" + name;
}

TEST(SceneModelOracle, PublishesEveryFixtureWithTheEditorsPlacements) {
  const std::string folder = Folder("scene-model-oracle");
  std::remove((folder + "/scenes.txt").c_str());
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  std::vector<FixtureScene> scenes = fixturescenes::FixtureScenes(folder);
  std::string names;
  for (FixtureScene& f : scenes) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(f.error.empty()) << f.error;
    KScene& s = *f.scene;
    OMBRISK_NEED_GL(gl, s.GetParameters().Width, s.GetParameters().Height);
    EditorView editor(gl, f);
    const bool cameraStart = f.viewMode == ViewModeCamera;
    s.SetCurrentFrame(1);
    s.ApplyCurrentFrame();
    const KProjectionInfo info = editor.Project();
    KScenePublisher publisher;
    const std::string base = folder + "/" + f.name;
    ASSERT_TRUE(publisher.PublishSceneMovie(s, info, base + ".dat", false))
        << publisher.GetProblem().Text();
    ASSERT_TRUE(publisher.PublishSceneMovie(s, info, base + ".swf", true))
        << publisher.GetProblem().Text();
    ASSERT_TRUE(WriteText(base + ".expect", Expected(s, publisher, cameraStart, f)));
    ASSERT_TRUE(WriteText(base + ".txt", OracleText(gl, f, editor, cameraStart)));
    names += f.name + "\n";
  }
  if (IsSkipped() || HasFailure()) return;
  ASSERT_TRUE(WriteText(folder + "/scenes.txt", names));
}

TEST(SceneModelOracle, DrawsThePictureScenes) {
  const std::string folder = Folder("render-oracle");
  std::remove((folder + "/fixtures-scene.txt").c_str());
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  std::string list;
  for (PictureScene& picture : PictureScenes()) {
    FixtureScene& f = picture.f;
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(f.error.empty()) << f.error;
    KScene& s = *f.scene;
    const int width = s.GetParameters().Width;
    const int height = s.GetParameters().Height;
    OMBRISK_NEED_GL(gl, width, height);
    EditorView editor(gl, f);
    s.SetCurrentFrame(1);
    s.ApplyCurrentFrame();
    KScenePublisher publisher;
    const std::string base = folder + "/" + f.name;
    ASSERT_TRUE(publisher.PublishSceneMovie(s, editor.Project(), base + ".scene", false))
        << publisher.GetProblem().Text();
    const int frame = f.frames.front();
    s.SetCurrentFrame(frame);
    s.ApplyCurrentFrame();
    const KProjectionInfo info = editor.Project();
    DrawSceneAsPublished(s, info, editor.Projection(), width, height);
    const QImage image = gl.Frame().convertToFormat(QImage::Format_RGB888);
    ASSERT_TRUE(image.save(QString::fromStdString(base + ".png"), "PNG"));
    list += f.name + " " + std::to_string(width) + " " + std::to_string(height) + " " +
            std::to_string(picture.playedFrame) + " " + picture.comparison + "\n";
  }
  if (IsSkipped() || HasFailure()) return;
  ASSERT_TRUE(WriteText(folder + "/fixtures-scene.txt", list));
}

}  // namespace
