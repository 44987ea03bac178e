/*
 * Checks what the creators have in common: the factory that makes them by type, the block of
 * material, distortion and smoothing values, the notification flags, the hiding of inner edges and
 * the layout of saved records. A test changes a creator in a fresh CreatorWorld and then reads the
 * effect from the resource's surfaces and vertices, the undo count and the observer's counters.
 * Vertex 0 moved to (7, 7, 7) serves as a probe: a rebuild replaces it, while a mere reapplying of
 * the common values leaves it. The record tests share one table, Records(), and send each entry
 * through writing, reading, truncation and failing output.
 */
#include "primitives/kgeometryresourcebasecreator.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <sstream>
#include <streambuf>

#include "creatortestsupport.h"
#include "mesh/kgeometryresourcearray.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourceclonecreator.h"
#include "primitives/kgeometryresourcegeometrycreator.h"
#include "primitives/kgeometryresourceplanecreator.h"
#include "support/logcapture.h"

namespace {

TEST(CreateGeometryResourceCreator, BuildsTheKnownTypesAndRefusesOthers) {
  // What the factory should answer for one type number. The last two flags are compared only for
  // types that are built, since a refused type leaves the loop before them.
  struct Case {
    int type;
    bool built;
    bool supportsTexture;
    bool storesGeometry;
  };
  // clang-format off
  const Case cases[] = {
      {CreatorTypeBox, true, false, false},     {CreatorTypePlane, true, false, false},
      {CreatorTypeGeometry, true, true, true},  {CreatorTypeClone, true, false, false},
      {0, false, false, false},                 {14, false, false, false},
      {-1, false, false, false},                {200, false, false, false},
      {203, false, false, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CreatorWorld world;
    // Type 0 is one the factory refuses, so the creator under test is the one from the direct call
    // below. It keeps raw pointers to the resource and the history; being declared last, it is
    // destroyed before both.
    KGeometryResource resource(&world.scene, &world.history, 1, 0, 0, "", "");
    std::unique_ptr<KGeometryResourceBaseCreator> creator = CreateGeometryResourceCreator(
        static_cast<KGeometryResourceCreatorType>(c.type), &world.history, &resource, 12);
    ASSERT_EQ(creator != nullptr, c.built);
    if (creator == nullptr) continue;
    EXPECT_EQ(creator->GetType(), c.type);
    EXPECT_EQ(creator->History, &world.history);
    EXPECT_EQ(creator->Resource, &resource);
    EXPECT_EQ(creator->GetCommonParameters().MaterialId, 12);
    EXPECT_EQ(creator->SupportsTexture(), c.supportsTexture);
    EXPECT_EQ(creator->StoresGeometry(), c.storesGeometry);
    EXPECT_EQ(creator->GetChildResourceCount(), 0);
    EXPECT_EQ(creator->GetScene(), &world.scene);
  }
  EXPECT_TRUE(IsTextCreatorType(CreatorTypeText));
  EXPECT_FALSE(IsTextCreatorType(CreatorTypePlane));
  EXPECT_FALSE(IsTextCreatorType(CreatorTypeLetter));
  EXPECT_EQ(GetCreatorChunkId(CreatorTypeRadialExtrude), 0x6100);
  EXPECT_EQ(GetCreatorChunkId(CreatorTypeBox), 0x6500);
  EXPECT_EQ(GetCreatorChunkId(CreatorTypePlane), 0x6700);
  EXPECT_EQ(GetCreatorChunkId(CreatorTypeGeometry), 0x6D00);
}

TEST(KGeometryResourceBaseCreator, CommonSettersReapplyOrRebuild) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypeBox);
  KGeometryResourceBaseCreator* creator = KGeometryResourceBaseCreator::Of(resource);
  // Kept to show that the setters write to the surface already there. The pointer is good only
  // until the rebuild that SetSmoothAngle causes, so later checks go through Surfaces[0] again.
  KGeometrySurface* surface = resource->Surfaces[0].get();
  // A rebuild would put the vertex back.
  resource->Vertices[0].Position = KPoint(7, 7, 7);

  creator->SetMaterialId(5);
  creator->SetDistortionType(1);
  // With false the value is applied and shown but not recorded; the call with true closes the
  // drag.
  creator->SetDistortionMaxRange(0.2f, false);
  creator->SetDistortionMaxRange(0.3f, true);
  ASSERT_EQ(resource->Surfaces[0].get(), surface);
  EXPECT_EQ(surface->MaterialId, 5u);
  EXPECT_EQ(surface->DistortionType, 1);
  EXPECT_FLOAT_EQ(surface->DistortionRange, 0.3f);
  EXPECT_EQ(resource->Vertices[0].Position.x, 7.0f);
  // Four calls give three undo steps, because the two range calls form one drag, but each of the
  // four reaches the observer as a redraw and a modification.
  EXPECT_EQ(world.history.GetUndoCount(), 3u);
  EXPECT_EQ(world.observer.redraws, 4);
  EXPECT_EQ(world.observer.modifications, 4);

  // The same material again records nothing.
  creator->SetMaterialId(5);
  EXPECT_EQ(world.history.GetUndoCount(), 3u);

  // Unlike the material and distortion setters, this one regenerates the mesh, which is why the
  // moved vertex is gone afterwards.
  creator->SetSmoothAngle(45, true);
  EXPECT_EQ(world.history.GetUndoCount(), 4u);
  EXPECT_NE(resource->Vertices[0].Position.x, 7.0f);
  EXPECT_EQ(resource->Surfaces[0]->SmoothAngle, 45);

  // Each undo gives back all four values from before its change.
  world.history.Undo();
  EXPECT_EQ(creator->GetCommonParameters().SmoothAngle, 30);
  EXPECT_EQ(resource->Surfaces[0]->SmoothAngle, 30);
  world.history.Undo();
  // Undo returns to 0.05, the range before the drag began, and not to the 0.2 shown on the way.
  // The distortion type stays 1, as its own step is still in force.
  EXPECT_FLOAT_EQ(creator->GetCommonParameters().DistortionMaxRange, 0.05f);
  EXPECT_FLOAT_EQ(resource->Surfaces[0]->DistortionRange, 0.05f);
  EXPECT_EQ(creator->GetCommonParameters().DistortionType, 1);
  world.history.Undo();
  world.history.Undo();
  const KGeometryResourceBaseCreatorParameters& p = creator->GetCommonParameters();
  EXPECT_EQ(p.DistortionType, 0);
  EXPECT_EQ(p.MaterialId, 0);
  EXPECT_EQ(resource->Surfaces[0]->MaterialId, 0u);
  // Steps come back in the order they were made, so the first redo restores the material alone.
  world.history.Redo();
  EXPECT_EQ(creator->GetCommonParameters().MaterialId, 5);
  EXPECT_EQ(resource->Surfaces[0]->MaterialId, 5u);
}

TEST(KGeometryResourceBaseCreator, NotifyUnderTheUpdateLockDoesNothing) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypePlane);
  KGeometryResourceBaseCreator* creator = KGeometryResourceBaseCreator::Of(resource);
  resource->Vertices[0].Position = KPoint(7, 7, 7);
  // Written straight into the block, past the setter, so that nothing is passed on yet and the
  // surface still holds material 0.
  creator->Parameters.MaterialId = 3;

  // Flags sent while suspended are dropped and not saved up: after the release the counters start
  // from zero and the vertex is still at 7 until a rebuild is asked for explicitly.
  creator->NotificationsSuspended = true;
  creator->Notify(nullptr, NotifyCreatorRefresh | NotifyRebuild | NotifyRedraw | NotifyModified);
  EXPECT_EQ(resource->Vertices[0].Position.x, 7.0f);
  EXPECT_EQ(resource->Surfaces[0]->MaterialId, 0u);
  EXPECT_EQ(world.observer.redraws, 0);

  creator->NotificationsSuspended = false;
  // The refresh flag copies the common block onto the surfaces without making the mesh again, so
  // the new material arrives and the moved vertex stays.
  creator->Notify(nullptr, NotifyCreatorRefresh | NotifyRedraw);
  EXPECT_EQ(resource->Surfaces[0]->MaterialId, 3u);
  EXPECT_EQ(resource->Vertices[0].Position.x, 7.0f);
  EXPECT_EQ(world.observer.redraws, 1);
  EXPECT_EQ(world.observer.modifications, 0);

  // Each flag acts by itself: this call rebuilds and reports a modification, but the redraw count
  // stays at 1 because its flag is absent.
  creator->Notify(nullptr, NotifyRebuild | NotifyModified);
  EXPECT_NE(resource->Vertices[0].Position.x, 7.0f);
  EXPECT_EQ(world.observer.redraws, 1);
  EXPECT_EQ(world.observer.modifications, 1);

  // Nothing goes back to the resource that sent the flags.
  creator->Notify(resource, NotifyRedraw);
  EXPECT_EQ(world.observer.redraws, 1);
}

TEST(KGeometryResourceBaseCreator, CommonBlockReachesTheElementsOfAnArray) {
  CreatorWorld world;
  // Two element resources owned by the scene, and an element id without one.
  auto* first =
      new KGeometryResource(&world.scene, &world.history, 0x300001, 1, CreatorTypeBox, "", "");
  auto* second =
      new KGeometryResource(&world.scene, &world.history, 0x300002, 1, CreatorTypePlane, "", "");
  // Ownership passes to the scene while the objects stay where they are, so first and second
  // remain usable as long as the scene keeps them.
  ASSERT_TRUE(world.scene.AddGeometryResource(std::unique_ptr<KGeometryResource>(first)));
  ASSERT_TRUE(world.scene.AddGeometryResource(std::unique_ptr<KGeometryResource>(second)));
  KGeometryResourceArray array(&world.scene, &world.history, 0x300010, 0, 0, "", "");
  // An array names its elements by id and they are looked up in the scene. The id without a
  // resource stands between the two real ones, so a walk that stopped at the gap would miss the
  // second element.
  for (unsigned id : {0x300001u, 0x300099u, 0x300002u}) array.Elements.push_back({id, KVector()});
  auto clone = std::make_unique<KGeometryResourceCloneCreator>(&world.history, &array, 0);
  // The order is distortion type, range, material, smoothing angle. All four differ from the
  // elements' own values, so each check below can fail.
  clone->Parameters = {1, 0.5f, 9, 45};
  KGeometryResourceCloneCreator* arrayCreator = clone.get();
  array.Creator = std::move(clone);

  arrayCreator->ApplyCommonParameters();
  for (KGeometryResource* element : {first, second}) {
    ASSERT_EQ(element->Surfaces.size(), 1u);
    EXPECT_EQ(element->Surfaces[0]->MaterialId, 9u);
    EXPECT_EQ(element->Surfaces[0]->DistortionType, 1);
    EXPECT_FLOAT_EQ(element->Surfaces[0]->DistortionRange, 0.5f);
    EXPECT_EQ(element->Surfaces[0]->SmoothAngle, 45);
    // The element's own block has to change along with its surface. If it kept material 1, the
    // next refresh of that element would copy the old value back onto the surface.
    EXPECT_EQ(KGeometryResourceBaseCreator::Of(element)->GetCommonParameters().MaterialId, 9);
    EXPECT_EQ(KGeometryResourceBaseCreator::Of(element)->GetCommonParameters().SmoothAngle, 45);
  }

  // Without a scene the array reaches nothing.
  KGeometryResourceArray lonely(nullptr, &world.history, 0x300020, 0, 0, "", "");
  // The id does exist in the other scene, so the material of first would turn from 9 to 4 if the
  // lookup went anywhere but the array's own scene, which is null here.
  lonely.Elements.push_back({0x300001u, KVector()});
  auto lonelyCreator = std::make_unique<KGeometryResourceCloneCreator>(&world.history, &lonely, 0);
  lonelyCreator->Parameters.MaterialId = 4;
  lonelyCreator->ApplyCommonParameters();
  lonely.Creator = std::move(lonelyCreator);
  EXPECT_EQ(first->Surfaces[0]->MaterialId, 9u);
}

TEST(KGeometryResourceBaseCreator, HideInnerEdgesKeepsEightNeighboursAVertex) {
  // Faces (a, b, c) with every edge flagged; the last two share the edge 0-1.
  auto build = [](KGeometryResource* resource, bool crowd) {
    std::vector<std::array<int, 3>> faces;
    if (crowd) {
      // Vertices 0 and 1 get eight other neighbours each before they meet.
      for (int k = 0; k < 4; ++k) faces.push_back({0, 2 + 2 * k, 3 + 2 * k});
      // With k = 3 this adds (1, 16, 17). Vertex 0 then has the neighbours 2 to 9 and vertex 1 has
      // 10 to 17, which fills eight places each before the edge 0-1 turns up.
      for (int k = 0; k < 4; ++k) faces.push_back({1, 10 + 2 * k, 11 + 2 * k});
    }
    // The shared edge runs 0-1 in one face and 1-0 in the other, as it does in two neighbouring
    // faces with the same winding. It is the edge a-b of both, so its flag is EdgeFlags[0].
    faces.push_back({0, 1, 18});
    faces.push_back({1, 0, 19});
    resource->CreateVertices(20);
    KGeometrySurface* surface = resource->CreateSurface();
    surface->CreateFaces(static_cast<int>(faces.size()));
    for (size_t f = 0; f < faces.size(); ++f) {
      KFace& face = surface->Faces[f];
      face.a = faces[f][0];
      face.b = faces[f][1];
      face.c = faces[f][2];
      face.EdgeFlags[0] = face.EdgeFlags[1] = face.EdgeFlags[2] = 1;
    }
    KGeometryResourceBaseCreator::Of(resource)->HideInnerEdges();
    // The surface belongs to the resource, which the world owns, so the returned pointer lasts
    // until the end of the test.
    return surface;
  };
  CreatorWorld world;
  const KGeometrySurface* plain = build(world.Make(CreatorTypeGeometry), false);
  // The shared edge loses its flag in both faces, while 1-18, which belongs to one face only,
  // keeps it.
  EXPECT_EQ(plain->Faces[0].EdgeFlags[0], 0);
  EXPECT_EQ(plain->Faces[1].EdgeFlags[0], 0);
  EXPECT_EQ(plain->Faces[0].EdgeFlags[1], 1);
  // A neighbour beyond the eighth is never found: its edge stays drawn.
  const KGeometrySurface* crowded = build(world.Make(CreatorTypeGeometry), true);
  // Eight crowding faces come first, so the pair with the shared edge sits at 8 and 9.
  EXPECT_EQ(crowded->Faces[8].EdgeFlags[0], 1);
  EXPECT_EQ(crowded->Faces[9].EdgeFlags[0], 1);
}

TEST(KGeometryResourceBaseCreator, CommonRecord) {
  CreatorWorld world;
  KGeometryResourceBaseCreator* creator =
      KGeometryResourceBaseCreator::Of(world.Make(CreatorTypeBox, 7));
  // Four fields of four bytes, low byte first: distortion type 0, range 0.05 (3D4CCCCD), material
  // 7 and smoothing angle 1E, which is 30.
  EXPECT_EQ(Hex(RecordBytes([creator](std::ostream& out, int& size) {
              return creator->SaveCommonData(out, size);
            })),
            "00 00 00 00 CD CC 4C 3D 07 00 00 00 1E 00 00 00");

  // A 12-byte body keeps the smoothing angle; a longer body is skipped.
  KGeometryResourceBaseCreator* loaded =
      KGeometryResourceBaseCreator::Of(world.Make(CreatorTypeBox));
  // 77 is neither the default of 30 nor anything in the body, so finding it afterwards shows that
  // the loader neither read nor reset the angle.
  loaded->Parameters.SmoothAngle = 77;
  std::istringstream twelve(
      std::string("\x01\x00\x00\x00"
                  "\x00\x00\x80\x3F"
                  "\x09\x00\x00\x00",
                  12));
  ASSERT_TRUE(loaded->LoadCommonData(twelve, 12));
  EXPECT_EQ(loaded->GetCommonParameters().DistortionType, 1);
  EXPECT_FLOAT_EQ(loaded->GetCommonParameters().DistortionMaxRange, 1.0f);
  EXPECT_EQ(loaded->GetCommonParameters().MaterialId, 9);
  EXPECT_EQ(loaded->GetCommonParameters().SmoothAngle, 77);
}

// One record of a creator: how to make the creator, write and read it, and
// the layout of its fields.
struct Record {
  // Goes into the trace, so a failure inside the shared loops tells which record it belongs to.
  const char* name;
  // The expected log lines begin with this name, so it must match what the creator logs.
  const char* className;
  int type;
  // Sets values other than the defaults; a field that the reader drops then shows up as a
  // difference when the record is written again.
  std::function<void(KGeometryResourceBaseCreator*)> customise;
  std::function<bool(KGeometryResourceBaseCreator*, std::ostream&, int&)> save;
  std::function<bool(KGeometryResourceBaseCreator*, std::istream&, int)> load;
  // The running sums give the field borders, and the position in the list, counted from 1, is the
  // number in the error message. A new, removed or reordered field has to be entered here too.
  std::vector<int> widths;  // bytes of each field, in stored order
  // Less than the sum of the widths where the last field may be absent: 12 of 16 bytes for the
  // common block and 4 of 5 for the geometry record. Plane and box need their whole 41 and 42
  // bytes.
  int shortest;             // the shortest body that loads
  // A negative number stands for a message that carries the word "skip" in place of a number.
  int skipMessage;          // number of the message of a failed skip
};

std::vector<Record> Records() {
  auto common = [](KGeometryResourceBaseCreator* c, std::ostream& out, int& size) {
    return c->SaveCommonData(out, size);
  };
  auto commonLoad = [](KGeometryResourceBaseCreator* c, std::istream& in, int size) {
    return c->LoadCommonData(in, size);
  };
  // Called through the base pointer, so one pair of functions serves the own record of each
  // creator type; the common block needs the other pair, as it has its own methods.
  auto own = [](KGeometryResourceBaseCreator* c, std::ostream& out, int& size) {
    return c->SaveData(out, size);
  };
  auto ownLoad = [](KGeometryResourceBaseCreator* c, std::istream& in, int size) {
    return c->LoadData(in, size);
  };
  return {
      {"common block",
       "KGeometryResourceBaseCreator",
       CreatorTypeBox,
       [](KGeometryResourceBaseCreator* c) {
         // The material uses more than its lowest byte, so a field cut to one byte would not
         // survive the round trip.
         c->Parameters = {1, 0.25f, 0x00C00002, 60};
       },
       common,
       commonLoad,
       {4, 4, 4, 4},
       12,
       26},
      {"plane",
       "KGeometryResourcePlaneCreator",
       CreatorTypePlane,
       [](KGeometryResourceBaseCreator* c) {
         // The six axis values all differ, so a reader that swapped two of them would write
         // different bytes back.
         KGeometryResourcePlaneCreatorParameters p;
         p.Size = 3.5f;
         p.Sides = 7;
         p.LinesMode = 1;
         p.Tiling = true;
         p.FilledAxis1 = 2;
         p.FilledAxis2 = 3;
         p.EmptyAxis1 = 4;
         p.EmptyAxis2 = 5;
         p.OffsetAxis1 = 6;
         p.OffsetAxis2 = 8;
         p.LogicalSum = 1;
         // The cast is not checked at run time; it holds because this entry's type makes the
         // resource a plane. Type and cast have to be changed together.
         static_cast<KGeometryResourcePlaneCreator*>(c)->ExchangeParameters(p);
       },
       own,
       ownLoad,
       {4, 4, 4, 1, 4, 4, 4, 4, 4, 4, 4},
       41,
       12},
      {"box",
       "KGeometryResourceBoxCreator",
       CreatorTypeBox,
       [](KGeometryResourceBaseCreator* c) {
         KGeometryResourceBoxCreatorParameters p;
         p.Size = 2.5f;
         p.Segments = 4;
         p.Tiling = true;
         p.SkewTiling = true;
         p.FilledAxis1 = 2;
         p.FilledAxis2 = 3;
         p.EmptyAxis1 = 4;
         p.EmptyAxis2 = 5;
         p.OffsetAxis1 = 6;
         p.OffsetAxis2 = 7;
         p.LinesMode = 2;
         p.LogicalSum = 0;
         static_cast<KGeometryResourceBoxCreator*>(c)->ExchangeParameters(p);
       },
       own,
       ownLoad,
       {4, 4, 1, 1, 4, 4, 4, 4, 4, 4, 4, 4},
       42,
       13},
      {"geometry",
       "KGeometryResourceGeometryCreator",
       CreatorTypeGeometry,
       [](KGeometryResourceBaseCreator* c) {
         // Both values differ from zero or true, so neither a cleared number nor a flag forced on
         // would pass the round trip.
         static_cast<KGeometryResourceGeometryCreator*>(c)->CreatorParameters = {-9, false};
       },
       own,
       ownLoad,
       {4, 1},
       4,
       -1},
  };
}

TEST(CreatorRecords, RoundTripOfEveryBody) {
  for (const Record& record : Records()) {
    SCOPED_TRACE(record.name);
    CreatorWorld world;
    KGeometryResourceBaseCreator* source =
        KGeometryResourceBaseCreator::Of(world.Make(record.type));
    record.customise(source);
    const std::string bytes =
        RecordBytes([&](std::ostream& out, int& size) { return record.save(source, out, size); });
    int total = 0;
    for (int width : record.widths) total += width;
    ASSERT_EQ(static_cast<int>(bytes.size()), total);

    // A second creator with default values, so what it writes later can only have come from the
    // bytes it read.
    KGeometryResourceBaseCreator* target =
        KGeometryResourceBaseCreator::Of(world.Make(record.type));
    std::istringstream in(bytes);
    ASSERT_TRUE(record.load(target, in, total));
    // Writing again and comparing bytes checks the fields without the loop having to know the
    // parameter type behind each entry.
    EXPECT_EQ(
        RecordBytes([&](std::ostream& out, int& size) { return record.save(target, out, size); }),
        bytes);
  }
}

TEST(CreatorRecords, ShortBodiesFailAtTheirFieldAndLongBodiesAreSkipped) {
  const std::string marker = "\x5A\x5B\x5C\x5D";
  for (const Record& record : Records()) {
    CreatorWorld world;
    KGeometryResourceBaseCreator* source =
        KGeometryResourceBaseCreator::Of(world.Make(record.type));
    record.customise(source);
    const std::string bytes =
        RecordBytes([&](std::ostream& out, int& size) { return record.save(source, out, size); });
    // Three bytes more than the record needs let the lengths below run from too short over exact
    // to too long in one loop.
    const std::string padded = bytes + std::string("\xEE\xEE\xEE", 3);
    for (int length = -1; length <= static_cast<int>(padded.size()); ++length) {
      SCOPED_TRACE(testing::Message() << record.name << ", body of " << length << " bytes");
      LogCapture log;
      KGeometryResourceBaseCreator* target =
          KGeometryResourceBaseCreator::Of(world.Make(record.type));
      // A length of -1 is passed on to the loader as it is, but the stream needs a real length, so
      // its body is then empty.
      const int body = std::max(length, 0);
      // The marker lies directly behind the body. It keeps the stream from ending there, so a
      // loader that ignored its size would read on and be noticed.
      std::istringstream in(padded.substr(0, static_cast<size_t>(body)) + marker);
      const bool loaded = record.load(target, in, length);
      // For the common block 12, 13, 14 and 15 bytes all load: a fourth field that is only partly
      // there is passed over.
      EXPECT_EQ(loaded, length >= record.shortest);
      if (loaded) {
        EXPECT_TRUE(log.Lines().empty());
        // The whole body is consumed, nothing of what follows.
        EXPECT_EQ(in.tellg(), std::streampos(length));
        continue;
      }
      // The first field that the body cannot hold names the message.
      int field = 1;
      int end = 0;
      for (int width : record.widths) {
        end += width;
        if (end > length) break;
        ++field;
      }
      ASSERT_EQ(log.Lines().size(), 1u);
      EXPECT_EQ(log.Lines()[0], std::string(record.className) + " Error during loading file (" +
                                    std::to_string(field) + ")");
      // A failed read may stop anywhere up to the end of the body but not inside the marker. On a
      // stream in the failed state tellg gives -1, which also meets the bound.
      EXPECT_LE(in.tellg(), std::streampos(body));
    }
  }
}

TEST(CreatorRecords, ABodyCutShortInTheFileFailsOnItsSkip) {
  for (const Record& record : Records()) {
    SCOPED_TRACE(record.name);
    CreatorWorld world;
    KGeometryResourceBaseCreator* creator =
        KGeometryResourceBaseCreator::Of(world.Make(record.type));
    const std::string bytes =
        RecordBytes([&](std::ostream& out, int& size) { return record.save(creator, out, size); });
    // The chunk claims 10 more bytes than the file has.
    LogCapture log;
    std::istringstream in(bytes + "\x01\x02");
    // Every field is there, so reading gets past all of them and fails only on the remainder: the
    // size asks for 10 more bytes and the stream has 2.
    EXPECT_FALSE(record.load(creator, in, static_cast<int>(bytes.size()) + 10));
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string number = record.skipMessage < 0 ? "skip" : std::to_string(record.skipMessage);
    EXPECT_EQ(log.Lines()[0],
              std::string(record.className) + " Error during loading file (" + number + ")");
  }
}

TEST(CreatorRecords, AFailedWriteNamesItsField) {
  for (const Record& record : Records()) {
    CreatorWorld world;
    KGeometryResourceBaseCreator* creator =
        KGeometryResourceBaseCreator::Of(world.Make(record.type));
    int field = 1;
    int start = 0;
    for (int width : record.widths) {
      // The output fails inside the field (or right at its start).
      for (int room = start; room < start + width; ++room) {
        SCOPED_TRACE(testing::Message() << record.name << ", room for " << room << " bytes");
        LogCapture log;
        // Room runs from the field's first byte to one short of its end. In the common block 4 to
        // 7 bytes hold the first field but not the second, so message 2 is due.
        LimitedBuffer buffer(room);
        std::ostream out(&buffer);
        int size = 0;
        EXPECT_FALSE(record.save(creator, out, size));
        // Exactly one line means that writing stops at the first failure; going on would log the
        // later fields as well.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0], std::string(record.className) + " Error during saving file (" +
                                      std::to_string(field) + ")");
      }
      start += width;
      ++field;
    }
  }
}

TEST(KGeometryResourceBaseCreator, VersionZeroReaders) {
  struct StringCase {
    // A two-byte length, low byte first, then that many characters: 03 00 and abc give "abc". A
    // zero byte inside the characters ends the text early, though the full length is there.
    std::string bytes;
    bool ok;
    const char* text;
    const char* message;
  };
  // clang-format off
  const StringCase strings[] = {
      {std::string("\x03\x00" "abc", 5), true, "abc", nullptr},
      {std::string("\x05\x00" "ab\0cd", 7), true, "ab", nullptr},
      {std::string("\x00\x00", 2), true, "", nullptr},
      {std::string("\x03", 1), false, "kept",
       "KGeometryResourceBaseCreator::LoadStringFromStream Error during loading string (1)"},
      {std::string("\x04\x00" "abc", 5), false, "kept",
       "KGeometryResourceBaseCreator::LoadStringFromStream Error during loading string (2)"},
      {std::string("\xFF\xFF" "abc", 5), false, "kept",
       "KGeometryResourceBaseCreator::LoadStringFromStream Error during loading string (2)"},
  };
  // clang-format on
  for (const StringCase& c : strings) {
    SCOPED_TRACE(Hex(c.bytes));
    LogCapture log;
    std::istringstream in(c.bytes);
    // A failed read has to leave this value alone, so the target may be set only after both the
    // length and the characters have arrived.
    std::string text = "kept";
    EXPECT_EQ(KGeometryResourceBaseCreator::LoadStringFromStream(in, text), c.ok);
    EXPECT_EQ(text, c.text);
    if (c.message != nullptr) {
      ASSERT_EQ(log.Lines().size(), 1u);
      EXPECT_EQ(log.Lines()[0], c.message);
    }
  }

  // Shared by the boolean and the raw reads below, each of which fails once; their two lines are
  // compared at the end.
  LogCapture log;
  std::istringstream flags(std::string("\x01\x02", 2));
  bool value = false;
  EXPECT_TRUE(KGeometryResourceBaseCreator::LoadBooleanFromStream(flags, value));
  EXPECT_TRUE(value);
  EXPECT_TRUE(KGeometryResourceBaseCreator::LoadBooleanFromStream(flags, value));
  // Only the byte 1 counts as true. The 2 is read without error and still gives false.
  EXPECT_FALSE(value);
  EXPECT_FALSE(KGeometryResourceBaseCreator::LoadBooleanFromStream(flags, value));

  std::istringstream raw(std::string("\x01\x02\x03", 3));
  int number = 42;
  EXPECT_FALSE(KGeometryResourceBaseCreator::LoadFromStream(raw, &number, 4));
  // Three of the four bytes were available. A partial copy into the number would have changed it,
  // so a short read must not touch its target.
  EXPECT_EQ(number, 42);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0],
            "KGeometryResourceBaseCreator::LoadBooleanFromStream Error during loading data");
  EXPECT_EQ(log.Lines()[1],
            "KGeometryResourceBaseCreator::LoadFromStream Error during loading data");
}

}  // namespace
