/*
 * Builds small scenes with TimelineScene and checks the flat list of timeline rows that
 * KTimelineRows derives from them. Build turns objects, group members and their tracks into rows
 * in display order, with nesting kept only as a level number on the row. FindTrack goes the other
 * way, from an object id and a track row id to the spline, and ObjectKeyFrames gathers the key
 * frames of an object's tracks. Each test makes its own scene, so ids and captions don't carry
 * over from one to the next.
 */
#include "ui/controls/ktimelinerows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/timelinescene.h"

namespace {

using Rows = KTimelineRows;

// The rows as "<indent><caption>" lines, two spaces a level.
std::vector<std::string> Outline(const std::vector<Rows::Row>& rows) {
  // Order, depth and caption are all that is compared here; ids and flags are checked apart. A row
  // at level 2 gets four spaces. The level must not be negative, since it becomes a string length.
  std::vector<std::string> lines;
  for (const Rows::Row& row : rows) lines.push_back(std::string(2 * row.level, ' ') + row.caption);
  return lines;
}

TEST(KTimelineRows, RowsOfEveryKindInOrder) {
  TimelineScene s;
  KGeometryInstance* loose = s.Box("Loose");
  // Inner is made before Member but is expected after it and two levels deep: members are listed
  // below their group, not in the order of creation.
  KGeometryInstance* inner = s.Box("Inner");
  KGeometryInstance* outerMember = s.Box("Member");
  KGeometryGroup* innerGroup = s.Group("In", {inner->Id});
  // The outer group lists the instance first, then the inner group.
  KGeometryGroup* outer = s.Group("Out", {outerMember->Id, innerGroup->Id});
  s.Light(KLight::TypeDirectional);
  s.Light(KLight::TypePoint);
  s.Camera(KCamera::TypeFree);
  s.Camera(KCamera::TypeTarget);
  s.Camera(KCamera::TypePhotoTarget);
  s.Camera(KCamera::TypePresentation);

  // Both id sets are empty, yet rows at every depth are expected: Build also lists what lies below
  // a group that is not expanded, and leaves the expanded state to a flag on the row.
  const std::vector<Rows::Row> rows = Rows::Build(*s.scene, {}, {});
  const std::vector<std::string> expected = {loose->Parameters.Name,
                                             "  Position",
                                             "  Rotation",
                                             "  Scale",
                                             outer->Parameters.Name,
                                             "  Position",
                                             "  Rotation",
                                             "  Scale",
                                             "  " + outerMember->Parameters.Name,
                                             "    Position",
                                             "    Rotation",
                                             "    Scale",
                                             "  " + innerGroup->Parameters.Name,
                                             "    Position",
                                             "    Rotation",
                                             "    Scale",
                                             "    " + inner->Parameters.Name,
                                             "      Position",
                                             "      Rotation",
                                             "      Scale",
                                             "Light 1",
                                             "  Position",
                                             "  Rotation",  // directional
                                             "Light 2",
                                             "  Position",  // point
                                             "Camera 1",
                                             "  Position",
                                             "  Rotation",  // free
                                             "Camera 2",
                                             "  Target position",
                                             "  Position",
                                             "  Rotation",
                                             "Camera 3",
                                             "  Target position",
                                             "  Position",
                                             "  Rotation",
                                             "Camera 4",
                                             "  Target position",
                                             "  Position",
                                             "  Rotation"};
  EXPECT_EQ(Outline(rows), expected);

  // Pictures and multi-selection by kind; track rows have no picture.
  std::vector<std::pair<int, bool>> objects;
  // Track rows are checked on the spot. Object rows are collected in row order, so that one
  // comparison covers them all.
  for (const Rows::Row& row : rows) {
    if (Rows::IsTrackRow(row.id)) {
      EXPECT_EQ(row.image, -1);
      EXPECT_TRUE(row.multiSelectable);
      EXPECT_FALSE(row.selected);
    } else {
      objects.emplace_back(row.image, row.multiSelectable);
    }
  }
  // One pair for each object, from Loose to Camera 4: picture 0 is a box, 4 a group, 2 a light and
  // 1 a camera. Boxes and groups can be multi-selected, lights and cameras can't.
  const std::vector<std::pair<int, bool>> kinds = {{0, true},  {4, true},  {0, true},  {4, true},
                                                   {0, true},  {2, false}, {2, false}, {1, false},
                                                   {1, false}, {1, false}, {1, false}};
  EXPECT_EQ(objects, kinds);
}

TEST(KTimelineRows, ExpandedAndSelectedByIdAndGroupCycleEnds) {
  TimelineScene s;
  KGeometryInstance* a = s.Box("A");
  KGeometryInstance* b = s.Box("B");
  KGeometryGroup* g1 = s.Group("G1", {a->Id});
  KGeometryGroup* g2 = s.Group("G2", {b->Id});
  // A damaged document: each group lists the other as a member.
  g1->Parameters.ChildIds.push_back(g2->Id);
  // From here the walk G1, G2, G1 would not end by itself. Build has to leave out the G1 listed in
  // G2, as it already has a row.
  g2->Parameters.ChildIds.push_back(g1->Id);
  // Adding to ChildIds directly sets no flag on the member, so G2 is marked by hand. G1 gets no
  // such mark here and is expected as the top row, at level 0.
  g2->Parameters.InGroup = true;

  const int id1 = static_cast<int>(g1->Id);
  const int idA = static_cast<int>(a->Id);
  // The second argument holds the expanded ids, the third the selected ones. Giving G1 to one and
  // A to the other shows that the two sets are not mixed up.
  const std::vector<Rows::Row> rows = Rows::Build(*s.scene, {id1}, {idA});
  // Four rows an object put the objects at indexes 0, 4, 8 and 12. The size is asserted because
  // the fixed indexes below would otherwise read past the end.
  ASSERT_EQ(rows.size(), 16u);  // G1, A, G2, B: each object once with its three tracks
  EXPECT_EQ(rows[0].id, id1);
  EXPECT_TRUE(rows[0].expanded);
  EXPECT_FALSE(rows[0].selected);
  EXPECT_EQ(rows[4].id, idA);
  EXPECT_FALSE(rows[4].expanded);
  EXPECT_TRUE(rows[4].selected);
  EXPECT_EQ(rows[8].id, static_cast<int>(g2->Id));
  EXPECT_EQ(rows[8].level, 1);
  EXPECT_EQ(rows[12].id, static_cast<int>(b->Id));
  EXPECT_EQ(rows[12].level, 2);
}

TEST(KTimelineRows, TracksAndKeyFramesOfAnObject) {
  TimelineScene s;
  KGeometryInstance* box = s.Box("Box");
  KLight* light = s.Light(KLight::TypePoint);
  KCamera* free = s.Camera(KCamera::TypeFree);
  KCamera* target = s.Camera(KCamera::TypeTarget);
  const int boxId = static_cast<int>(box->Id);
  const int camId = static_cast<int>(target->Id);

  struct Case {
    int objectId;
    int rowId;
    const KBezierSpline* track;
  };
  // Comparing pointers demands the object's own spline, not an equal one. The point light yields
  // its rotation spline although Build shows no rotation row for that kind, so FindTrack is not
  // limited to the rows on display. A track the object lacks gives null, as does the id 0x123.
  const std::vector<Case> cases = {
      {boxId, Rows::TrackRowPosition, box->PositionSpline.get()},
      {boxId, Rows::TrackRowRotation, box->RotationSpline.get()},
      {boxId, Rows::TrackRowScale, box->ScaleSpline.get()},
      {boxId, Rows::TrackRowTarget, nullptr},
      {static_cast<int>(light->Id), Rows::TrackRowRotation, light->RotationSpline.get()},
      {static_cast<int>(light->Id), Rows::TrackRowScale, nullptr},
      {camId, Rows::TrackRowTarget, target->GetTargetSpline()},
      {static_cast<int>(free->Id), Rows::TrackRowTarget, nullptr},
      {0x123, Rows::TrackRowPosition, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Rows::FindTrack(s.scene.get(), c.objectId, c.rowId), c.track) << c.rowId;
  EXPECT_EQ(Rows::FindTrack(nullptr, boxId, Rows::TrackRowPosition), nullptr);
  // The table would also pass with null on both sides, and the keys below are put into this
  // spline.
  ASSERT_NE(target->GetTargetSpline(), nullptr);

  // Frame 12 is keyed on two tracks and frame 5 is added after it. The result 5, 12, 30 therefore
  // needs the tracks merged, sorted and freed of duplicates.
  TimelineScene::Key(target->PositionSpline.get(), 12, KPoint(1, 2, 3));
  TimelineScene::Key(target->GetTargetSpline(), 5, KPoint());
  TimelineScene::Key(target->GetTargetSpline(), 12, KPoint());
  TimelineScene::Key(target->RotationSpline.get(), 30, KPoint());
  EXPECT_EQ(Rows::ObjectKeyFrames(s.scene.get(), camId), (std::vector<int>{5, 12, 30}));
  EXPECT_TRUE(Rows::ObjectKeyFrames(s.scene.get(), boxId).empty());

  // A plain target camera is not fixed, though it has a target track like the two fixed kinds. The
  // id of a box gives false too.
  EXPECT_FALSE(Rows::IsFixedCamera(s.scene.get(), camId));
  EXPECT_TRUE(
      Rows::IsFixedCamera(s.scene.get(), static_cast<int>(s.Camera(KCamera::TypePhotoTarget)->Id)));
  EXPECT_TRUE(Rows::IsFixedCamera(s.scene.get(),
                                  static_cast<int>(s.Camera(KCamera::TypePresentation)->Id)));
  EXPECT_FALSE(Rows::IsFixedCamera(s.scene.get(), boxId));
}

}  // namespace
