// The editor's side of the published pages' test (tests/e2e/window_publish_test.mjs):
// in the main window as the program builds it, a scene of an animated box
// beside a lit sphere, published with the window's Publish command into a
// folder of its own for each layout (resizing off and on), with the
// editor's pictures of the scene at its first and its last frame, where
// the movie, which plays once, comes to rest. A second publish into the
// same folder copies none of the player's files again.
//
// Files, in <build>/tests/ui/published-pages/:
//   <layout>/scene.html, scene.swf, createflash.js, ruffle/...   the publish
//   <layout>-first.png, <layout>-last.png   the editor's pictures
//   pages.txt   a line a layout: layout, page, width, height, seconds the
//               animation plays
#include <QDir>
#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "mainwindowfixture.h"
#include "mesh/kgeometryresourcecreator.h"
#include "objects/kbezierspline.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "support/glscene.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kFrames = 36;
constexpr int kFramesPerSecond = 24;

class PublishedPages : public MainWindowTest {
 protected:
  // The box and the sphere as the Create menu makes them, each in a
  // material of its own colour, and a point light; the box moves and turns
  // from the first frame to the last, the rest stands.
  void MakeScene(bool resizing) {
    KScene& s = Scene();
    s.SetSetting(&KSceneParameters::Width, kWidth, true);
    s.SetSetting(&KSceneParameters::Height, kHeight, true);
    s.SetSetting(&KSceneParameters::TotalFrames, kFrames, true);
    s.SetSetting(&KSceneParameters::FramesPerSecond, kFramesPerSecond, true);
    s.SetSetting(&KSceneParameters::LoopPlay, false, true);
    s.SetSetting(&KSceneParameters::PlayAfterLoad, true, true);
    s.SetSetting(&KSceneParameters::EnableResizing, resizing, true);
    s.SetSetting(&KSceneParameters::NearZ, 0.5f, true);
    s.SetSetting(&KSceneParameters::BackgroundColor, 0x000000, true);
    s.SetSetting(&KSceneParameters::AmbientColor, 0x202020, true);

    Action(KCommand::CreateBox).Execute();
    Action(KCommand::CreateSphere).Execute();
    Action(KCommand::CreatePointLight).Execute();
    ASSERT_EQ(s.Objects().Instances().size(), 2u);
    ASSERT_EQ(s.Objects().Lights().size(), 1u);
    KGeometryInstance* box = s.Objects().Instances().begin()->second.get();
    KGeometryInstance* sphere = std::next(s.Objects().Instances().begin())->second.get();
    Colour(*box, 0xE02010);
    Colour(*sphere, 0x2050E0);
    box->PositionSpline->SetKey(1, KPoint(-1.4f, 0, 0), nullptr);
    box->PositionSpline->SetKey(kFrames, KPoint(-0.5f, 0, 0.7f), nullptr);
    box->RotationSpline->SetKey(1, KPoint(0, 0, 0), nullptr);
    box->RotationSpline->SetKey(kFrames, KPoint(0, 0, 60), nullptr);
    box->ScaleSpline->SetKey(1, KPoint(0.7f, 0.7f, 0.7f), nullptr);
    sphere->PositionSpline->SetKey(1, KPoint(1.1f, 0, 0), nullptr);
    sphere->ScaleSpline->SetKey(1, KPoint(0.8f, 0.8f, 0.8f), nullptr);
    KLight* light = s.Objects().Lights().begin()->second.get();
    light->SetColor(0xFFFFFF, true);
    light->PositionSpline->SetKey(1, KPoint(3, -4, 3), nullptr);

    // The perspective view, active, looks at both from above the front.
    KGLWindow* view = window->ViewsPanel().Windows()[0];
    view->SetViewState(ViewModePerspective, KRotate(-65, 0, -25), KVector(), 1.7f);
    ASSERT_EQ(window->Host().ActiveView(), view);
    // Drawn as the user sees it before publishing: the view's projection is
    // the one of its last frame.
    (void)view->grabFramebuffer();
  }

  void Colour(KGeometryInstance& instance, int rgb) {
    KGeometryResource* resource = Scene().GetGeometryResource(instance.ResourceId);
    ASSERT_TRUE(resource != nullptr && resource->Creator != nullptr);
    KMaterial* material =
        Scene().GetMaterial(static_cast<unsigned>(resource->Creator->GetMaterialId()));
    ASSERT_NE(material, nullptr);
    material->SetFillShaderColor(rgb, true);
  }

  // The editor's picture at a frame: the active view's state in a view of
  // the stage's size, the scene drawn as the movie shows it.
  void SavePicture(int frame, const std::string& path) {
    KScene& s = Scene();
    s.SetCurrentFrame(frame);
    s.ApplyCurrentFrame();
    KGLWindow* active = window->Host().ActiveView();
    KRotate angles;
    KVector pan;
    float zoom = 0;
    int mode = 0;
    active->GetViewState(angles, pan, zoom, mode);
    KProjectionInfo published;
    active->GetProjectionInfo(published);

    OMBRISK_NEED_GL(gl, kWidth, kHeight);
    GLTestViewport stage(gl);
    stage.SetClipPlanes(s.GetParameters().NearZ, s.GetParameters().FarZ);
    stage.Paint();  // the first frame's turn into the view's start, which the state then replaces
    stage.SetViewState(mode, angles, pan, zoom);
    stage.Paint();
    KProjectionInfo info;
    stage.GetProjectionInfo(info);
    // The movie places the scene as the view it was published from does.
    for (int k = 0; k < 16; ++k)
      ASSERT_NEAR(info.ViewMatrix.e[k], published.ViewMatrix.e[k], 1e-6) << k;
    DrawSceneAsPublished(s, info, stage.GetProjectionMatrix(), kWidth, kHeight);
    const QImage image = gl.Frame().convertToFormat(QImage::Format_RGB888);
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
  }

  static std::map<std::string, fs::file_time_type> PlayerTimes(const fs::path& folder) {
    std::map<std::string, fs::file_time_type> times;
    for (const auto& entry : fs::directory_iterator(folder / "ruffle"))
      times[entry.path().filename().string()] = entry.last_write_time();
    return times;
  }
};

TEST_F(PublishedPages, PublishesEachLayoutWithTheEditorsPictures) {
  const fs::path root = fs::path(OMBRISK_BINARY_DIR) / "tests" / "ui" / "published-pages";
  fs::remove_all(root);
  ASSERT_TRUE(fs::create_directories(root));
  std::string list;
  for (const bool resizing : {false, true}) {
    const std::string layout = resizing ? "resizing" : "fixed";
    SCOPED_TRACE(layout);
    Scene().ClearModified();
    Action(KCommand::New).Execute();
    MakeScene(resizing);
    if (HasFatalFailure()) return;
    const fs::path folder = root / layout;
    ASSERT_TRUE(fs::create_directory(folder));

    prompter.asked.clear();
    prompter.ChooseFile((folder / "scene").string());
    Action(KCommand::Publish).Execute();
    ASSERT_EQ(prompter.asked.size(), 1u) << "the publish said something";
    ASSERT_TRUE(fs::exists(folder / "scene.swf"));
    ASSERT_TRUE(fs::exists(folder / "ruffle" / "ruffle.js"));

    // Published again into the folder, the player's files are left as they
    // are: an old time on each shows that none is written.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const auto& [name, time] : PlayerTimes(folder))
      fs::last_write_time(folder / "ruffle" / name, old);
    const auto before = PlayerTimes(folder);
    prompter.asked.clear();
    prompter.ChooseFile((folder / "scene").string());
    Action(KCommand::Publish).Execute();
    ASSERT_EQ(prompter.asked.size(), 1u) << "the second publish said something";
    EXPECT_EQ(PlayerTimes(folder), before);

    SavePicture(1, (root / (layout + "-first.png")).string());
    SavePicture(kFrames, (root / (layout + "-last.png")).string());
    if (HasFatalFailure()) return;
    list += layout + " " + layout + "/scene.html " + std::to_string(kWidth) + " " +
            std::to_string(kHeight) + " " +
            std::to_string(static_cast<double>(kFrames) / kFramesPerSecond) + "\n";
  }
  std::ofstream(root / "pages.txt") << list;
}

}  // namespace
