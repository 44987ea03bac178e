// The value rules of the tiled pages and the surface page, and the
// randomiser on a real torus creator with a fixed random sequence.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "primitives/kgeometryresourcetoruscreator.h"
#include "scene/kscene.h"
#include "ui/pages/ksurfacepagerules.h"
#include "ui/pages/ktilingrandomizer.h"
#include "ui/pages/ktilingrules.h"

// Checks the pure value rules against literal tables, then runs the randomiser on a live torus
// creator. The rule tests share no state. Each randomiser test builds its own TorusWorld and
// passes Randomize the row table, a mask of checked rows in the same order, and a scripted number
// source. It then reads back the creator's parameters, the number of draws and the undo count, and
// the first of them also the face count of the rebuilt mesh.
TEST(KTilingRules, LogicalSumRadioOfEveryStoredValue) {
  const struct {
    int sum;
    KTilingRules::LogicalSumRadio radio;
  } cases[] = {{0, KTilingRules::RadioOr},
               {1, KTilingRules::RadioAnd},
               {2, KTilingRules::RadioXor},
               {3, KTilingRules::RadioAnd},
               {-1, KTilingRules::RadioAnd},
               {100, KTilingRules::RadioAnd},
               {-2147483647 - 1, KTilingRules::RadioAnd}};
  // Only 0 and 2 have radios of their own; every other value in the table, negative ones and the
  // smallest int included, falls back to And. That smallest int is written as a subtraction
  // because 2147483648 does not fit an int.
  for (const auto& c : cases) EXPECT_EQ(KTilingRules::RadioOfLogicalSum(c.sum), c.radio) << c.sum;
}

TEST(KTilingRules, LineControlsNeedLinesAndNoTilingAndTheirOwnCondition) {
  const struct {
    bool lines;
    bool tiling;
    // Only the value 1 turns the box modes off; 0 and 100 leave them on as 2 does.
    int segments;
    // Bears on the empty pole alone: the third row has lines and no tiling, yet expects it off
    // because this is false.
    bool vertical;
    bool lineBoxes;  // torus, sphere lines, plane
    bool boxModes;
    bool emptyPole;
  } cases[] = {
      {true, false, 2, true, true, true, true},     {true, false, 1, true, true, false, true},
      {true, false, 0, false, true, true, false},   {true, true, 2, true, false, false, false},
      {false, false, 2, true, false, false, false}, {false, true, 5, true, false, false, false},
      {true, false, 100, false, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << c.tiling << " " << c.segments << c.vertical);
    EXPECT_EQ(KTilingRules::LineControlsEnabled(c.lines, c.tiling), c.lineBoxes);
    // The order of the flags differs here: tiling comes before lines, the reverse of the calls
    // around it. Both are bools, so a swap would still compile.
    EXPECT_EQ(KTilingRules::BoxLineModesEnabled(c.segments, c.tiling, c.lines), c.boxModes);
    EXPECT_EQ(KTilingRules::EmptyPoleEnabled(c.lines, c.tiling, c.vertical), c.emptyPole);
  }
}

TEST(KTilingRules, DrawsSpanOneStepMoreBelowThanAbove) {
  // Scale: "Random" 0.50 .. 1.49, "Slight random" 0.80 .. 1.19 of the value.
  EXPECT_FLOAT_EQ(KTilingRules::ScaleDraw(1.0f, 0, 50), 0.5f);
  EXPECT_FLOAT_EQ(KTilingRules::ScaleDraw(1.0f, 99, 50), 1.49f);
  // The draw is taken modulo twice the amount, so 100 mod 100 starts again at the lowest factor,
  // 0.5.
  EXPECT_FLOAT_EQ(KTilingRules::ScaleDraw(1.0f, 100, 50), 0.5f);
  EXPECT_FLOAT_EQ(KTilingRules::ScaleDraw(1.0f, 0, 20), 0.8f);
  // 39 mod 40 is 39, less 20 gives 19, hence 1 + 19 / 100.
  EXPECT_FLOAT_EQ(KTilingRules::ScaleDraw(1.0f, 39, 20), 1.19f);
  // A draw equal to the amount is the neutral one: the factor is exactly 1.
  EXPECT_FLOAT_EQ(KTilingRules::ScaleDraw(2.5f, 50, 50), 2.5f);
  // Step: -a .. a - 1.
  EXPECT_EQ(KTilingRules::StepDraw(30, 0, 5), 25);
  EXPECT_EQ(KTilingRules::StepDraw(30, 9, 5), 34);
  EXPECT_EQ(KTilingRules::StepDraw(30, 10, 5), 25);
  // 3 + (0 mod 4) - 2 is 1: the step itself knows no lower limit for side counts.
  EXPECT_EQ(KTilingRules::StepDraw(3, 0, 2), 1);
  EXPECT_EQ(KTilingRules::StepDraw(3, 3, 2), 4);
  // The largest draws do not wrap.
  EXPECT_EQ(KTilingRules::StepDraw(2147483647, 9, 5), 2147483647);
  // The largest unsigned draw leaves 95 modulo 100, so the factor is 1 + 45 / 100. Read as a
  // signed number it would be -1 and fall outside the range.
  EXPECT_FLOAT_EQ(KTilingRules::ScaleDraw(1.0f, 4294967295u, 50), 1.45f);
  // Choice: 0, 1, 2.
  EXPECT_EQ(KTilingRules::ChoiceDraw(0), 0);
  EXPECT_EQ(KTilingRules::ChoiceDraw(5), 2);
  // 4294967295 is divisible by 3, so the remainder is 0.
  EXPECT_EQ(KTilingRules::ChoiceDraw(4294967295u), 0);
}

TEST(KSurfacePageRules, ShaderControlsAndEnablingTables) {
  using Controls = KSurfacePageRules::ShaderControls;
  EXPECT_EQ(KSurfacePageRules::ControlsOfShader(0), (Controls{false, false, false}));
  EXPECT_EQ(KSurfacePageRules::ControlsOfShader(1), (Controls{false, false, true}));
  EXPECT_EQ(KSurfacePageRules::ControlsOfShader(2), (Controls{false, true, true}));
  EXPECT_EQ(KSurfacePageRules::ControlsOfShader(3), (Controls{true, false, false}));
  // An unknown shader gives no value at all, which keeps it apart from shader 0, whose controls
  // are all off.
  EXPECT_FALSE(KSurfacePageRules::ControlsOfShader(4).has_value());
  EXPECT_FALSE(KSurfacePageRules::ControlsOfShader(-1).has_value());

  const struct {
    int shading;
    bool lighting;
    KSurfacePageRules::ShadingRadio radio;
  } shadings[] = {{0, false, KSurfacePageRules::RadioLightingDisabled},
                  {1, true, KSurfacePageRules::RadioSmooth},
                  {2, true, KSurfacePageRules::RadioFlat},
                  {3, true, KSurfacePageRules::RadioSmooth},
                  {-1, true, KSurfacePageRules::RadioSmooth}};
  for (const auto& s : shadings) {
    // Shading 0 alone switches the lighting controls off; the unlisted values 3 and -1 count as
    // smooth with lighting on.
    EXPECT_EQ(KSurfacePageRules::LightingControlsEnabled(s.shading), s.lighting) << s.shading;
    EXPECT_EQ(KSurfacePageRules::RadioOfShading(s.shading), s.radio) << s.shading;
  }

  const struct {
    bool lines, shaking, shakingEnabled, rangeEnabled;
  } lines[] = {{false, false, false, false},
               {false, true, false, false},
               {true, false, true, false},
               {true, true, true, true}};
  for (const auto& l : lines) {
    EXPECT_EQ(KSurfacePageRules::ShakingLinesEnabled(l.lines), l.shakingEnabled);
    // The range needs both flags: shaking left on while the lines are off does not enable it.
    EXPECT_EQ(KSurfacePageRules::LineRangeEnabled(l.lines, l.shaking), l.rangeEnabled);
  }
}

namespace {

using Torus = KGeometryResourceTorusCreator;

// The torus rows in the order the page visits them.
const KRandomRow<Torus> kTorusRows[] = {
    {"Radius 1", "r1", KRandomDraw::Scale,
     [](const Torus& c) { return double(c.GetParameters().Radius1); },
     [](Torus& c, double v) { c.SetRadius1(static_cast<float>(v), false); }},
    {"Sides 1", "s1", KRandomDraw::Step,
     [](const Torus& c) { return double(c.GetParameters().Sides1); },
     [](Torus& c, double v) { c.SetSides1(static_cast<int>(v), false); }},
    {"Logical sum", "sum", KRandomDraw::Choice,
     [](const Torus& c) { return double(c.GetParameters().LogicalSum); },
     [](Torus& c, double v) { c.SetLogicalSum(static_cast<int>(v), false); }},
    {"Empty (axis 1)", "e1", KRandomDraw::Step,
     [](const Torus& c) { return double(c.GetParameters().EmptyAxis1); },
     [](Torus& c, double v) { c.SetEmptyAxis1(static_cast<int>(v), false); }},
};

struct TorusWorld {
  TorusWorld()
      : scene(&history),
        resource(std::make_unique<KGeometryResource>(&scene, &history, 0x200001u, 0,
                                                     CreatorTypeTorus, "Torus", "")) {}
  // The cast relies on the constructor asking for CreatorTypeTorus. The reference is into the
  // resource and must not outlive this world.
  Torus& Creator() { return *dynamic_cast<Torus*>(resource->Creator.get()); }
  int Faces() const {
    int faces = 0;
    for (const auto& surface : resource->Surfaces) faces += surface->GetFaceCount();
    return faces;
  }
  // Declaration order matters: the scene takes the history's address and the resource takes both,
  // so they are built in this order and destroyed in reverse.
  KHistory history;
  KScene scene;
  std::unique_ptr<KGeometryResource> resource;
};

// Hands out the given numbers in turn and counts the draws.
KRandomSource Sequence(std::vector<unsigned> values, int* draws) {
  // The numbers are copied into the closure, but the counter stays the caller's and must outlive
  // it. The list repeats when it runs out and must not be empty, since its size is the divisor.
  return [values, draws]() { return values[static_cast<size_t>((*draws)++) % values.size()]; };
}

}  // namespace

TEST(KTilingRandomizer, CheckedRowsTakeTheSourcesValuesInOneUndoStep) {
  TorusWorld world;
  Torus& torus = world.Creator();
  // 900 faces: 30 sides by 15, two faces for each cell. This is the baseline for the rebuild check
  // below.
  ASSERT_EQ(world.Faces(), 30 * 15 * 2);
  int draws = 0;
  const bool checked[] = {true, true, true, true};
  // Radius 1.0 * (1 + (73 mod 100 - 50) / 100); sides 30 + (7 mod 10) - 5;
  // sum 8 mod 3; empty 1 + (0 mod 10) - 5 clamps to 0.
  const int n = KTilingRandomizer::Randomize<Torus>(torus, kTorusRows, checked, 5, 50,
                                                    Sequence({73, 7, 8, 0}, &draws));
  EXPECT_EQ(n, 4);
  EXPECT_EQ(draws, 4);
  EXPECT_FLOAT_EQ(torus.GetParameters().Radius1, 1.23f);
  EXPECT_EQ(torus.GetParameters().Sides1, 32);
  EXPECT_EQ(torus.GetParameters().LogicalSum, 2);
  EXPECT_EQ(torus.GetParameters().EmptyAxis1, 0);
  EXPECT_EQ(world.history.GetUndoCount(), 1u);
  // The mesh was rebuilt from the new sides.
  EXPECT_EQ(world.Faces(), 32 * 15 * 2);

  ASSERT_TRUE(world.history.Undo());
  EXPECT_FLOAT_EQ(torus.GetParameters().Radius1, 1.0f);
  EXPECT_EQ(torus.GetParameters().Sides1, 30);
  // Reads 2 on both sides of the undo, unlike the other three parameters.
  EXPECT_EQ(torus.GetParameters().LogicalSum, 2);
  EXPECT_EQ(torus.GetParameters().EmptyAxis1, 1);
  ASSERT_TRUE(world.history.Redo());
  EXPECT_EQ(torus.GetParameters().Sides1, 32);
}

TEST(KTilingRandomizer, OnlyCheckedRowsDrawAndNoneCheckedRecordsNothing) {
  TorusWorld world;
  Torus& torus = world.Creator();
  int draws = 0;
  const bool none[] = {false, false, false, false};
  EXPECT_EQ(
      KTilingRandomizer::Randomize<Torus>(torus, kTorusRows, none, 5, 50, Sequence({1}, &draws)),
      0);
  // The untouched counter also means that the next sequence, which shares it, starts at its first
  // number.
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(world.history.GetUndoCount(), 0u);

  // Only the sides: the first number goes to them; sides 3 cannot fall below 3.
  torus.SetSides1(3, true);
  // Taken after the setter above, so that a step recorded by it is not counted as the
  // randomiser's.
  const std::size_t undoBefore = world.history.GetUndoCount();
  const bool sidesOnly[] = {false, true, false, false};
  EXPECT_EQ(KTilingRandomizer::Randomize<Torus>(torus, kTorusRows, sidesOnly, 2, 20,
                                                Sequence({0}, &draws)),
            1);
  EXPECT_EQ(draws, 1);
  // The step draw gives 3 + 0 - 2 = 1, so the floor of 3 is applied after the draw.
  EXPECT_EQ(torus.GetParameters().Sides1, 3);
  EXPECT_FLOAT_EQ(torus.GetParameters().Radius1, 1.0f);
  // A draw that stores the value it had still records one step: the count
  // of draws decides, as on the pages' buttons.
  EXPECT_EQ(world.history.GetUndoCount(), undoBefore + 1);
}
