// The timeline's pixels, with the pictures as placeholders (a suite of its
// own: placeholder mode is set before the first timeline loads its marks).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <memory>

#include "support/glharness.h"
#include "ui/controls/kframemodeler.h"
#include "ui/controls/kpictures.h"
#include "ui/controls/timelinewindow.h"

namespace {

constexpr int H = KFrameModeler::RowHeight;

// A placeholder's colour follows from its picture number, so one pixel tells which mark was
// painted.
class KFrameModelerPaint : public testing::Test {
 protected:
  void SetUp() override { KPictures::SetPlaceholders(true); }
};

// The left edge of the cell of a frame with the first visible frame 1, and
// the top of a row's band.
int CellX(int frame) { return W + (frame - 1) * 13 + 1; }
// The added pixel steps over the line at the top of the row: RowY(10) is 231, while the row line
// is probed at 10 * 23 = 230. CellX skips the line at a cell's left edge in the same way.
int RowY(int row) { return row * H + 1; }

// The parts share one window, so the band and the hint are painted over the scene set up for the
// probes.
TEST_F(KFrameModelerPaint, GridRulerKeysAndBars) {
  OMBRISK_NEED_DISPLAY();
  TimelineWindow t;
  KGeometryInstance* keyed = t.Box("Keyed");      // rows 1 to 4
  KGeometryInstance* bare = t.Box("Bare");        // rows 5 to 8
  KCamera* camera = t.Camera(KCamera::TypeFree);  // rows 9 to 11
  t.Done();
  (void)bare;
  (void)camera;
  TimelineScene::Key(keyed->PositionSpline.get(), 5, KPoint(1, 1, 1));
  // The same value at 5 and 8 gives a holding line between the two keys. The rotation differs
  // between 5 and 9 and gives a moving bar.
  TimelineScene::Key(keyed->PositionSpline.get(), 8, KPoint(1, 1, 1));
  TimelineScene::Key(keyed->RotationSpline.get(), 5, KPoint());
  TimelineScene::Key(keyed->RotationSpline.get(), 9, KPoint(90, 0, 45), true);
  ASSERT_TRUE(t.scene->SelectObject(keyed->Id, nullptr));
  t.ExpandAll();
  // The ruler has no ticks past Max, while the grid still has its lines at frame 40.
  t.timeline->SetMax(30);
  t.timeline->SetPos(3);
  // copy() is a deep copy, so p keeps this paint whatever is drawn later.
  const QImage p = t.timeline->PaintPicture(1).copy();

  const std::uint32_t unselected = KPictures::PlaceholderColor(21024);
  const std::uint32_t selected = KPictures::PlaceholderColor(21025);
  const std::uint32_t group = KPictures::PlaceholderColor(21109);
  struct Probe {
    const char* what;
    int x, y;
    std::uint32_t color;
  };
  // On the keyed box's object row the span runs from its first key at 5 to its last at 9, so frame
  // 6 is grey and frame 10 shows only the selection's band. Without keys a box is grey all along,
  // but a camera stays empty.
  const Probe probes[] = {
      {"ruler background", CellX(2) + 5, 4, 0x454545},
      {"long tick of frame 1", W, 10, 0x8E8E8E},
      {"long tick of frame 10", W + 9 * 13, 10, 0x8E8E8E},
      {"short tick of frame 5", W + 4 * 13, 20, 0x414141},
      {"no tick above the short one", W + 4 * 13, 12, 0x454545},
      {"no tick of frame 6", W + 5 * 13, 20, 0x454545},
      {"current frame on the ruler", CellX(3) + 5, 8, 0xFFFFFF},
      {"long tick of frame 30, Max", W + 29 * 13, 10, 0x8E8E8E},
      {"nothing past Max", W + 39 * 13, 10, 0x454545},
      {"grid", CellX(20) + 5, RowY(10) + 5, 0x2D2D2D},
      {"current frame column", CellX(3) + 5, RowY(10) + 5, 0x505050},
      {"bright line of frame 10", W + 9 * 13, RowY(10) + 5, 0x8E8E8E},
      {"bright line of frame 40", W + 39 * 13, RowY(10) + 5, 0x8E8E8E},
      {"dark line of frame 11", W + 10 * 13, RowY(10) + 5, 0x414141},
      {"row line", CellX(20) + 5, 10 * H, 0x414141},
      {"selected object's band", CellX(20) + 5, RowY(4) + 5, 0x202020},
      {"key", CellX(5) + 5, RowY(2) + 5, unselected},
      {"selected key", CellX(9) + 5, RowY(3) + 5, selected},
      {"key group", CellX(8) + 5, RowY(1) + 5, group},
      {"holding line, top", CellX(6) + 5, RowY(2) + 9, 0x000000},
      {"holding line, middle", CellX(6) + 5, RowY(2) + 10, 0x4C4C4C},
      {"holding line, bottom", CellX(6) + 5, RowY(2) + 11, 0x000000},
      {"moving bar, top", CellX(7) + 5, RowY(3) + 8, 0x201D1D},
      {"moving bar", CellX(7) + 5, RowY(3) + 10, 0x767676},
      {"moving bar, bottom", CellX(7) + 5, RowY(3) + 12, 0x201D1D},
      {"instance span between keys", CellX(6) + 5, RowY(1) + 5, 0x696969},
      {"no span after the last key", CellX(10) + 5, RowY(1) + 5, 0x202020},
      {"a bare instance is grey all along", CellX(40) + 5, RowY(5) + 5, 0x696969},
      {"a bare camera is empty", CellX(20) + 5, RowY(9) + 5, 0x2D2D2D},
  };
  for (const Probe& probe : probes)
    EXPECT_EQ(PixelAt(p, probe.x, probe.y), probe.color) << probe.what;

  // The rubber band darkens what it covers and has a dashed black edge.
  t.Press(QPoint(CellX(20), RowY(10)), Qt::RightButton);
  t.Move(QPoint(CellX(30), RowY(11) + 10));
  const QImage band = t.timeline->PaintPicture(1).copy();
  // The mask keeps the top three bits of each channel: 0x2D & 0xE0 is 0x20, so the expected colour
  // is 0x202020.
  EXPECT_EQ(PixelAt(band, CellX(25) + 5, RowY(10) + 15), 0x2D2D2Du & 0xE0E0E0u);
  EXPECT_EQ(PixelAt(band, CellX(20) + 2, RowY(10)), 0x000000u);
  t.Release(QPoint(CellX(30), RowY(11) + 10), Qt::RightButton);

  // The hint beside the pointer, and to its left at the right edge.
  t.Move(QPoint(CellX(9) + 5, RowY(3) + 5));
  t.timeline->HintTimerTick();
  ASSERT_TRUE(t.timeline->HintShown());
  QImage hint = t.timeline->PaintPicture(1).copy();
  const int mx = CellX(9) + 5;
  const int my = RowY(3) + 5;
  // The hint's edge lies 20 pixels right of the pointer and 20 above it; two pixels further in it
  // is black.
  EXPECT_EQ(PixelAt(hint, mx + 20, my - 20), 0x5F5F5Fu);
  EXPECT_EQ(PixelAt(hint, mx + 22, my - 18), 0x000000u);
  // Only the text colour is looked for, anywhere in this area, because the exact glyph pixels
  // depend on the font.
  EXPECT_NE(TopRowOf(hint.copy(mx + 30, my - 10, 100, 14), 0xB0B0B0), -1);

  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(t.timeline->grab().toImage().save(folder + "/ui_framemodeler.png", "PNG"));

  // Frame 49 is the last but one of 50 columns, which leaves no room for the hint on the right.
  TimelineScene::Key(keyed->RotationSpline.get(), 49, KPoint(1, 0, 0));
  t.timeline->Refresh(NotifyRedraw);
  const int edge = CellX(49) + 5;
  // Both coordinates differ from the last move, since a move along one axis would not restart the
  // hint.
  t.Move(QPoint(edge, RowY(3) + 7));
  t.timeline->HintTimerTick();
  ASSERT_TRUE(t.timeline->HintShown());
  hint = t.timeline->PaintPicture(1).copy();
  // Now the edge lies 21 pixels left of the pointer, with the height above it unchanged.
  EXPECT_EQ(PixelAt(hint, edge - 21, RowY(3) + 7 - 20), 0x5F5F5Fu);
  EXPECT_EQ(PixelAt(hint, edge - 23, RowY(3) + 7 - 18), 0x000000u);
}

}  // namespace
