// The change protocol of the page controls in the real window, on the
// camera page's field of view (30 for a new camera) and the plain geometry
// page's smoothing angle (whole steps of 1, so three up and three down end
// where they began): one undo step per finished entry, none for an
// entry that ends where it began, entries that never reach another object,
// showing a selection that leaves no change open behind the pages, and the
// shortcuts while an entry has the focus.
#include <gtest/gtest.h>

#include <QWheelEvent>
#include <functional>

#include "mesh/kgeometryresource.h"
#include "mesh/kgeometryresourcecreator.h"
#include "objects/kcamera.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "pagefixture.h"
#include "platform/kshortcutsuspension.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/pages/kcamerapage.h"
#include "ui/pages/kscenepage.h"

namespace {

class ChangeProtocolTest : public PageTest {
 protected:
  KFloatSpinEdit* Fov() {
    return Control<KFloatSpinEdit>(
        window->Host().Pages()->Get<KCameraPage>(KPageSet::Camera)->Parameters(), "edtFOV");
  }
  float FovOf(unsigned id) { return Scene().Objects().Find<KCamera>(id)->Parameters.FieldOfView; }
};

TEST_F(ChangeProtocolTest, AFinishedEntryIsOneStepAndAnUnchangedOneNone) {
  struct Case {
    const char* text;
    Finish finish;
    float stored;
    std::size_t steps;
  };
  const Case cases[] = {
      {"12.5", Finish::Enter, 15.0f, 1},  // the control's minimum first
      {"42.5", Finish::Enter, 42.5f, 1},
      {"42.5", Finish::Tab, 42.5f, 1},  // parsed as the focus leaves
      {"42.5", Finish::None, 42.5f, 1},
      {"30", Finish::Enter, 30.0f, 0},
      {"", Finish::None, 30.0f, 0},  // focused and left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " finish " << static_cast<int>(c.finish));
    const unsigned camera = Create(KCommand::CreateFreeCamera);
    const std::size_t before = UndoCount();
    if (c.text[0] == '\0') {
      Focus(Fov());
    } else {
      Type(Fov(), c.text, c.finish);
    }
    Leave();
    EXPECT_FLOAT_EQ(FovOf(camera), c.stored);
    EXPECT_EQ(Fov()->Edit()->text(), KFloatSpinEdit::Format(c.stored));
    ASSERT_EQ(UndoCount(), before + c.steps);
    if (c.steps == 1) {
      Execute(KCommand::Undo);
      EXPECT_FLOAT_EQ(FovOf(camera), 30.0f);
      EXPECT_EQ(Fov()->Edit()->text(), KFloatSpinEdit::Format(30.0f));
    }
  }
}

TEST_F(ChangeProtocolTest, SpinningUpAndBackMakesNoStepAndUpAloneOne) {
  const unsigned model = Import("3ds/polyhedron.3ds");
  ASSERT_NE(model, 0u);
  Select(model);
  auto* angle = Control<KSpinEdit>(Page(KPageSet::Geometry), "edtSmoothAngle");
  const int start = angle->Value();
  auto smooth = [&] {
    return Scene().GetSelected<KGeometryResourceBaseCreator>()->GetCommonParameters().SmoothAngle;
  };
  ASSERT_EQ(smooth(), start);
  const std::size_t before = UndoCount();
  Spin(angle, 3);
  EXPECT_EQ(smooth(), start + 3) << "each step reaches the creator at once";
  Spin(angle, -3);
  Leave();
  EXPECT_EQ(smooth(), start);
  EXPECT_EQ(UndoCount(), before);
  Spin(angle, 3);
  Leave();
  EXPECT_EQ(smooth(), start + 3);
  EXPECT_EQ(UndoCount(), before + 1);
}

// The selection moves on while the field still has the focus (a change of
// selection that does not bounce the focus first): a value confirmed with
// Enter stays with the camera it was typed for, with its undo step; a
// value only typed reaches neither camera.
TEST_F(ChangeProtocolTest, AnEntryNeverReachesTheNextSelection) {
  struct Case {
    Finish finish;
    float first;
    std::size_t steps;
  };
  const Case cases[] = {{Finish::Enter, 42.5f, 1}, {Finish::None, 30.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.finish));
    const unsigned first = Create(KCommand::CreateFreeCamera);
    const unsigned second = Create(KCommand::CreateFreeCamera);
    Select(first);
    const std::size_t before = UndoCount();
    Type(Fov(), "42.5", c.finish);
    Scene().SelectObject(second, nullptr);
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(FovOf(first), c.first);
    EXPECT_FLOAT_EQ(FovOf(second), 30.0f);
    // The selection is a step of its own, the entry's comes after it.
    EXPECT_EQ(UndoCount(), before + 1 + c.steps);
    EXPECT_EQ(Fov()->Edit()->text(), KFloatSpinEdit::Format(30.0f));
    EXPECT_EQ(KShortcutSuspension::Instance().Depth(), 0);
    if (c.steps == 1) {
      Execute(KCommand::Undo);
      EXPECT_FLOAT_EQ(FovOf(first), 30.0f);
    }
  }
}

// Selecting an object shows its values and writes none of them back: no
// change is left open on it, so the undo step of an entry made after an
// undo holds the value from before that entry, not the one the object had
// when it was selected. Each case types into the page that shows the value
// of the first of two objects: twice, then another selection and back,
// undo to the first entry's value, a third entry, and its undo.
TEST_F(ChangeProtocolTest, AnEntryAfterASelectionAndAnUndoIsUndoneToTheValueBeforeIt) {
  const auto colour = [](int rgb) { return QString::asprintf("%06X", rgb).toStdString(); };
  const auto materialOf = [](KScene& scene, unsigned id) -> KMaterial* {
    const KGeometryInstance* instance = scene.GetGeometryInstance(id);
    const KGeometryResource* resource =
        instance != nullptr ? scene.GetGeometryResource(instance->ResourceId) : nullptr;
    return resource != nullptr && resource->Creator != nullptr
               ? scene.GetMaterial(static_cast<unsigned>(resource->Creator->GetMaterialId()))
               : nullptr;
  };
  struct Case {
    const char* what;
    KCommand create;
    int page;             // the page that shows the value
    const char* control;  // the control of the value on it
    std::function<std::string(KScene&, unsigned)> value;
    const char* typed[3];
  };
  const Case cases[] = {
      {"the name of a box",
       KCommand::CreateBox,
       KPageSet::Box,
       "edtObjectName",
       [](KScene& scene, unsigned id) { return scene.GetGeometryInstance(id)->Parameters.Name; },
       {"First", "Second", "Third"}},
      {"the fill colour of a box's surface",
       KCommand::CreateBox,
       KPageSet::Surface,
       "colFillShaderColor",
       [&](KScene& scene, unsigned id) {
         return colour(materialOf(scene, id)->Parameters.FillColor.ToRGB());
       },
       {"111111", "222222", "333333"}},
      {"the colour of a light",
       KCommand::CreatePointLight,
       KPageSet::Light,
       "colLightColor",
       [&](KScene& scene, unsigned id) {
         return colour(scene.Objects().Find<KLight>(id)->Parameters.Color.ToRGB());
       },
       {"111111", "222222", "333333"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const unsigned first = Create(c.create);
    const unsigned second = Create(c.create);
    Select(first);
    Page(c.page)->Activate();
    QApplication::processEvents();
    KControl* control = Control(Page(c.page), c.control);
    ASSERT_NE(control, nullptr);
    for (const char* typed : {c.typed[0], c.typed[1]}) {
      Type(control, typed);
      Leave();
      ASSERT_EQ(c.value(Scene(), first), typed);
    }
    Select(second);
    Select(first);
    for (const auto& [id, each] : Scene().Objects().Instances())
      EXPECT_FALSE(each->ChangePending) << "instance " << id;
    for (const auto& [id, each] : Scene().Objects().Materials())
      EXPECT_FALSE(each->ChangePending) << "material " << id;
    for (const auto& [id, each] : Scene().Objects().Lights())
      EXPECT_FALSE(each->ChangePending) << "light " << id;

    // The selections are steps too.
    while (c.value(Scene(), first) != c.typed[0] && window->Host().History()->CanUndo())
      Execute(KCommand::Undo);
    ASSERT_EQ(c.value(Scene(), first), c.typed[0]);
    Type(control, c.typed[2]);
    Leave();
    ASSERT_EQ(c.value(Scene(), first), c.typed[2]);
    Execute(KCommand::Undo);
    EXPECT_EQ(c.value(Scene(), first), c.typed[0]);
  }
}

// A wheel step over a spin edit that has no focus is an entry as an arrow
// press is: one undo step once the focus moves on, nothing left open on
// the object or the scene, and its undo gives back the value before it.
TEST_F(ChangeProtocolTest, AWheelStepIsOneEntryEndedByTheFocusMovingOn) {
  const unsigned model = Import("3ds/polyhedron.3ds");
  ASSERT_NE(model, 0u);
  Select(model);
  struct Case {
    const char* what;
    std::function<KSpinEdit*()> control;
    std::function<int()> value;
  };
  const Case cases[] = {
      {"the smoothing angle of a model",
       [&] { return Control<KSpinEdit>(Page(KPageSet::Geometry), "edtSmoothAngle"); },
       [&] {
         return Scene()
             .GetSelected<KGeometryResourceBaseCreator>()
             ->GetCommonParameters()
             .SmoothAngle;
       }},
      {"the scene's offset X",
       [&] {
         return Control<KSpinEdit>(
             window->Host().Pages()->Get<KScenePage>(KPageSet::ScenePage)->AdvancedGroup(),
             "edtSceneOffsetX");
       },
       [&] { return Scene().GetParameters().OffsetX; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Leave();
    KSpinEdit* spin = c.control();
    const int start = c.value();
    const std::size_t before = UndoCount();
    const QPointF at = QPointF(spin->Edit()->geometry().center());
    QWheelEvent wheel(at, spin->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(spin, &wheel);
    QApplication::processEvents();
    EXPECT_EQ(c.value(), start + 1);
    Leave();
    EXPECT_FALSE(Scene().Settings().IsEditing());
    for (const auto& [id, each] : Scene().Objects().Instances())
      EXPECT_FALSE(each->ChangePending) << "instance " << id;
    ASSERT_EQ(UndoCount(), before + 1);
    Execute(KCommand::Undo);
    EXPECT_EQ(c.value(), start);
  }
}

// While a field has the focus a typed 3 is a digit, not "Move object";
// F5 ("Test movie") and Esc ("Set Focus to view") still run.
TEST_F(ChangeProtocolTest, PlainKeysTypeWhileFunctionKeysAndEscStillRun) {
  const unsigned model = Import("3ds/polyhedron.3ds");
  ASSERT_NE(model, 0u);
  Select(model);
  Execute(KCommand::SelectObject);
  ASSERT_TRUE(FindControl<KDownImageButton>(*window, "btnSelect")->Down());
  // Counts the runs of the two commands; the movie preview, which plays in
  // a web engine, does not open.
  int testMovies = 0;
  int escapes = 0;
  Action(KCommand::TestMovie).OnExecute = [&testMovies](KAction&) { ++testMovies; };
  KAction& focusToView = Action(KCommand::SetFocusToView);
  focusToView.OnExecute = [&escapes, previous = focusToView.OnExecute](KAction& action) {
    ++escapes;
    if (previous) {
      previous(action);
    }
  };
  auto* angle = Control<KSpinEdit>(Page(KPageSet::Geometry), "edtSmoothAngle");
  Type(angle, "3");
  EXPECT_FALSE(FindControl<KDownImageButton>(*window, "btnMove")->Down());
  EXPECT_EQ(angle->Edit()->text(), "3");
  Key(Qt::Key_F5);
  EXPECT_EQ(testMovies, 1);
  Key(Qt::Key_Escape);
  EXPECT_EQ(escapes, 1);
  Leave();
  EXPECT_EQ(KShortcutSuspension::Instance().Depth(), 0);
  EXPECT_EQ(angle->Value(), 3) << "leaving committed the typed value";
  Key(Qt::Key_3);
  EXPECT_TRUE(FindControl<KDownImageButton>(*window, "btnMove")->Down());
}

}  // namespace
