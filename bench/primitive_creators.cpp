// Rebuild times of the cylinder, torus, sphere, arrow, gear, extruded sphere
// and textured plane creators at their largest allowed counts.

#include <benchmark/benchmark.h>

#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "primitives/kgeometryresourcearrowcreator.h"
#include "primitives/kgeometryresourcecylindercreator.h"
#include "primitives/kgeometryresourceextrudedspherecreator.h"
#include "primitives/kgeometryresourcegearcreator.h"
#include "primitives/kgeometryresourcespherecreator.h"
#include "primitives/kgeometryresourcetexturedplanecreator.h"
#include "primitives/kgeometryresourcetoruscreator.h"
#include "scene/kscene.h"

namespace {

// Builds a resource of the creator's type, gives it the block and times
// its rebuild.
template <class Creator>
void Rebuild(benchmark::State& state, int type, typename Creator::Block block) {
  // The locals are destroyed in reverse order, so the resource goes before the scene and the scene
  // before the history, and the pointers each was given stay valid for its whole life.
  KHistory history;
  KScene scene(&history);
  KGeometryResource resource(&scene, &history, 0x200001, 0, type, "Bench", "");
  // The cast is unchecked: type must be the CreatorType constant that belongs to Creator, since a
  // mismatched pair compiles and then has undefined behaviour here.
  auto* creator = static_cast<Creator*>(resource.Creator.get());
  // Handed over once, ahead of the loop, so its cost stays out of the timing and every iteration
  // calls Create on the same creator with the same block.
  creator->ExchangeParameters(block);
  for (auto _ : state) benchmark::DoNotOptimize(creator->Create());
  // Read after the loop, so the counters describe the mesh the last rebuild left and let times be
  // compared between creators of different sizes.
  state.counters["vertices"] = resource.GetVertexCount();
  state.counters["faces"] = resource.GetFaceCount();
}

void CylinderCreate(benchmark::State& state) {
  // Fields not set here keep the block's own defaults, so a changed default changes what is timed.
  KGeometryResourceCylinderCreatorParameters p;
  p.Sides = 100;
  // The argument is a switch: Arg(0) times the rebuild with Slicing off, Arg(1) with it on.
  p.Slicing = state.range(0) != 0;
  p.Angle = 270.0f;
  Rebuild<KGeometryResourceCylinderCreator>(state, CreatorTypeCylinder, p);
}
BENCHMARK(CylinderCreate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void TorusCreate(benchmark::State& state) {
  KGeometryResourceTorusCreatorParameters p;
  p.Sides1 = 100;
  p.Sides2 = 100;
  // Both side counts stay at 100 for either argument; only Tiling differs between the two runs.
  p.Tiling = state.range(0) != 0;
  Rebuild<KGeometryResourceTorusCreator>(state, CreatorTypeTorus, p);
}
BENCHMARK(TorusCreate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void SphereCreate(benchmark::State& state) {
  KGeometryResourceSphereCreatorParameters p;
  p.Sides = 100;
  p.Tiling = state.range(0) != 0;
  Rebuild<KGeometryResourceSphereCreator>(state, CreatorTypeSphere, p);
}
BENCHMARK(SphereCreate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void ArrowCreate(benchmark::State& state) {
  KGeometryResourceArrowCreatorParameters p;
  p.Segments = 100;
  // Here the argument is the value itself, not a switch: the runs use Alfa 0 and 180.
  p.Alfa = static_cast<int>(state.range(0));
  Rebuild<KGeometryResourceArrowCreator>(state, CreatorTypeArrow, p);
}
BENCHMARK(ArrowCreate)->Arg(0)->Arg(180)->Unit(benchmark::kMicrosecond);

void GearCreate(benchmark::State& state) {
  KGeometryResourceGearCreatorParameters p;
  p.Teeth = 50;
  p.Segments = 50;
  p.Twist = 90;
  p.Taper = 0.5f;
  Rebuild<KGeometryResourceGearCreator>(state, CreatorTypeGear, p);
}
// Registered without an Arg, so GearCreate must not read state.range(0).
BENCHMARK(GearCreate)->Unit(benchmark::kMicrosecond);

void ExtrudedSphereCreate(benchmark::State& state) {
  KGeometryResourceExtrudedSphereCreatorParameters p;
  p.Sides = 100;
  p.InsideSphere = true;
  Rebuild<KGeometryResourceExtrudedSphereCreator>(state, CreatorTypeExtrudedSphere, p);
}
BENCHMARK(ExtrudedSphereCreate)->Unit(benchmark::kMicrosecond);

void TexturedPlaneCreate(benchmark::State& state) {
  KGeometryResourceTexturedPlaneCreatorParameters p;
  p.WidthSegments = 100;
  p.HeightSegments = 100;
  Rebuild<KGeometryResourceTexturedPlaneCreator>(state, CreatorTypeTexturedPlane, p);
}
BENCHMARK(TexturedPlaneCreate)->Unit(benchmark::kMicrosecond);

}  // namespace
