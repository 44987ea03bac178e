// Running out of memory at any allocation of a clone, a load, an undo, a
// rebuild of each creator at its largest parameters or an edit of a profile
// is a refused operation: nothing escapes as an exception, and the scene and
// its history are as they were. The program's allocation is replaced to fail on demand, so
// these tests run in a program of their own.

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "objects/kgeometryinstance.h"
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
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"
#include "scene/clonescene.h"
#include "scene/kscenedocumentwriter.h"
#include "support/meshcheck.h"
#include "support/scenedocument.h"
#include "support/scenedump.h"

namespace {
// How many allocations succeed before one fails; negative: none fails.
long allocationsBeforeFailure = -1;
// Every allocation made, for the size of a sweep.
long allocationsMade = 0;
}  // namespace

// The bytes held through new now, and the most held since the mark.
std::size_t bytesHeld = 0;
std::size_t mostHeld = 0;

void* operator new(std::size_t size) {
  ++allocationsMade;
  if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    bytesHeld += malloc_usable_size(memory);
    mostHeld = std::max(mostHeld, bytesHeld);
    return memory;
  }
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
  if (memory != nullptr) bytesHeld -= malloc_usable_size(memory);
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept { operator delete(memory); }
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* memory) noexcept { operator delete(memory); }
void operator delete[](void* memory, std::size_t) noexcept { operator delete(memory); }

namespace {

using namespace clonescene;

// Whichever allocation of a group clone fails, a clone that gives up leaves
// nothing of the duplicate: the scene is the one from before but for its
// counters, and no step is left in the history. (Some failures, of an undo
// record inside an object, let the clone go on.)
TEST(KSceneCloneMemory, AGroupCloneThatRunsOutOfMemoryAnywhereIsRolledBack) {
  for (int flags : {Splines | Copy | Share, Keys | Copy}) {
    SCOPED_TRACE(flags);
    int refused = 0;
    for (long n = 0;; ++n) {
      ASSERT_LT(n, 100000);
      Grouped g;
      g.scene.SelectObject(Outer, nullptr);
      g.history.Clear();
      const std::string before = DumpScene(g.scene);
      allocationsBeforeFailure = n;
      const bool made = g.scene.CloneSelectedObject("Dup", flags);
      const bool failed = allocationsBeforeFailure < 0;
      allocationsBeforeFailure = -1;
      if (!failed) {
        EXPECT_TRUE(made);
        break;
      }
      if (made) continue;
      ++refused;
      const std::string after = DumpScene(g.scene);
      ASSERT_EQ(after, WithCountersOf(before, after)) << "allocation " << n;
      ASSERT_EQ(g.history.GetUndoCount(), 0u) << "allocation " << n;
    }
    EXPECT_GT(refused, 20);
  }
}

// A copy of an instance whose mesh is stored (an imported model) and of a
// text, running out of memory anywhere: either the duplicate has the whole
// mesh of its source, or the clone is refused with the scene as it was and
// no step left, the material's step included. A clone never enters empty.
TEST(KSceneCloneMemory, AnInstanceCopyThatRunsOutOfMemoryAnywhereIsWholeOrRefused) {
  for (const KGeometryResourceCreatorType type : {CreatorTypeGeometry, CreatorTypeText}) {
    for (const int flags : {Splines | Copy, Splines | Copy | Share}) {
      SCOPED_TRACE(testing::Message() << "type " << type << " flags " << flags);
      int refused = 0;
      for (long n = 0;; ++n) {
        ASSERT_LT(n, 100000);
        KHistory history;
        KScene scene(&history);
        KGeometryInstance* source = scene.CreateGeometryInstanceWithGeometryResourceArray(
            type, "Source", "Ab", nullptr, nullptr);
        ASSERT_NE(source, nullptr);
        KGeometryResource& mesh = *scene.GetGeometryResource(source->ResourceId);
        if (type == CreatorTypeGeometry) scenedocument::FillMesh(mesh, 300);
        const int faces = mesh.GetFaceCount();
        ASSERT_GT(faces, 0);
        scene.SelectObject(source->Id, nullptr);
        history.Clear();
        const std::string before = DumpScene(scene);
        allocationsBeforeFailure = n;
        const bool made = scene.CloneSelectedObject("Dup", flags);
        const bool failed = allocationsBeforeFailure < 0;
        allocationsBeforeFailure = -1;
        if (made) {
          const KGeometryInstance* copy = scene.GetSelected<KGeometryInstance>();
          ASSERT_NE(copy, nullptr) << "allocation " << n;
          ASSERT_NE(copy->ResourceId, source->ResourceId) << "allocation " << n;
          KGeometryResource* copied = scene.GetGeometryResource(copy->ResourceId);
          ASSERT_NE(copied, nullptr) << "allocation " << n;
          ASSERT_EQ(copied->GetFaceCount(), faces) << "allocation " << n;
          ASSERT_TRUE(MeshCheck::IndicesInRange(*copied)) << "allocation " << n;
          if (!failed) break;
          continue;
        }
        ASSERT_TRUE(failed) << "allocation " << n;
        ++refused;
        const std::string after = DumpScene(scene);
        ASSERT_EQ(after, WithCountersOf(before, after)) << "allocation " << n;
        ASSERT_EQ(history.GetUndoCount(), 0u) << "allocation " << n;
      }
      EXPECT_GT(refused, 10);
    }
  }
}

// A save writes the document straight into its stream: the memory it takes
// on the way stays small beside a document of many megabytes.
TEST(KSceneSaveMemory, ASaveDoesNotHoldTheDocumentInMemory) {
  KScene scene(nullptr);
  KGeometryInstance* instance = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeGeometry, "Mesh", "", nullptr, nullptr);
  ASSERT_NE(instance, nullptr);
  scenedocument::FillMesh(*scene.GetGeometryResource(instance->ResourceId), 340000);
  // Counts the bytes, keeps none.
  struct Counter : std::streambuf {
    std::size_t bytes = 0;
    int_type overflow(int_type c) override {
      ++bytes;
      return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize count) override {
      bytes += static_cast<std::size_t>(count);
      return count;
    }
  } counter;
  std::ostream out(&counter);
  const std::size_t held = bytesHeld;
  mostHeld = held;
  ASSERT_TRUE(KSceneDocumentWriter(scene).SaveDocument(out));
  EXPECT_GT(counter.bytes, std::size_t{14} << 20);
  EXPECT_LT(mostHeld - held, std::size_t{1} << 20);
}

// The points of a sweep over an operation of `count` allocations: every one
// of the first 400, then about 400 more spread over the rest.
std::vector<long> SweepPoints(long count) {
  std::vector<long> points;
  const long step = count > 800 ? (count - 400) / 400 : 1;
  for (long n = 0; n < count; n += n < 400 ? 1 : step) points.push_back(n);
  return points;
}

// Counts the allocations of operation.
long Allocations(const std::function<void()>& operation) {
  const long start = allocationsMade;
  operation();
  return allocationsMade - start;
}

// A load that runs out of memory anywhere refuses the document; the scene
// that is open meanwhile, with the run's history, is as it was.
TEST(KSceneLoadMemory, ALoadThatRunsOutOfMemoryAnywhereIsRefused) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("kscene_load_memory_" + std::to_string(::getpid()));
  std::string document;
  {
    KScene source(nullptr);
    BuildEveryKindScene(source, folder);
    std::ostringstream out;
    ASSERT_TRUE(KSceneDocumentWriter(source).SaveDocument(out));
    document = out.str();
  }
  Grouped open;
  open.scene.SelectObject(Outer, nullptr);
  const std::string before = DumpScene(open.scene);
  const std::size_t undo = open.history.GetUndoCount();
  const long count = Allocations([&] {
    KScene loaded(&open.history);
    EXPECT_TRUE(loaded.LoadDocument(document));
  });
  int refused = 0;
  for (const long n : SweepPoints(count)) {
    bool loadedOk = false;
    allocationsBeforeFailure = n;
    {
      KScene loaded(&open.history);
      loadedOk = loaded.LoadDocument(document);
    }
    const bool failed = allocationsBeforeFailure < 0;
    allocationsBeforeFailure = -1;
    if (!failed) continue;
    ASSERT_FALSE(loadedOk) << "allocation " << n;
    ++refused;
    ASSERT_EQ(DumpScene(open.scene), before) << "allocation " << n;
    ASSERT_EQ(open.history.GetUndoCount(), undo) << "allocation " << n;
  }
  EXPECT_GT(refused, 100);
  std::filesystem::remove_all(folder);
}

// Calls setter on the creator when it is of class T.
template <class T>
std::function<void(KGeometryResourceBaseCreator&)> Largest(void (T::*setter)(int, bool),
                                                           int value) {
  return [setter, value](KGeometryResourceBaseCreator& creator) {
    if (auto* same = dynamic_cast<T*>(&creator)) (same->*setter)(value, true);
  };
}

// Each creator type's creation, and its rebuild at its largest sizes,
// running out of memory anywhere: the operation is refused with the scene
// (parameters and meshes) and its history as they were, or it went through
// whole; no mesh is ever left indexing vertices it lacks.
TEST(KSceneLoadMemory, ACreatorThatRunsOutOfMemoryAnywhereIsRefused) {
  using Box = KGeometryResourceBoxCreator;
  using Sphere = KGeometryResourceSphereCreator;
  const struct {
    KGeometryResourceCreatorType type;
    std::function<void(KGeometryResourceBaseCreator&)> largest;
  } cases[] = {
      {CreatorTypeRadialExtrude, Largest(&KGeometryResourceExtrudeCreator::SetSegments, 100)},
      {CreatorTypeLinearExtrude, Largest(&KGeometryResourceExtrudeCreator::SetSegments, 100)},
      {CreatorTypeTorus, Largest(&KGeometryResourceTorusCreator::SetSides1, 100)},
      {CreatorTypeCylinder, Largest(&KGeometryResourceCylinderCreator::SetSides, 100)},
      {CreatorTypeBox, Largest(&Box::SetSegments, 100)},
      {CreatorTypeSphere, Largest(&Sphere::SetSides, 100)},
      {CreatorTypePlane, Largest(&KGeometryResourcePlaneCreator::SetSides, 100)},
      {CreatorTypeText, Largest(&KGeometryResourceTextCreator::SetSegments, 20)},
      {CreatorTypeGear, Largest(&KGeometryResourceGearCreator::SetTeeth, 50)},
      {CreatorTypeArrow, Largest(&KGeometryResourceArrowCreator::SetSegments, 100)},
      {CreatorTypeExtrudedSphere, Largest(&KGeometryResourceExtrudedSphereCreator::SetSides, 100)},
      {CreatorTypeTexturedPlane,
       Largest(&KGeometryResourceTexturedPlaneCreator::SetWidthSegments, 100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The creation.
    {
      const long count = Allocations([&] {
        KScene scratch(nullptr);
        scratch.CreateGeometryInstanceWithGeometryResourceArray(c.type, "Object", "Ab", nullptr,
                                                                nullptr);
      });
      for (const long n : SweepPoints(count)) {
        KHistory history;
        KScene scene(&history);
        const std::string before = DumpScene(scene);
        allocationsBeforeFailure = n;
        KGeometryInstance* made = scene.CreateGeometryInstanceWithGeometryResourceArray(
            c.type, "Object", "Ab", nullptr, nullptr);
        const bool failed = allocationsBeforeFailure < 0;
        allocationsBeforeFailure = -1;
        for (auto& [id, resource] : scene.Objects().Resources())
          ASSERT_TRUE(MeshCheck::IndicesInRange(*resource)) << "allocation " << n;
        if (made != nullptr) continue;
        ASSERT_TRUE(failed) << "allocation " << n;
        const std::string after = DumpScene(scene);
        ASSERT_EQ(after, WithCountersOf(before, after)) << "allocation " << n;
        ASSERT_EQ(history.GetUndoCount(), 0u) << "allocation " << n;
      }
    }
    // The rebuild at the largest sizes, from a fresh scene each time.
    const auto creatorOf = [](KScene& scene) -> KGeometryResourceBaseCreator& {
      for (auto& [id, resource] : scene.Objects().Resources())
        if (KGeometryResourceBaseCreator* creator =
                KGeometryResourceBaseCreator::Of(resource.get());
            creator != nullptr && creator->GetType() < 200)
          return *creator;
      std::abort();
    };
    const auto fresh = [&creatorOf](KScene& scene, KHistory& history,
                                    KGeometryResourceCreatorType type) {
      ASSERT_NE(scene.CreateGeometryInstanceWithGeometryResourceArray(type, "Object", "Ab", nullptr,
                                                                      nullptr),
                nullptr);
      // The extrusions get a closed profile of 200 points to build from.
      if (auto* extrude = dynamic_cast<KGeometryResourceExtrudeCreator*>(&creatorOf(scene))) {
        KShape2& profile = *extrude->GetProfile();
        for (int i = 0; i < 200; ++i) {
          const double angle = i * 6.283185307179586 / 200;
          KShape2Point point;
          point.Position = KPoint2(300.0 + 100.0 * std::cos(angle), 100.0 * std::sin(angle));
          profile.Layers.front()->Points.push_back(point);
        }
        profile.Flags.Closed = true;
        extrude->Create();
      }
      history.Clear();
    };
    // What the scene holds, the creator's own parameters with it.
    const auto state = [&creatorOf](KScene& scene) {
      std::ostringstream out;
      int size = 0;
      creatorOf(scene).SaveData(out, size);
      return DumpScene(scene) + out.str();
    };
    long count = 0;
    {
      KHistory history;
      KScene scene(&history);
      fresh(scene, history, c.type);
      count = Allocations([&] { c.largest(creatorOf(scene)); });
    }
    int refused = 0;
    for (const long n : SweepPoints(count)) {
      KHistory history;
      KScene scene(&history);
      fresh(scene, history, c.type);
      const std::string before = state(scene);
      allocationsBeforeFailure = n;
      c.largest(creatorOf(scene));
      const bool failed = allocationsBeforeFailure < 0;
      allocationsBeforeFailure = -1;
      for (auto& [id, resource] : scene.Objects().Resources())
        ASSERT_TRUE(MeshCheck::IndicesInRange(*resource)) << "allocation " << n;
      if (state(scene) == before) {
        ++refused;
        ASSERT_TRUE(failed) << "allocation " << n;
        ASSERT_EQ(history.GetUndoCount(), 0u) << "allocation " << n;
        continue;
      }
      // It went through: one step, which takes it back (or none, where only
      // the undo record could not be made).
      if (history.GetUndoCount() == 0) {
        ASSERT_TRUE(failed) << "allocation " << n;
        continue;
      }
      ASSERT_EQ(history.GetUndoCount(), 1u) << "allocation " << n;
      ASSERT_TRUE(history.Undo());
      ASSERT_EQ(state(scene), before) << "allocation " << n;
    }
    EXPECT_GT(refused, 0);
  }
}

// Undo and redo of a parameter change whose rebuild runs out of memory
// anywhere: the step goes through whole, or it is refused and stays where
// it was, with the parameters and the mesh that belong together.
TEST(KSceneLoadMemory, AnUndoOrRedoThatRunsOutOfMemoryAnywhereStaysWhereItWas) {
  for (const KGeometryResourceCreatorType type : {CreatorTypeBox, CreatorTypeText}) {
    SCOPED_TRACE(type);
    const auto state = [](KScene& scene) {
      std::ostringstream out;
      for (auto& [id, resource] : scene.Objects().Resources()) {
        int size = 0;
        if (resource->Creator != nullptr && resource->GetCreatorType() < 200)
          resource->Creator->SaveData(out, size);
      }
      return DumpScene(scene) + out.str();
    };
    const auto change = [type](KScene& scene) {
      for (auto& [id, resource] : scene.Objects().Resources()) {
        if (auto* box = dynamic_cast<KGeometryResourceBoxCreator*>(resource->Creator.get()))
          box->SetSegments(40, true);
        if (auto* text = dynamic_cast<KGeometryResourceTextCreator*>(resource->Creator.get()))
          text->SetSegments(12, true);
      }
      (void)type;
    };
    for (const bool redo : {false, true}) {
      SCOPED_TRACE(redo ? "redo" : "undo");
      int refused = 0;
      for (long n = 0;; ++n) {
        ASSERT_LT(n, 100000);
        KHistory history;
        KScene scene(&history);
        ASSERT_NE(scene.CreateGeometryInstanceWithGeometryResourceArray(type, "Object", "Ab",
                                                                        nullptr, nullptr),
                  nullptr);
        history.Clear();
        const std::string unchanged = state(scene);
        change(scene);
        ASSERT_EQ(history.GetUndoCount(), 1u);
        const std::string changed = state(scene);
        ASSERT_NE(changed, unchanged);
        if (redo) ASSERT_TRUE(history.Undo());
        const std::string before = redo ? unchanged : changed;
        const std::string after = redo ? changed : unchanged;
        allocationsBeforeFailure = n;
        const bool done = redo ? history.Redo() : history.Undo();
        const bool failed = allocationsBeforeFailure < 0;
        allocationsBeforeFailure = -1;
        for (auto& [id, resource] : scene.Objects().Resources())
          ASSERT_TRUE(MeshCheck::IndicesInRange(*resource)) << "allocation " << n;
        if (done) {
          ASSERT_EQ(state(scene), after) << "allocation " << n;
          ASSERT_EQ(history.GetUndoCount(), redo ? 1u : 0u) << "allocation " << n;
          if (!failed) break;
          continue;
        }
        ASSERT_TRUE(failed) << "allocation " << n;
        ++refused;
        ASSERT_EQ(state(scene), before) << "allocation " << n;
        ASSERT_EQ(history.GetUndoCount(), redo ? 0u : 1u) << "allocation " << n;
        ASSERT_EQ(history.GetRedoCount(), redo ? 1u : 0u) << "allocation " << n;
      }
      EXPECT_GT(refused, 3);
    }
  }
}

}  // namespace

namespace {

// An extrusion of a profile of 200 points on one circle, open or closed, with
// a few points selected and the history empty.
KGeometryResourceExtrudeCreator& ProfileScene(KScene& scene, KHistory& history, bool closed) {
  EXPECT_NE(scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeLinearExtrude,
                                                                  "Object", "", nullptr, nullptr),
            nullptr);
  KGeometryResourceExtrudeCreator* extrude = nullptr;
  for (auto& [id, resource] : scene.Objects().Resources())
    if (auto* same = dynamic_cast<KGeometryResourceExtrudeCreator*>(resource->Creator.get()))
      extrude = same;
  if (extrude == nullptr) std::abort();
  KShape2& profile = *extrude->GetProfile();
  for (int i = 0; i < 200; ++i) {
    const double angle = i * 6.283185307179586 / 200;
    KShape2Point point;
    point.Position = KPoint2(300.0 + 100.0 * std::cos(angle), 100.0 * std::sin(angle));
    point.Selected = i % 50 == 7;
    point.Start = point.Position;
    profile.Layers.front()->Points.push_back(point);
  }
  profile.Flags.Closed = closed;
  profile.UpdateSelectionBox();
  extrude->Create();
  history.Clear();
  return *extrude;
}

}  // namespace

// An edit of an extrusion's profile as the profile editor and the extrude
// page make it, running out of memory anywhere (the rebuild of the mesh, the
// undo record): either it went through as one step that takes it back, or
// the profile, its selection, the mesh and the history are as they were.
TEST(KSceneLoadMemory, AProfileEditThatRunsOutOfMemoryAnywhereIsRefused) {
  const KPoint2 grabbed(400, 0);  // point 0
  const struct {
    const char* name;
    bool closed;
    std::function<void(KShape2&)> edit;
  } cases[] = {
      {"add a point", false, [](KShape2& p) { p.AddPoint(KPoint2(250, 40)); }},
      {"delete the selected points", false, [](KShape2& p) { p.DeleteSelectePoints(); }},
      {"invert normals", true, [](KShape2& p) { p.InvertNormals(); }},
      {"change the end point", false, [](KShape2& p) { p.ChangeEndPoint(); }},
      {"align the selected points", true, [](KShape2& p) { p.AlignSelectedPointsVertically(); }},
      {"drag a point", true,
       [&grabbed](KShape2& p) {
         p.DragTo(KPoint2(grabbed.x + 30, grabbed.y + 10), 0);
         p.DragTo(KPoint2(grabbed.x + 60, grabbed.y + 20), 0);
         p.EndDrag();
       }},
      {"drag the height", true,
       [](KShape2& p) {
         p.DragTo(KPoint2(300, 1000), 0);
         p.DragTo(KPoint2(300, 1300), 0);
         p.EndDrag();
       }},
      {"scale the selection", true,
       [](KShape2& p) {
         p.DragTo(KPoint2(500, 300), Shape2DragScale);
         p.EndDrag();
       }},
  };
  // The profile with its selection, and the mesh.
  const auto shape = [](KScene& scene, KGeometryResourceExtrudeCreator& extrude) {
    std::ostringstream out;
    int size = 0;
    extrude.SaveData(out, size);
    for (const auto& layer : extrude.GetProfile()->Layers)
      for (const KShape2Point& point : layer->Points) out << point.Selected;
    for (auto& [id, resource] : scene.Objects().Resources())
      for (const KVertex& vertex : resource->Vertices)
        out << ' ' << vertex.Position.x << ',' << vertex.Position.y << ',' << vertex.Position.z;
    return out.str();
  };
  const auto state = [&shape](KScene& scene, KGeometryResourceExtrudeCreator& extrude) {
    return DumpScene(scene) + shape(scene, extrude);
  };
  // Everything before the edit itself: the press that begins a drag, and a
  // step undone, which a refused edit leaves to be redone.
  const auto begin = [&grabbed](const char* name, KShape2& profile) {
    if (std::string(name) == "drag a point")
      ASSERT_TRUE(profile.SelectPoint(grabbed, 4, Shape2HitPoints, Shape2SelectReplace));
    if (std::string(name) == "drag the height")
      ASSERT_TRUE(profile.SelectPoint(KPoint2(300, 900), 4, Shape2HitHeight, Shape2SelectReplace));
    if (std::string(name) == "scale the selection")
      ASSERT_TRUE(profile.SelectPoint(profile.GetBoxHandle(2), 4, Shape2HitBoxHandles,
                                      Shape2SelectReplace));
    profile.History->Clear();
    profile.Creator->SetSegments(2, true);
    ASSERT_TRUE(profile.History->Undo());
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    long count = 0;
    std::string edited;
    {
      KHistory history;
      KScene scene(&history);
      KGeometryResourceExtrudeCreator& extrude = ProfileScene(scene, history, c.closed);
      begin(c.name, *extrude.GetProfile());
      const std::string before = state(scene, extrude);
      count = Allocations([&] { c.edit(*extrude.GetProfile()); });
      edited = shape(scene, extrude);
      ASSERT_NE(state(scene, extrude), before);
      ASSERT_EQ(history.GetUndoCount(), 1u);
    }
    int refused = 0;
    for (const long n : SweepPoints(count)) {
      KHistory history;
      KScene scene(&history);
      KGeometryResourceExtrudeCreator& extrude = ProfileScene(scene, history, c.closed);
      begin(c.name, *extrude.GetProfile());
      const std::string before = state(scene, extrude);
      allocationsBeforeFailure = n;
      c.edit(*extrude.GetProfile());
      const bool failed = allocationsBeforeFailure < 0;
      allocationsBeforeFailure = -1;
      for (auto& [id, resource] : scene.Objects().Resources())
        ASSERT_TRUE(MeshCheck::IndicesInRange(*resource)) << "allocation " << n;
      if (state(scene, extrude) == before) {
        ++refused;
        ASSERT_TRUE(failed) << "allocation " << n;
        ASSERT_EQ(history.GetUndoCount(), 0u) << "allocation " << n;
        ASSERT_EQ(history.GetRedoCount(), 1u) << "allocation " << n;
        continue;
      }
      // It went through whole, the mesh built from the new profile: one
      // step, which takes it back (or none, where only the room for the step
      // in the history could not be had).
      ASSERT_TRUE(shape(scene, extrude) == edited) << "allocation " << n;
      if (history.GetUndoCount() == 0) {
        ASSERT_TRUE(failed) << "allocation " << n;
        continue;
      }
      ASSERT_EQ(history.GetUndoCount(), 1u) << "allocation " << n;
      ASSERT_TRUE(history.Undo()) << "allocation " << n;
      ASSERT_TRUE(state(scene, extrude) == before) << "allocation " << n;
    }
    EXPECT_GT(refused, 0);
  }
}
