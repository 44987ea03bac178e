// The entry guard of the page binding on every page with typed entries: a
// value typed and confirmed with Enter while the control keeps the focus
// stays with the object it was typed for when the selection (or the current
// surface) moves on before the control is left. It is not written into the
// object selected afterwards, and the entry ends as one undo step of its
// own after the step of the move.

#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "mesh/kgeometryresourcecreator.h"
#include "objects/kcamera.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "pagefixture.h"
#include "primitives/kgeometryresourcearrowcreator.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourcecylindercreator.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kgeometryresourceextrudedspherecreator.h"
#include "primitives/kgeometryresourcegearcreator.h"
#include "primitives/kgeometryresourceplanecreator.h"
#include "primitives/kgeometryresourcespherecreator.h"
#include "primitives/kgeometryresourcetextcreator.h"
#include "primitives/kgeometryresourcetexturedplanecreator.h"
#include "primitives/kgeometryresourcetoruscreator.h"
#include "scene/kscene.h"
#include "ui/controls/kpage.h"
#include "ui/pages/kpageobjects.h"
#include "ui/pages/kpageset.h"

namespace {

using Value = std::function<double(const KScene& scene, unsigned id)>;

// The value of the object of the id (NaN without one).
template <class T, class F>
Value Of(F field) {
  return [field](const KScene& scene, unsigned id) {
    const T* object = KPageObjects::Find<T>(scene, id);
    return object != nullptr ? static_cast<double>(field(*object)) : std::nan("");
  };
}
template <class T, class F>
Value Creator(F field) {
  return Of<T>([field](const T& creator) { return field(creator.GetParameters()); });
}

// What the entry is typed for: the selected object (instance, its creator,
// light, camera), the current surface or the scene's settings.
enum class Subject { Selection, Surface, Scene };

struct Case {
  const char* control;
  int page;
  Subject subject;
  // What makes each of the two objects: a creation command, or the import
  // of a corpus file.
  struct Maker {
    Maker(KCommand id) : command(id) {}
    Maker(const char* file) : command(KCommand::ImportGeometry), import(file) {}
    KCommand command;
    const char* import = nullptr;
  } action;
  const char* text;
  double typed;
  Value value;
  // What the first object needs before the control takes entries (none:
  // nothing).
  std::function<void(KScene& scene, unsigned id)> setUp = nullptr;
};

// Switches a creator's tiling on, which enables its tiling counts.
template <class T>
void TilingOn(KScene& scene, unsigned id) {
  KPageObjects::Find<T>(scene, id)->SetTiling(true, true);
}

const std::vector<Case>& Cases() {
  using Torus = KGeometryResourceTorusCreator;
  using Box = KGeometryResourceBoxCreator;
  using Sphere = KGeometryResourceSphereCreator;
  using Plane = KGeometryResourcePlaneCreator;
  static const std::vector<Case> cases = {
      {"edtTorusRadius1", KPageSet::Torus, Subject::Selection, KCommand::CreateTorus, "2.5", 2.5,
       Creator<Torus>([](const auto& p) { return p.Radius1; })},
      {"edtTorusFilledAxis1", KPageSet::Torus, Subject::Selection, KCommand::CreateTorus, "4", 4,
       Creator<Torus>([](const auto& p) { return p.FilledAxis1; }), TilingOn<Torus>},
      {"edtBoxEmptyAxis2", KPageSet::Box, Subject::Selection, KCommand::CreateBox, "5", 5,
       Creator<Box>([](const auto& p) { return p.EmptyAxis2; }), TilingOn<Box>},
      {"edtBoxSize", KPageSet::Box, Subject::Selection, KCommand::CreateBox, "2.5", 2.5,
       Creator<Box>([](const auto& p) { return p.Size; })},
      {"edtSphereRadius", KPageSet::Sphere, Subject::Selection, KCommand::CreateSphere, "2.5", 2.5,
       Creator<Sphere>([](const auto& p) { return p.Radius; })},
      {"edtPlaneSize", KPageSet::Plane, Subject::Selection, KCommand::CreatePlane, "3.5", 3.5,
       Creator<Plane>([](const auto& p) { return p.Size; })},
      {"edtCylinderRadius", KPageSet::Cylinder, Subject::Selection, KCommand::CreateCylinder, "2.5",
       2.5, Creator<KGeometryResourceCylinderCreator>([](const auto& p) { return p.Radius; })},
      {"edtExtrudedSphereRadius", KPageSet::ExtrudedSphere, Subject::Selection,
       KCommand::CreateExtrudedSphere, "1.5", 1.5,
       Creator<KGeometryResourceExtrudedSphereCreator>([](const auto& p) { return p.Radius; })},
      {"edtGearInternalRadius", KPageSet::Gear, Subject::Selection, KCommand::CreateGear, "0.75",
       0.75, Creator<KGeometryResourceGearCreator>([](const auto& p) { return p.InternalRadius; })},
      {"edtArrowLength", KPageSet::Arrow, Subject::Selection, KCommand::CreateArrow, "2.5", 2.5,
       Creator<KGeometryResourceArrowCreator>([](const auto& p) { return p.Length; })},
      {"edtTexturedPlaneWidth", KPageSet::TexturedPlane, Subject::Selection,
       KCommand::CreateTexturedPlane, "3.5", 3.5,
       Creator<KGeometryResourceTexturedPlaneCreator>([](const auto& p) { return p.Width; })},
      {"edtTextSize", KPageSet::Text, Subject::Selection, KCommand::CreateText, "12.5", 12.5,
       Creator<KGeometryResourceTextCreator>([](const auto& p) { return p.Size; })},
      {"edtExtrudeHeight", KPageSet::Extrude, Subject::Selection, KCommand::CreateExtrudeLinear,
       "1.5", 1.5,
       Creator<KGeometryResourceExtrudeCreator>([](const auto& p) { return p.Height; })},
      {"edtSmoothAngle", KPageSet::Geometry, Subject::Selection, "3ds/polyhedron.3ds", "40", 40,
       Of<KGeometryResourceBaseCreator>([](const KGeometryResourceBaseCreator& c) {
         return c.GetCommonParameters().SmoothAngle;
       })},
      {"colLightColor", KPageSet::Light, Subject::Selection, KCommand::CreatePointLight, "FF0000",
       0xFF0000, Of<KLight>([](const KLight& l) { return l.Parameters.Color.ToRGB(); })},
      {"edtFOV", KPageSet::Camera, Subject::Selection, KCommand::CreateFreeCamera, "42.5", 42.5,
       Of<KCamera>([](const KCamera& c) { return c.Parameters.FieldOfView; })},
      {"edtFOV", KPageSet::PresentationCamera, Subject::Selection,
       KCommand::CreatePresentationCamera, "42.5", 42.5,
       Of<KCamera>([](const KCamera& c) { return c.Parameters.FieldOfView; })},
      {"edtTransparency", KPageSet::Surface, Subject::Surface, KCommand::CreateSurface, "40", 40,
       [](const KScene& scene, unsigned id) {
         const KMaterial* m = scene.GetMaterial(id);
         return m != nullptr ? static_cast<double>(m->Parameters.Transparency) : std::nan("");
       }},
      {"edtLinesThickness", KPageSet::Surface, Subject::Surface, KCommand::CreateSurface, "2.5",
       2.5,
       [](const KScene& scene, unsigned id) {
         const KMaterial* m = scene.GetMaterial(id);
         return m != nullptr ? static_cast<double>(m->Parameters.LinesThickness) : std::nan("");
       }},
      {"edtSceneWidth", KPageSet::ScenePage, Subject::Scene, KCommand::CreateBox, "500", 500,
       [](const KScene& scene, unsigned) { return scene.GetParameters().Width; }},
      {"edtTimelineTotalFrames", KPageSet::Timeline, Subject::Scene, KCommand::CreateBox, "700",
       700, [](const KScene& scene, unsigned) { return scene.GetParameters().TotalFrames; }},
      {"edtSceneNearZ", KPageSet::ScenePage, Subject::Scene, KCommand::CreateBox, "0.5", 0.5,
       [](const KScene& scene, unsigned) { return scene.GetParameters().NearZ; }},
  };
  return cases;
}

class PageBindingTest : public PageTest {
 protected:
  // One object of the case's kind; its id.
  unsigned Make(const Case& c) {
    if (c.action.import != nullptr) return Import(c.action.import);
    if (c.subject == Subject::Surface) {
      Execute(c.action.command);
      return Scene().GetCurrentMaterial()->Id;
    }
    return Create(c.action.command);
  }
  // Moves the selection (or the current surface) to the id the way a
  // command that keeps the focus where it is does.
  void MoveTo(const Case& c, unsigned id) {
    if (c.subject == Subject::Surface) {
      Scene().SetCurrentMaterial(id, nullptr);
    } else {
      Scene().SelectObject(id, nullptr);
    }
    QApplication::processEvents();
  }
};

TEST_F(PageBindingTest, AnEntryEndsOnTheObjectItWasTypedFor) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(testing::Message() << c.control << " on page " << c.page);
    const unsigned first = Make(c);
    const unsigned second = Make(c);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    ASSERT_NE(first, second);
    if (c.setUp) {
      c.setUp(Scene(), first);
    }
    if (c.subject == Subject::Surface) {
      MoveTo(c, first);
    } else {
      Select(first);
    }
    KPage* page = Page(c.page);
    if (ShownPage() != page) {
      page->Activate();
      QApplication::processEvents();
    }
    ASSERT_EQ(ShownPage(), page);
    KControl* control = Control(page, c.control);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isEnabled());
    const double was = c.value(Scene(), first);
    const double other = c.value(Scene(), second);
    ASSERT_NE(was, c.typed);
    const std::size_t before = UndoCount();

    Type(control, c.text, Finish::Enter);
    EXPECT_DOUBLE_EQ(c.value(Scene(), first), c.typed) << "Enter hands the value over";
    MoveTo(c, second);
    Leave();

    EXPECT_DOUBLE_EQ(c.value(Scene(), first), c.typed);
    if (c.subject != Subject::Scene) {
      EXPECT_DOUBLE_EQ(c.value(Scene(), second), other);
    }
    // The move and the entry, each a step of its own, the entry's last
    // (without them the undo below would take back something else).
    EXPECT_EQ(UndoCount(), before + 2);
    if (UndoCount() != before + 2) continue;
    Execute(KCommand::Undo);
    EXPECT_DOUBLE_EQ(c.value(Scene(), first), was);
    EXPECT_DOUBLE_EQ(c.value(Scene(), second), other);
  }
}

}  // namespace
