/*
 * Exercises the history items that hold a parameter block for a geometry creator and swap it with
 * the creator's own block when executed. A CreatorWorld supplies the resource, its creator, the
 * history and an observer that counts redraws and modifications. A test can thus follow one
 * execution from the swapped block through the rebuilt vertices to the notification.
 */
#include "primitives/khistoryitemscenegeometryresourcecreatorblock.h"

#include <gtest/gtest.h>

#include <memory>

#include "creatortestsupport.h"
#include "history/khistoryaction.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourceplanecreator.h"

namespace {

// After the first run the item holds the creator's former Segments of 1, so the second run puts it
// back. The vertex counts prove the rebuild: a box with shared corners has (s+1)^3 - (s-1)^3
// vertices, 27 - 1 = 26 for two segments and 8 for one.
TEST(KHistoryItemSceneGeometryResourceCreatorBlock, ExchangesTheBlockAndRebuilds) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypeBox);
  KGeometryResourceBoxCreator* box = Box(resource);
  KGeometryResourceBoxCreatorParameters recorded;
  recorded.Segments = 2;
  recorded.Size = 4.0f;
  KGeometryResourceBoxCreator::Item item(nullptr, 0, box, &recorded);
  recorded.Segments = 9;  // the item keeps its own copy

  ASSERT_TRUE(item.Execute());
  EXPECT_EQ(box->GetParameters().Segments, 2);
  EXPECT_FLOAT_EQ(box->GetParameters().Size, 4.0f);
  EXPECT_EQ(item.GetBlock().Segments, 1);
  EXPECT_EQ(VertexCount(*resource), 26);
  EXPECT_EQ(world.observer.redraws, 1);
  EXPECT_EQ(world.observer.modifications, 1);

  ASSERT_TRUE(item.Execute());
  EXPECT_EQ(box->GetParameters().Segments, 1);
  EXPECT_EQ(item.GetBlock().Segments, 2);
  EXPECT_EQ(VertexCount(*resource), 8);
}

// Operation 1 leaves both blocks where they are. The vertex moved to 7 shows that the mesh was
// still rebuilt, since the rebuild writes over it.
TEST(KHistoryItemSceneGeometryResourceCreatorBlock, OtherOperationsOnlyRebuild) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypeBox);
  KGeometryResourceBoxCreatorParameters recorded;
  recorded.Segments = 3;
  KGeometryResourceBoxCreator::Item item(nullptr, 1, Box(resource), &recorded);
  resource->Vertices[0].Position = KPoint(7, 7, 7);
  ASSERT_TRUE(item.Execute());
  EXPECT_EQ(Box(resource)->GetParameters().Segments, 1);
  EXPECT_EQ(item.GetBlock().Segments, 3);
  EXPECT_NE(resource->Vertices[0].Position.x, 7.0f);
  EXPECT_EQ(world.observer.redraws, 1);
}

TEST(KHistoryItemSceneGeometryResourceCreatorBlock, WithoutABlockItHoldsTheDefaults) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypePlane, 6);
  auto* plane = dynamic_cast<KGeometryResourcePlaneCreator*>(resource->Creator.get());
  // Both values are moved off their defaults first; otherwise a swap with a default block would
  // leave nothing to see.
  plane->SetSides(5, true);
  plane->SetMaterialId(8);
  KGeometryResourcePlaneCreator::Item planeItem(nullptr, 0, plane, nullptr);
  planeItem.Execute();
  EXPECT_EQ(plane->GetParameters().Sides, 2);
  EXPECT_EQ(VertexCount(*resource), 9);

  // The common block is swapped apart from the plane's own: the item takes the 8, and the surface
  // gets material 0 through the rebuild.
  KHistoryItemSceneGeometryResourceBaseCreator commonItem(nullptr, 0, plane, nullptr);
  commonItem.Execute();
  EXPECT_EQ(plane->GetCommonParameters().MaterialId, 0);
  EXPECT_EQ(resource->Surfaces[0]->MaterialId, 0u);
  EXPECT_EQ(commonItem.GetBlock().MaterialId, 8);
}

TEST(KHistoryItemSceneGeometryResourceCreatorBlock, InAnActionTheNotificationWaitsForTheEnd) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypeBox);
  KGeometryResourceBoxCreator* box = Box(resource);
  KGeometryResourceBoxCreatorParameters two;
  two.Segments = 2;
  KGeometryResourceBaseCreatorParameters common;
  common.MaterialId = 5;
  auto action = std::make_unique<KHistoryAction>(&world.history);
  action->AddItem(std::make_unique<KGeometryResourceBoxCreator::Item>(action.get(), 0, box, &two));
  action->AddItem(std::make_unique<KHistoryItemSceneGeometryResourceBaseCreator>(action.get(), 0,
                                                                                 box, &common));
  ASSERT_TRUE(action->Execute());
  // Both items asked for 1|2|4 on the one creator: one rebuild, one redraw.
  EXPECT_EQ(world.observer.redraws, 1);
  EXPECT_EQ(world.observer.modifications, 1);
  EXPECT_EQ(VertexCount(*resource), 26);
  EXPECT_EQ(resource->Surfaces[0]->MaterialId, 5u);
  EXPECT_TRUE(action->GetNotifications().empty());
}

TEST(KHistoryItemSceneGeometryResourceCreatorBlock, NotifyForwardsToTheCreator) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypeBox);
  KGeometryResourceBoxCreator::Item item(nullptr, 0, Box(resource), nullptr);
  item.Notify(nullptr, NotifyRedraw);
  EXPECT_EQ(world.observer.redraws, 1);
  // An item without a creator has nothing to notify or rebuild, yet Execute reports success and
  // the redraw count stays at 1.
  KGeometryResourceBoxCreator::Item empty(nullptr, 0, nullptr, nullptr);
  empty.Notify(nullptr, NotifyRedraw);
  EXPECT_TRUE(empty.Execute());
  EXPECT_EQ(world.observer.redraws, 1);
}

}  // namespace
