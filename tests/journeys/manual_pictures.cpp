// The pictures of the user's manual, taken of the release program as a
// user sees it: on an X server of its own, driven by real input, with a
// small example scene open. Not part of the test run: run it
// by hand after the window changed,
//   build/test/tests/journeys/manual_pictures
// and copy the pictures it writes into build/artifacts/manual/ over those
// of manual/.
#include <filesystem>
#include <string>

#include "core/kpoint.h"
#include "core/krotate.h"
#include "history/khistory.h"
#include "journeys/journeyfixture.h"
#include "journeys/mainwindowplaces.h"
#include "objects/kbezierspline.h"
#include "objects/kgeometryinstance.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"

namespace {

namespace fs = std::filesystem;
using namespace mainwindowplaces;

// The bottom panel: the key strip, the tool buttons, the page tabs and the
// page, at the maximised window's 1280 by 1024.
const QRect kBottomPanel(0, 660, 1280, 364);

// The example: a row of primitives on a plane, the box moving over the
// first 60 frames and the torus turning, saved at the path.
bool WriteExampleScene(const std::string& path) {
  KHistory history;
  KScene scene(&history);
  struct Shape {
    KGeometryResourceCreatorType type;
    const char* name;
    KPoint position;
  };
  const Shape shapes[] = {
      {CreatorTypePlane, "Floor", KPoint(0, 0, -0.5f)},
      {CreatorTypeBox, "Box", KPoint(-2.4f, 0, 0)},
      {CreatorTypeSphere, "Sphere", KPoint(-0.8f, 0, 0)},
      {CreatorTypeTorus, "Torus", KPoint(0.8f, 0, 0)},
      {CreatorTypeGear, "Gear-wheel", KPoint(2.4f, 0, 0)},
  };
  for (const Shape& shape : shapes) {
    KGeometryInstance* instance = scene.CreateGeometryInstanceWithGeometryResourceArray(
        shape.type, shape.name, "", nullptr, nullptr);
    if (instance == nullptr) return false;
    instance->Parameters.BasePosition = shape.position;
    if (shape.type == CreatorTypePlane) {
      instance->Parameters.BaseScale = KPoint(4, 2, 1);
    } else {
      instance->Parameters.BaseScale = KPoint(0.6f, 0.6f, 0.6f);
    }
    if (shape.type == CreatorTypeBox) {
      instance->PositionSpline->SetKey(1, KPoint(0, 0, 0), nullptr);
      instance->PositionSpline->SetKey(30, KPoint(0, 1.2f, 0.6f), nullptr);
      instance->PositionSpline->SetKey(60, KPoint(0, 0, 0), nullptr);
    }
    if (shape.type == CreatorTypeTorus) {
      instance->PositionSpline->SetKey(1, KPoint(0, 0, 0), nullptr);
      instance->RotationSpline->SetKey(1, KPoint(0, 0, 0), nullptr);
      instance->RotationSpline->SetKey(60, KPoint(90, 0, 180), nullptr);
    }
  }
  scene.SetSetting(&KSceneParameters::TotalFrames, 60, true);
  return scene.SaveAs(path);
}

class ManualPictures : public JourneyTest {
 protected:
  // Writes the picture, made at most the width wide, as
  // <source>/build/artifacts/manual/<name>.png.
  static void Save(const QImage& picture, const std::string& name, int width = 1280) {
    const fs::path folder = fs::path(OMBRISK_SOURCE_DIR) / "build/artifacts/manual";
    fs::create_directories(folder);
    const QImage shown =
        picture.width() > width ? picture.scaledToWidth(width, Qt::SmoothTransformation) : picture;
    ASSERT_TRUE(shown.convertToFormat(QImage::Format_RGB888)
                    .save(QString::fromStdString((folder / (name + ".png")).string()), "PNG", 9));
  }

  // The bottom panel once the page shown by the key has drawn.
  void Page(unsigned long keysym, int modifiers, const std::string& name) {
    const QImage before = driver_.Screenshot(kBottomPanel);
    driver_.PressKey(keysym, modifiers);
    driver_.WaitForChange(kBottomPanel, before, 3000);
    Save(Steady(driver_, kBottomPanel), name);
  }

  // The dialog the key opens, then closed with Escape.
  void Dialog(unsigned long keysym, int modifiers, const std::string& title,
              const std::string& name) {
    driver_.PressKey(keysym, modifiers);
    const QRect place = DialogPlace(driver_, title);
    ASSERT_FALSE(place.isEmpty()) << "no " << title;
    QImage picture;
    driver_.WaitForSteady(QRect(0, 0, 1280, 1024), 10000);
    picture = driver_.ScreenScreenshot().copy(place);
    Save(picture, name);
    PressIn(title, XK_Escape);
    ASSERT_TRUE(driver_.WaitForNoWindowTitled(title, kBoxMs));
  }
};

TEST_F(ManualPictures, TheWindowItsPagesAndDialogs) {
  const std::string document = driver_.DocumentsFolder() + "/example.omb";
  ASSERT_TRUE(WriteExampleScene(document));
  Start({document});
  // The torus picked in the list (its fourth row): its manipulator in the
  // view, its keys on the timeline, its own page and its surface page.
  driver_.Click(kObjectList.x() + 40, kObjectList.y() + 78);
  Barrier();
  Page(XK_1, KJourneyDriver::kAlt, "page-create");
  Page(XK_5, KJourneyDriver::kAlt, "page-scene");
  Page(XK_4, KJourneyDriver::kAlt, "page-timeline");
  Page(XK_6, KJourneyDriver::kAlt, "page-object");
  // The document opens in the one view it was saved in; the window's
  // picture shows the four.
  const QImage oneView = driver_.Screenshot(kViews);
  driver_.PressKey(XK_w);
  ASSERT_TRUE(driver_.WaitForChange(kViews, oneView, kBoxMs)) << "W did not show four views";
  Save(Steady(driver_, QRect(0, 0, 1280, 1024)), "window", 960);
  Page(XK_7, KJourneyDriver::kAlt, "page-surface");

  // A new radial extrude: the profile editor.
  Page(XK_1, KJourneyDriver::kAlt, "page-create");
  driver_.Click(kCreateRadialExtrude.x(), kCreateRadialExtrude.y());
  Barrier();
  Page(XK_6, KJourneyDriver::kAlt, "page-extrude");

  Dialog(XK_o, KJourneyDriver::kAlt, "Options", "dialog-options");
  Dialog(XK_k, KJourneyDriver::kControl | KJourneyDriver::kShift | KJourneyDriver::kAlt,
         "Keyboard shortcuts", "dialog-shortcuts");
  Dialog(XK_t, KJourneyDriver::kShift, "Texture manager", "dialog-textures");
  Quit(Asks::kMaybe);
}

}  // namespace
