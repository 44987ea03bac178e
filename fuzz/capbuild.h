#pragma once

// The fuzz targets of the creator records test the readers; the mesh that a
// record builds only has to be built, not be large. Before the build every
// count that sizes a mesh is capped, so that each input runs in about a
// millisecond instead of building the largest mesh a block allows (the
// builders at their full sizes are the business of the tests and
// benchmarks). Values below the cap, negative ones included, stay as loaded.

#include <algorithm>
#include <initializer_list>
#include <string>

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

namespace fuzz {

constexpr int BuildCountCap = 12;
constexpr std::size_t TextCap = 3;
constexpr float TextSplitFloor = 4.0f;

template <class TCreator>
void CapCounts(KGeometryResourceBaseCreator* creator,
               std::initializer_list<int TCreator::Block::*> counts) {
  auto* same = dynamic_cast<TCreator*>(creator);
  if (same == nullptr) return;
  for (int TCreator::Block::*count : counts)
    same->CreatorParameters.*count = std::min(same->CreatorParameters.*count, BuildCountCap);
}

inline void CapBuildSizes(KGeometryResourceBaseCreator* creator) {
  using Box = KGeometryResourceBoxCreator;
  using Plane = KGeometryResourcePlaneCreator;
  using Cylinder = KGeometryResourceCylinderCreator;
  using Torus = KGeometryResourceTorusCreator;
  using Sphere = KGeometryResourceSphereCreator;
  using Arrow = KGeometryResourceArrowCreator;
  using Gear = KGeometryResourceGearCreator;
  using ExtrudedSphere = KGeometryResourceExtrudedSphereCreator;
  using TexturedPlane = KGeometryResourceTexturedPlaneCreator;
  using Extrude = KGeometryResourceExtrudeCreator;
  using Text = KGeometryResourceTextCreator;
  CapCounts<Box>(creator, {&Box::Block::Segments});
  CapCounts<Plane>(creator, {&Plane::Block::Sides});
  CapCounts<Cylinder>(creator, {&Cylinder::Block::Sides});
  CapCounts<Torus>(creator, {&Torus::Block::Sides1, &Torus::Block::Sides2});
  CapCounts<Sphere>(creator, {&Sphere::Block::Sides});
  CapCounts<Arrow>(creator, {&Arrow::Block::Segments});
  CapCounts<Gear>(creator, {&Gear::Block::Teeth, &Gear::Block::Segments});
  CapCounts<ExtrudedSphere>(creator, {&ExtrudedSphere::Block::Sides});
  CapCounts<TexturedPlane>(
      creator, {&TexturedPlane::Block::WidthSegments, &TexturedPlane::Block::HeightSegments});
  CapCounts<Extrude>(creator, {&Extrude::Block::Segments});
  CapCounts<Text>(creator, {&Text::Block::Segments});
  if (auto* text = dynamic_cast<Text*>(creator)) {
    std::string& letters = text->CreatorParameters.Text;
    if (letters.size() > TextCap) letters.resize(TextCap);
    float& split = text->CreatorParameters.SplitSize;
    if (!(split >= TextSplitFloor)) split = TextSplitFloor;
  }
}

}  // namespace fuzz
