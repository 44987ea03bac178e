/*
 * Covers how a profile is written to a record, read back and cloned. SaveData writes two flag
 * bytes and a layer count, then for each layer a point count and the positions, with integers as
 * four little-endian bytes. The bytes go through two readers: LoadData takes a KRecordReader that
 * is told the record's size, Load takes a bare stream, and both must give the same profile or fail
 * with their own log message. Selection is not part of the record, whereas Clone copies it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/krecordreader.h"
#include "creatortestsupport.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"
#include "shape2testsupport.h"
#include "support/logcapture.h"

namespace {

// A profile as its creator's Init leaves it: one empty layer.
struct Profile {
  Profile() : shape(nullptr, nullptr) { shape.AddLayer(); }
  KShape2 shape;
};

// Appends one char per int, so zero bytes stay in the string; a string built from a plain literal
// would end at the first of them.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text += static_cast<char>(b);
  return text;
}

// Lowest byte first, as in the saved record: -500 becomes 0C FE FF FF. The cast to unsigned lets
// the shifts work on the bit pattern.
void PutInt(std::string& text, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int k = 0; k < 4; ++k) text += static_cast<char>((u >> (8 * k)) & 0xFF);
}

TEST(Shape2Persistence, GoldenRecord) {
  Profile profile;
  AddPoints(profile.shape, {{0, 0}, {1000, -500}, {2000, 0}});
  // The record takes 34 bytes: 2 for the flags, 4 for the layer count, 4 for the point count and 3
  // * 8 for the points. 1000 appears as E8 03 00 00.
  const std::string bytes =
      RecordBytes([&](std::ostream& out, int& size) { return profile.shape.SaveData(out, size); });
  EXPECT_EQ(Hex(bytes),
            "01 00 01 00 00 00 03 00 00 00 00 00 00 00 00 00 00 00 E8 03 00 00 0C FE FF FF D0 07 "
            "00 00 00 00 00 00");
  EXPECT_EQ(bytes.size(), 34u);

  // The same bytes read back, in both readers.
  Profile loaded;
  std::istringstream in(bytes);
  KRecordReader reader(in, static_cast<int>(bytes.size()), "KGeometryResourceExtrudeCreator");
  ASSERT_TRUE(loaded.shape.LoadData(reader));
  EXPECT_EQ(reader.Consumed(), 34);
  EXPECT_EQ(StateOf(loaded.shape), StateOf(profile.shape));
  Profile old;
  std::istringstream v0(bytes);
  ASSERT_TRUE(old.shape.Load(v0));
  EXPECT_EQ(StateOf(old.shape), StateOf(profile.shape));
}

TEST(Shape2Persistence, RoundTripKeepsLayersAndResetsTheDragState) {
  Profile profile;
  // The second point holds the largest and the smallest 32-bit value. The smallest is written as a
  // subtraction because 2147483648 does not fit an int.
  AddPoints(profile.shape, {{-7, -123456}, {2147483647, -2147483647 - 1}});
  profile.shape.AddLayer();
  AddPoints(profile.shape, {{5, 6}, {7, 8}, {9, 10}});
  profile.shape.Flags = {false, true};
  for (const std::unique_ptr<KShape2Layer>& layer : profile.shape.Layers)
    for (KShape2Point& point : layer->Points) point.Selected = true;

  const std::string bytes =
      RecordBytes([&](std::ostream& out, int& size) { return profile.shape.SaveData(out, size); });
  Profile loaded;
  std::istringstream in(bytes);
  KRecordReader reader(in, static_cast<int>(bytes.size()), "KGeometryResourceExtrudeCreator");
  ASSERT_TRUE(loaded.shape.LoadData(reader));
  ASSERT_EQ(loaded.shape.Layers.size(), 2u);
  EXPECT_EQ(loaded.shape.Flags, (KShape2Flags{false, true}));
  EXPECT_EQ(Positions(loaded.shape, 0), Positions(profile.shape, 0));
  EXPECT_EQ(Positions(loaded.shape, 1), Positions(profile.shape, 1));
  for (const std::unique_ptr<KShape2Layer>& layer : loaded.shape.Layers) {
    for (const KShape2Point& point : layer->Points) {
      EXPECT_FALSE(point.Selected);
      EXPECT_EQ(point.Start, point.Position);
    }
  }
  EXPECT_FALSE(loaded.shape.BoxValid);
  // The last layer read becomes the current one, index 1 of two.
  EXPECT_EQ(loaded.shape.CurrentLayer, 1);
}

// A record read into a profile that already has layers replaces them all:
// the old layers neither stay behind the new ones nor keep their points.
TEST(Shape2Persistence, ARecordReplacesAProfileThatHasLayers) {
  Profile small;
  AddPoints(small.shape, {{1, 2}, {3, 4}});
  small.shape.AddLayer();
  AddPoints(small.shape, {{5, 6}});
  const std::string bytes =
      RecordBytes([&](std::ostream& out, int& size) { return small.shape.SaveData(out, size); });

  Profile busy;
  AddPoints(busy.shape, {{10, 10}, {20, 20}, {30, 30}});
  // This makes three layers against two in the record, with more points in the first, so leftovers
  // would show in the state.
  for (int layer = 0; layer < 2; ++layer) {
    busy.shape.AddLayer();
    AddPoints(busy.shape, {{40, 40}, {50, 50}});
  }
  std::istringstream in(bytes);
  KRecordReader reader(in, static_cast<int>(bytes.size()), "KGeometryResourceExtrudeCreator");
  ASSERT_TRUE(busy.shape.LoadData(reader));
  EXPECT_EQ(StateOf(busy.shape), StateOf(small.shape));
}

TEST(Shape2Persistence, EdgeRecords) {
  struct Case {
    const char* name;
    std::string bytes;
    KShape2Flags flags;
    size_t layers;
  };
  // A layer count of zero still leaves the profile with one empty layer, so Layers[0] exists after
  // loading.
  std::string empty = Bytes({1, 0});
  PutInt(empty, 0);
  std::string two = Bytes({1, 2});  // 2 is not true
  PutInt(two, 1);
  PutInt(two, 0);
  const std::vector<Case> cases = {
      {"no layer leaves the empty one", empty, {true, false}, 1},
      {"a byte of 2 reads as false", two, {true, false}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Profile chunked;
    std::istringstream in(c.bytes);
    KRecordReader reader(in, static_cast<int>(c.bytes.size()), "KGeometryResourceExtrudeCreator");
    ASSERT_TRUE(chunked.shape.LoadData(reader));
    EXPECT_EQ(chunked.shape.Flags, c.flags);
    EXPECT_EQ(chunked.shape.Layers.size(), c.layers);
    Profile old;
    // Load starts from two layers and a point here, so ending with one empty layer also shows that
    // the former content is dropped.
    AddPoints(old.shape, {{1, 1}});
    old.shape.AddLayer();
    std::istringstream v0(c.bytes);
    ASSERT_TRUE(old.shape.Load(v0));
    EXPECT_EQ(old.shape.Flags, c.flags);
    ASSERT_EQ(old.shape.Layers.size(), c.layers);
    EXPECT_EQ(old.shape.GetPointCount(), 0);
  }
}

// Counts that the record cannot hold fail at once, with the count's
// message, in both readers; so does every cut of a sound record.
TEST(Shape2Persistence, HostileCountsFailCleanly) {
  struct Case {
    const char* name;
    std::int32_t layers;
    std::int32_t points;  // of the first layer
    int pointBytes;       // bytes of points that follow
    const char* message;
    const char* oldMessage;
  };
  // A point takes 8 bytes. 0x10000000 of them make 2^31, one more than a signed 32-bit int holds,
  // so a size computed in that type would overflow. In the last case three points need 24 bytes
  // where 16 follow.
  const std::vector<Case> cases = {
      {"negative layer count", -1, 0, 0, "KShape2 Error during loading file (3)",
       "KShape2::Load Error during loading file (3)"},
      {"layer count past the record", 0x7FFFFFFF, 0, 0, "KShape2 Error during loading file (3)",
       "KShape2::Load Error during loading file (3)"},
      {"negative point count", 1, -2, 16, "KShape2Layer Error during loading file (1)",
       "KShape2Layer::Load Error during loading file (1)"},
      {"point count past the record", 1, 0x10000000, 16,
       "KShape2Layer Error during loading file (1)",
       "KShape2Layer::Load Error during loading file (1)"},
      {"one point more than stored", 1, 3, 16, "KShape2Layer Error during loading file (1)",
       "KShape2Layer::Load Error during loading file (1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = Bytes({1, 0});
    PutInt(bytes, c.layers);
    PutInt(bytes, c.points);
    bytes += std::string(static_cast<size_t>(c.pointBytes), '\x05');
    {
      // Separate scopes give each reader its own capture. The comparison with a one-element list
      // also demands that a point count error, logged by the layer, is not logged a second time by
      // the profile.
      LogCapture log;
      Profile profile;
      std::istringstream in(bytes);
      KRecordReader reader(in, static_cast<int>(bytes.size()), "KGeometryResourceExtrudeCreator");
      EXPECT_FALSE(profile.shape.LoadData(reader));
      EXPECT_EQ(log.Lines(), std::vector<std::string>{c.message});
    }
    {
      LogCapture log;
      Profile profile;
      std::istringstream in(bytes);
      EXPECT_FALSE(profile.shape.Load(in));
      EXPECT_EQ(log.Lines(), std::vector<std::string>{c.oldMessage});
    }
  }
}

TEST(Shape2Persistence, EveryCutOfARecordFails) {
  Profile profile;
  AddPoints(profile.shape, {{1, 2}, {3, 4}});
  profile.shape.AddLayer();
  AddPoints(profile.shape, {{5, 6}});
  const std::string bytes =
      RecordBytes([&](std::ostream& out, int& size) { return profile.shape.SaveData(out, size); });
  // The record has 2 + 4 + 4 + 16 + 4 + 8 = 38 bytes. The cuts run from 0 to 37, since 38 is the
  // whole record and would load.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    LogCapture log;
    // A body that claims its whole size while the stream ends early, and a
    // body that ends early inside a longer stream.
    Profile shortStream;
    std::istringstream in(bytes.substr(0, cut));
    KRecordReader streamReader(in, static_cast<int>(bytes.size()),
                               "KGeometryResourceExtrudeCreator");
    EXPECT_FALSE(shortStream.shape.LoadData(streamReader));
    Profile shortBody;
    // The tail keeps the stream going past the cut, so the read has to be stopped by the reader's
    // own limit, which Consumed must not exceed.
    std::istringstream whole(bytes + "tail");
    KRecordReader bodyReader(whole, static_cast<int>(cut), "KGeometryResourceExtrudeCreator");
    EXPECT_FALSE(shortBody.shape.LoadData(bodyReader));
    EXPECT_LE(bodyReader.Consumed(), static_cast<int>(cut));
    Profile old;
    std::istringstream v0(bytes.substr(0, cut));
    EXPECT_FALSE(old.shape.Load(v0));
    EXPECT_EQ(log.Lines().size(), 3u);
  }
}

TEST(Shape2Persistence, CloneCopiesLayersWithTheirSelection) {
  Profile source;
  AddPoints(source.shape, {{0, 0}, {10, 20}});
  source.shape.AddLayer();
  AddPoints(source.shape, {{-5, 5}, {6, 7}, {8, 9}});
  source.shape.Layers[1]->Points[1].Selected = true;
  source.shape.Layers[0]->Points[0].Selected = true;
  // The points were marked directly and not through the selection calls, so the box is brought up
  // to date here before Clone copies it.
  source.shape.UpdateSelectionBox();
  source.shape.Flags = {false, true};

  KHistory history;
  KShape2 copy(&history, nullptr);
  copy.AddLayer();
  AddPoints(copy, {{99, 99}});
  const size_t steps = history.GetUndoCount();
  copy.Clone(&source.shape);
  EXPECT_EQ(StateOf(copy), StateOf(source.shape));
  ASSERT_EQ(copy.Layers.size(), 2u);
  // The layers are duplicated, not shared: the pointers differ, and Owner leads to the copy rather
  // than the source.
  EXPECT_NE(copy.Layers[0], source.shape.Layers[0]);
  EXPECT_EQ(copy.Layers[1]->Owner, &copy);
  EXPECT_EQ(copy.Layers[1]->Points, source.shape.Layers[1]->Points);
  EXPECT_TRUE(copy.BoxValid);
  EXPECT_EQ(copy.Corners[2], source.shape.Corners[2]);
  EXPECT_EQ(copy.History, &history);
  EXPECT_EQ(history.GetUndoCount(), steps);

  // Clear goes back to one empty layer, not to none, and resets the closed flag that came with the
  // clone.
  copy.Clear();
  ASSERT_EQ(copy.Layers.size(), 1u);
  EXPECT_EQ(copy.GetPointCount(), 0);
  EXPECT_EQ(copy.Flags, (KShape2Flags{false, false}));
}

}  // namespace
