// The cylinder, extruded sphere, gear-wheel, arrow and textured plane pages
// on the real main window: what a typed value becomes, the enabling rules,
// the mesh rebuilt from an edit and the undo step that takes it back.
#include <QMouseEvent>
#include <QRegularExpression>
#include <functional>
#include <sstream>
#include <string>

#include "objects/kmaterial.h"
#include "pagefixture.h"
#include "primitives/kgeometryresourcearrowcreator.h"
#include "primitives/kgeometryresourcecylindercreator.h"
#include "primitives/kgeometryresourceextrudedspherecreator.h"
#include "primitives/kgeometryresourcegearcreator.h"
#include "primitives/kgeometryresourcetexturedplanecreator.h"
#include "scene/kscenedocumentwriter.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kradiobutton.h"

namespace {

class PrimitivePagesTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // One view to draw after each edit instead of four.
    if (window != nullptr && window->ViewsPanel().FourViews()) {
      Execute(KCommand::FourViews);
    }
  }
  // The control of the name anywhere on the page (the names of a page's
  // own groups are unique on it).
  template <class T = KControl>
  T* On(int page, const char* name) {
    // The controls declare no meta-object of their own: found as widgets.
    T* control = dynamic_cast<T*>(Page(page)->findChild<QWidget*>(QString::fromLatin1(name)));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
};

// The value a control shows.
double Shown(KControl* control) {
  if (auto* f = dynamic_cast<KFloatSpinEdit*>(control)) {
    return f->Value();
  }
  if (auto* i = dynamic_cast<KSpinEdit*>(control)) {
    return i->Value();
  }
  ADD_FAILURE() << "not a spin edit";
  return 0;
}

std::string Document(KScene& scene) {
  std::ostringstream out;
  EXPECT_TRUE(KSceneDocumentWriter(scene).SaveDocument(out));
  return out.str();
}

// A click in the middle of a check box or radio button.
void Click(KControl* control) {
  const QPoint at(control->width() / 2, control->height() / 2);
  QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
}

// The faces and vertices the active view's status line shows (of all).
struct Counts {
  int faces = -1;
  int vertices = -1;
};
Counts StatusCounts(TfrmOmbrisk3D& window) {
  window.Host().ActiveView()->grabFramebuffer();
  static const QRegularExpression pattern(R"(Faces: \d+ \[(\d+)\] +Vertices: \d+ \[(\d+)\])");
  const QRegularExpressionMatch match =
      pattern.match(QString::fromStdString(window.Host().ActiveView()->GetCaption()));
  if (!match.hasMatch()) {
    ADD_FAILURE() << window.Host().ActiveView()->GetCaption();
    return {};
  }
  return {match.captured(1).toInt(), match.captured(2).toInt()};
}

TEST_F(PrimitivePagesTest, ATypedValueIsStoredAndShownAsTheControlAndTheCreatorKeepIt) {
  struct Case {
    KCommand create;
    int page;
    const char* control;
    const char* typed;
    double stored;
    std::function<double(KScene&)> read;
  };
  const auto plane = [](KScene& s) {
    return s.GetSelected<KGeometryResourceTexturedPlaneCreator>()->GetParameters();
  };
  const auto sphere = [](KScene& s) {
    return s.GetSelected<KGeometryResourceExtrudedSphereCreator>()->GetParameters();
  };
  const auto gear = [](KScene& s) {
    return s.GetSelected<KGeometryResourceGearCreator>()->GetParameters();
  };
  const auto arrow = [](KScene& s) {
    return s.GetSelected<KGeometryResourceArrowCreator>()->GetParameters();
  };
  const auto cylinder = [](KScene& s) {
    return s.GetSelected<KGeometryResourceCylinderCreator>()->GetParameters();
  };
  const Case cases[] = {
      // The height segments edit has no maximum of its own; the plane keeps 100.
      {KCommand::CreateTexturedPlane, KPageSet::TexturedPlane, "edtTexturedPlaneHeightSegments",
       "150", 100, [&](KScene& s) { return plane(s).HeightSegments; }},
      {KCommand::CreateTexturedPlane, KPageSet::TexturedPlane, "edtTexturedPlaneWidthSegments",
       "150", 100, [&](KScene& s) { return plane(s).WidthSegments; }},
      // The edit offers 3 to 50 sides, the sphere keeps at least 5.
      {KCommand::CreateExtrudedSphere, KPageSet::ExtrudedSphere, "edtExtrudedSphereSides", "3", 5,
       [&](KScene& s) { return sphere(s).Sides; }},
      {KCommand::CreateExtrudedSphere, KPageSet::ExtrudedSphere, "edtExtrudedSphereSides", "60", 50,
       [&](KScene& s) { return sphere(s).Sides; }},
      {KCommand::CreateExtrudedSphere, KPageSet::ExtrudedSphere, "edtExtrudedSphereBaseSize", "150",
       100, [&](KScene& s) { return sphere(s).BaseSize; }},
      // The arrow would take 100 segments; the edit stops at 50.
      {KCommand::CreateArrow, KPageSet::Arrow, "edtArrowSegments", "80", 50,
       [&](KScene& s) { return arrow(s).Segments; }},
      // Width and head width hold each other apart (head width 0.8, width 0.2).
      {KCommand::CreateArrow, KPageSet::Arrow, "edtArrowWidth", "1", 0.799,
       [&](KScene& s) { return arrow(s).Width; }},
      {KCommand::CreateArrow, KPageSet::Arrow, "edtArrowWidth", "0.8", 0.8,
       [&](KScene& s) { return arrow(s).Width; }},
      {KCommand::CreateArrow, KPageSet::Arrow, "edtArrowHeadWidth", "0.1", 0.201,
       [&](KScene& s) { return arrow(s).HeadWidth; }},
      // The base edit takes any value from 0.001; the gear keeps at most 1.
      {KCommand::CreateGear, KPageSet::Gear, "edtGearBase", "5", 1,
       [&](KScene& s) { return gear(s).Base; }},
      // Internal radius 0.5 below external radius 1.
      {KCommand::CreateGear, KPageSet::Gear, "edtGearInternalRadius", "1.5", 0.999,
       [&](KScene& s) { return gear(s).InternalRadius; }},
      {KCommand::CreateGear, KPageSet::Gear, "edtGearExternalRadius", "0.3", 0.501,
       [&](KScene& s) { return gear(s).ExternalRadius; }},
      {KCommand::CreateGear, KPageSet::Gear, "edtGearTwist", "200", 180,
       [&](KScene& s) { return gear(s).Twist; }},
      {KCommand::CreateCylinder, KPageSet::Cylinder, "edtCylinderSides", "200", 100,
       [&](KScene& s) { return cylinder(s).Sides; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " <- " + c.typed);
    Create(c.create);
    ASSERT_EQ(ShownPage(), Page(c.page));
    KControl* control = On(c.page, c.control);
    ASSERT_NE(control, nullptr);
    const std::size_t steps = UndoCount();
    Type(control, c.typed, Finish::Tab);
    EXPECT_NEAR(c.read(Scene()), c.stored, 1e-5);
    EXPECT_NEAR(Shown(control), c.stored, 1e-5);
    EXPECT_EQ(UndoCount(), steps + 1);
    // The edit and the creation undone: the next case draws one object.
    Leave();
    Execute(KCommand::Undo);
    Execute(KCommand::Undo);
  }
}

TEST_F(PrimitivePagesTest, TheCylinderAngleFollowsSlicingAndTheBoxCommitsWhenLeft) {
  Create(KCommand::CreateCylinder);
  auto* slicing = On<KCheckBox>(KPageSet::Cylinder, "cbCylinderSlicing");
  auto* angle = On(KPageSet::Cylinder, "edtCylinderAngle");
  ASSERT_TRUE(slicing && angle);
  EXPECT_FALSE(Scene().GetSelected<KGeometryResourceCylinderCreator>()->GetParameters().Slicing);
  EXPECT_FALSE(angle->isEnabled());

  // A click changes the cylinder at once; leaving the box records the step.
  const std::size_t steps = UndoCount();
  Click(slicing);
  EXPECT_TRUE(Scene().GetSelected<KGeometryResourceCylinderCreator>()->GetParameters().Slicing);
  EXPECT_TRUE(angle->isEnabled());
  EXPECT_EQ(UndoCount(), steps);
  Leave();
  EXPECT_EQ(UndoCount(), steps + 1);

  Type(angle, "400", Finish::Tab);
  EXPECT_FLOAT_EQ(Scene().GetSelected<KGeometryResourceCylinderCreator>()->GetParameters().Angle,
                  359.0f);
  EXPECT_EQ(UndoCount(), steps + 2);

  // Off and on again before leaving: no step. Off: the angle keeps its value.
  Click(slicing);
  Click(slicing);
  Leave();
  EXPECT_EQ(UndoCount(), steps + 2);
  Click(slicing);
  Leave();
  EXPECT_FALSE(angle->isEnabled());
  EXPECT_FLOAT_EQ(Shown(angle), 359.0f);
  EXPECT_EQ(UndoCount(), steps + 3);
}

TEST_F(PrimitivePagesTest, LineControlsAreEnabledOnlyWhileTheSurfaceDrawsLines) {
  struct Case {
    KCommand create;
    int page;
    std::vector<const char*> controls;
  };
  const Case cases[] = {
      {KCommand::CreateCylinder, KPageSet::Cylinder, {"cbCylinderVerticalLines"}},
      {KCommand::CreateExtrudedSphere, KPageSet::ExtrudedSphere, {"cbExtrudedSphereAllLines"}},
      {KCommand::CreateTexturedPlane, KPageSet::TexturedPlane, {"rbOutlineLines", "rbGridLines"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.create);
    Create(c.create);
    KMaterial* surface = Scene().GetCurrentMaterial();
    ASSERT_NE(surface, nullptr);
    ASSERT_FALSE(surface->Parameters.SurfaceLines);
    for (const char* name : c.controls) {
      KControl* control = On(c.page, name);
      ASSERT_NE(control, nullptr);
      EXPECT_FALSE(control->isEnabled()) << name;
    }
    surface->SetSurfaceLines(true, true);
    QApplication::processEvents();
    for (const char* name : c.controls) {
      EXPECT_TRUE(On(c.page, name)->isEnabled()) << name;
    }
  }
}

TEST_F(PrimitivePagesTest, TheLineModeRadiosAreOneStepAClickAndShowOnlyTheirOwnMode) {
  Create(KCommand::CreateTexturedPlane);
  Scene().GetCurrentMaterial()->SetSurfaceLines(true, true);
  QApplication::processEvents();
  auto* outline = On<KRadioButton>(KPageSet::TexturedPlane, "rbOutlineLines");
  auto* grid = On<KRadioButton>(KPageSet::TexturedPlane, "rbGridLines");
  ASSERT_TRUE(outline && grid);
  EXPECT_TRUE(outline->Checked());
  EXPECT_FALSE(grid->Checked());

  const std::size_t steps = UndoCount();
  Click(grid);
  EXPECT_EQ(Scene().GetSelected<KGeometryResourceTexturedPlaneCreator>()->GetParameters().LinesMode,
            1);
  EXPECT_TRUE(grid->Checked());
  EXPECT_FALSE(outline->Checked());
  EXPECT_EQ(UndoCount(), steps + 1);
  Click(grid);
  EXPECT_EQ(UndoCount(), steps + 1);

  // A stored mode of neither button's checks neither.
  Scene().GetSelected<KGeometryResourceTexturedPlaneCreator>()->SetLinesMode(2, true);
  QApplication::processEvents();
  EXPECT_FALSE(grid->Checked());
  EXPECT_FALSE(outline->Checked());
}

TEST_F(PrimitivePagesTest, AnEditRebuildsTheMeshAndOneUndoRestoresTheDocument) {
  struct Case {
    KCommand create;
    int page;
    const char* control;
    const char* typed;
    const char* screenshot;
  };
  const Case cases[] = {
      {KCommand::CreateCylinder, KPageSet::Cylinder, "edtCylinderSides", "40", "page_cylinder"},
      {KCommand::CreateExtrudedSphere, KPageSet::ExtrudedSphere, "edtExtrudedSphereSides", "15",
       "page_extruded_sphere"},
      {KCommand::CreateGear, KPageSet::Gear, "edtGearTeeth", "20", "page_gear_wheel"},
      {KCommand::CreateArrow, KPageSet::Arrow, "edtArrowSegments", "20", "page_arrow"},
      {KCommand::CreateTexturedPlane, KPageSet::TexturedPlane, "edtTexturedPlaneWidthSegments", "6",
       "page_textured_plane"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.create);
    // One object at a time: the status line counts the whole scene.
    Leave();
    Scene().ClearModified();
    Execute(KCommand::New);
    Create(c.create);
    ASSERT_EQ(ShownPage(), Page(c.page));
    const std::string before = Document(Scene());
    const Counts was = StatusCounts(*window);
    const std::size_t steps = UndoCount();

    KControl* control = On(c.page, c.control);
    ASSERT_NE(control, nullptr);
    Type(control, c.typed, Finish::Tab);
    ASSERT_EQ(UndoCount(), steps + 1);
    const Counts now = StatusCounts(*window);
    // The mesh built anew, as the scene counts it.
    EXPECT_NE(now.faces, was.faces);
    EXPECT_NE(now.vertices, was.vertices);
    EXPECT_EQ(now.faces, Scene().Objects().FaceCount());
    EXPECT_EQ(now.vertices, Scene().Objects().VertexCount());
    Screenshot(window.get(), c.screenshot);

    Execute(KCommand::Undo);
    EXPECT_EQ(Document(Scene()), before);
    const Counts back = StatusCounts(*window);
    EXPECT_EQ(back.faces, was.faces);
    EXPECT_EQ(back.vertices, was.vertices);
  }
}

}  // namespace
