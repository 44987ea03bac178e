#include "ui/controls/kimagetreeview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "scene/kscene.h"
#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kimagelist.h"
#include "ui/controls/kpictures.h"
#include "ui/controls/kscrollbar.h"

namespace {

constexpr int RowH = 23;
constexpr int PicW = 27;
constexpr std::uint32_t Key = 0xFF00FF;         // the pictures' corner colour
constexpr std::uint32_t Eye = 0x0000FF;         // picture 0
constexpr std::uint32_t HotEye = 0x00FF00;      // picture 1
constexpr std::uint32_t CaptionInk = 0x10E0E0;  // captions

// A picture with a one-pixel frame of the key colour around a solid face.
KBitmap FramedPicture(std::uint32_t face) {
  QImage image(PicW, RowH, QImage::Format_RGB32);
  image.fill(KCanvas::ToRgb(Key));
  for (int y = 1; y < RowH - 1; ++y) {
    for (int x = 1; x < PicW - 1; ++x) {
      image.setPixel(x, y, KCanvas::ToRgb(face));
    }
  }
  return KBitmap(image);
}

// A tree in a shown window, with rows 23 high and pictures 27 wide, and a
// log of its events.
struct Tree {
  std::unique_ptr<QWidget> window = ShowControlWindow(400, 400);
  KImageList images{PicW, RowH};
  KImageTreeView* tree = new KImageTreeView(window.get());
  std::vector<std::string> log;

  explicit Tree(int width = 200, int height = 100) {
    images.Add(FramedPicture(Eye));
    images.Add(FramedPicture(HotEye));
    tree->SetBounds(10, 10, width, height);
    tree->SetImages(&images);
    tree->SetFontColor(CaptionInk);
    tree->show();
    tree->OnChange = [this](KControl*) { log.push_back("change"); };
    tree->OnClick = [this](KControl*) { log.push_back("click"); };
    tree->OnDblClick = [this](KControl*) { log.push_back("dblclick"); };
    tree->OnSelectionChange = [this](KControl*, int id) { Log("select", id); };
    tree->OnAddMultiSelect = [this](KControl*, int id) { Log("add", id); };
    tree->OnRemoveMultiSelect = [this](KControl*, int id) { Log("remove", id); };
    tree->OnImageClick = [this](KControl*, int id) { Log("image", id); };
    tree->OnScrollBarChange = [this](KControl*) { log.push_back("scroll"); };
    QApplication::processEvents();
  }
  void Log(const char* what, int id) {
    log.push_back(std::string(what) + " " + std::to_string(id));
  }
  void Click(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mousePress(tree, Qt::LeftButton, modifiers, p);
    QTest::mouseRelease(tree, Qt::LeftButton, modifiers, p);
    QApplication::processEvents();
  }
  void DoubleClick(QPoint p) {
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       p + QPoint(tree->Left(), tree->Top()));
    QApplication::processEvents();
  }
  void Wheel(int delta) {
    QWheelEvent event(QPointF(5, 5), tree->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tree, &event);
  }
  KImageTreeViewItem* Find(int id) const {
    for (KImageTreeViewItem* item = tree->FirstRootItem(); item != nullptr;
         item = KImageTreeView::NextItem(item)) {
      if (item->ID() == id) {
        return item;
      }
    }
    return nullptr;
  }
  std::vector<int> Selected() const {
    std::vector<int> ids;
    for (KImageTreeViewItem* item = tree->FirstRootItem(); item != nullptr;
         item = KImageTreeView::NextItem(item)) {
      if (item->Selected()) {
        ids.push_back(item->ID());
      }
    }
    return ids;
  }
  std::vector<int> Shown() const {
    std::vector<int> ids;
    for (KImageTreeViewItem* item = tree->FirstVisibleItem(); item != nullptr;
         item = KImageTreeView::NextVisibleItem(item)) {
      ids.push_back(item->ID());
    }
    return ids;
  }
};

// Roots 1 and 2 (multi-selectable), group 3 (collapsed, members 31 and 32,
// 32 not multi-selectable) and 4 (not multi-selectable): four rows of 23,
// no scroll bar in a tree 100 high or more.
void FillObjects(Tree& t, const std::vector<int>& selected) {
  auto on = [&](int id) {
    return std::find(selected.begin(), selected.end(), id) != selected.end();
  };
  t.tree->BeginUpdate();
  t.tree->Clear();
  t.tree->AddItem(0, 1, "one", on(1), 1, true);
  t.tree->AddItem(0, 1, "two", on(2), 2, true);
  t.tree->SetAutoExpand(false);
  KImageTreeViewItem* group = t.tree->AddItem(0, 1, "group", on(3), 3, true);
  t.tree->SetAutoExpand(true);
  t.tree->AddChildItem(group, 0, 1, "member", on(31), 31, true);
  t.tree->AddChildItem(group, 0, 1, "light", on(32), 32, false);
  t.tree->AddItem(0, 1, "lamp", on(4), 4, false);
  t.tree->EndUpdate();
}

QPoint Caption(int row) { return QPoint(60, row * RowH + 10); }
QPoint Glyph(int row) { return QPoint(8, row * RowH + 10); }
QPoint PictureOfRow(int row) { return QPoint(190, row * RowH + 10); }

TEST(KImageTreeView, ReleaseRules) {
  OMBRISK_NEED_DISPLAY();
  struct Case {
    const char* name;
    bool multi;
    bool rootsOnly;
    std::vector<int> before;
    QPoint at;
    Qt::KeyboardModifiers modifiers;
    std::vector<int> after;
    std::vector<std::string> events;
    bool groupExpanded;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Qt::KeyboardModifiers alt = Qt::AltModifier;
  const std::vector<std::string> plain = {"change", "click"};
  const std::vector<Case> cases = {
      {"click", true, false, {1}, Caption(1), none, {2}, {"select 2", "change", "click"}, false},
      // Ctrl is no selection key: a Ctrl click selects like a plain one.
      {"ctrl", true, false, {1}, Caption(1), ctrl, {2}, {"select 2", "change", "click"}, false},
      {"shift", true, false, {1}, Caption(1), shift, {1, 2}, {"add 2", "change", "click"}, false},
      {"ctrl+shift",
       true,
       false,
       {1},
       Caption(1),
       ctrl | shift,
       {1, 2},
       {"add 2", "change", "click"},
       false},
      {"shift, nothing selected",
       true,
       false,
       {},
       Caption(1),
       shift,
       {2},
       {"add 2", "change", "click"},
       false},
      {"shift on a single-only row", true, false, {1}, Caption(3), shift, {1}, plain, false},
      {"shift while a single-only row is selected",
       true,
       false,
       {4},
       Caption(1),
       shift,
       {4},
       plain,
       false},
      {"alt", true, false, {1, 2}, Caption(0), alt, {2}, {"remove 1", "change", "click"}, false},
      {"alt on the last selected row", true, false, {1}, Caption(0), alt, {1}, plain, false},
      {"alt on a row not selected",
       true,
       false,
       {1, 2},
       Caption(3),
       alt,
       {1, 2},
       {"remove 4", "change", "click"},
       false},
      {"shift without multi-select",
       false,
       false,
       {1},
       Caption(1),
       shift,
       {2},
       {"select 2", "change", "click"},
       false},
      {"caption of a collapsed group",
       true,
       false,
       {1},
       Caption(2),
       none,
       {3},
       {"select 3", "change", "click"},
       false},
      {"glyph of a collapsed group", true, false, {1}, Glyph(2), none, {1}, plain, true},
      {"glyph with shift", true, false, {1}, Glyph(2), shift, {1}, plain, true},
      {"picture", true, false, {1}, PictureOfRow(1), none, {1}, {"image 2"}, false},
      {"picture of a group", true, false, {1}, PictureOfRow(2), shift, {1}, {"image 3"}, false},
      {"past the rows", true, false, {1}, Caption(4), none, {1}, {}, false},
      {"roots only: a row without children", true, true, {1}, Caption(1), none, {1}, {}, false},
      {"roots only: its picture", true, true, {1}, PictureOfRow(1), none, {1}, {}, false},
      {"roots only: a group",
       true,
       true,
       {1},
       Caption(2),
       none,
       {3},
       {"select 3", "change", "click"},
       false},
  };
  Tree t(200, 120);
  for (const Case& c : cases) {
    FillObjects(t, c.before);
    t.tree->SetEnableMultiSelect(c.multi);
    t.tree->SetSelectOnlyRootItems(c.rootsOnly);
    t.log.clear();
    t.Click(c.at, c.modifiers);
    EXPECT_EQ(t.Selected(), c.after) << c.name;
    EXPECT_EQ(t.log, c.events) << c.name;
    EXPECT_EQ(t.Find(3)->Expanded(), c.groupExpanded) << c.name;
    for (KImageTreeViewItem* item = t.tree->FirstRootItem(); item != nullptr;
         item = KImageTreeView::NextItem(item)) {
      EXPECT_FALSE(item->Pressed()) << c.name;
    }
  }
}

TEST(KImageTreeView, PressAndReleaseOnDifferentRowsOrDisabledDoNothing) {
  OMBRISK_NEED_DISPLAY();
  Tree t;
  FillObjects(t, {1});
  QTest::mousePress(t.tree, Qt::LeftButton, Qt::NoModifier, Caption(1));
  EXPECT_TRUE(t.Find(2)->Pressed());
  QTest::mouseRelease(t.tree, Qt::LeftButton, Qt::NoModifier, Caption(0));
  EXPECT_FALSE(t.Find(2)->Pressed());
  EXPECT_EQ(t.Selected(), std::vector<int>{1});
  EXPECT_TRUE(t.log.empty());
  // The right button presses nothing.
  QTest::mouseClick(t.tree, Qt::RightButton, Qt::NoModifier, Caption(1));
  EXPECT_TRUE(t.log.empty());
  t.tree->SetEnabled(false);
  t.Click(Caption(1));
  EXPECT_EQ(t.Selected(), std::vector<int>{1});
  EXPECT_TRUE(t.log.empty());
  t.tree->SetEnabled(true);
  EXPECT_TRUE(t.tree->ScrollBar()->Enabled());
  // Inside an update the mouse rests.
  t.tree->BeginUpdate();
  t.Click(Caption(1));
  EXPECT_TRUE(t.log.empty());
  t.tree->EndUpdate();
  t.Click(Caption(1));
  EXPECT_EQ(t.Selected(), std::vector<int>{2});
}

TEST(KImageTreeView, DoubleClicks) {
  OMBRISK_NEED_DISPLAY();
  Tree t(200, 160);
  FillObjects(t, {1});
  // On the glyph: toggled once, no double-click event.
  t.DoubleClick(Glyph(2));
  EXPECT_TRUE(t.Find(3)->Expanded());
  EXPECT_EQ(t.log, (std::vector<std::string>{"change", "click"}));
  // On a caption: the first click selects, then the double click.
  t.log.clear();
  t.DoubleClick(Caption(1));
  EXPECT_EQ(t.Selected(), std::vector<int>{2});
  EXPECT_EQ(t.log, (std::vector<std::string>{"select 2", "change", "click", "dblclick"}));
  // On a picture: one picture click.
  t.log.clear();
  t.DoubleClick(PictureOfRow(0));
  EXPECT_EQ(t.log, (std::vector<std::string>{"image 1"}));
  // The press after a double click was swallowed, the next one counts.
  t.log.clear();
  t.Click(Caption(0));
  EXPECT_EQ(t.Selected(), std::vector<int>{1});
}

// The object list rebuilds the whole tree from inside the release: every
// event of the release frees the rows it was raised for. Run under the
// address sanitizer, a touch of a freed row fails the test.
TEST(KImageTreeView, HandlersMayRebuildTheTreeDuringTheRelease) {
  OMBRISK_NEED_DISPLAY();
  Tree t(200, 60);
  t.tree->SetEnableMultiSelect(true);
  std::vector<int> selected = {1};
  int rebuilds = 0;
  auto rebuild = [&]() {
    ++rebuilds;
    std::vector<int> expanded;
    t.tree->GetExpandedIDs(expanded);
    t.tree->BeginUpdate();
    t.tree->Clear();
    for (int id : {1, 2, 3}) {
      t.tree->SetAutoExpand(std::find(expanded.begin(), expanded.end(), id) != expanded.end());
      const bool on = std::find(selected.begin(), selected.end(), id) != selected.end();
      KImageTreeViewItem* row = t.tree->AddItem(0, 1, "row", on, id, true);
      if (id == 3) {
        t.tree->AddChildItem(row, 0, 1, "member", false, 31, true);
        t.tree->AddChildItem(row, 0, 1, "member", false, 32, true);
      }
    }
    t.tree->SetAutoExpand(true);
    t.tree->EndUpdate();
  };
  rebuild();
  t.tree->OnSelectionChange = [&](KControl*, int id) {
    selected = {id};
    rebuild();
  };
  t.tree->OnAddMultiSelect = [&](KControl*, int id) {
    selected.push_back(id);
    rebuild();
  };
  t.tree->OnRemoveMultiSelect = [&](KControl*, int id) {
    selected.erase(std::remove(selected.begin(), selected.end(), id), selected.end());
    rebuild();
  };
  t.tree->OnImageClick = [&](KControl*, int) { rebuild(); };
  t.tree->OnChange = [&](KControl*) { rebuild(); };
  t.tree->OnClick = [&](KControl*) { rebuild(); };

  // Rows 1, 2 and group 3 (collapsed at first: it was not expanded before)
  // fill 69 of 60 pixels: one row below.
  ASSERT_EQ(t.tree->ScrollBar()->Max(), 1);
  MoveMouse(t.tree, Caption(1));
  t.Click(Caption(1));
  EXPECT_EQ(selected, std::vector<int>{2});
  EXPECT_EQ(t.Selected(), std::vector<int>{2});
  t.Click(Caption(0), Qt::ShiftModifier);
  EXPECT_EQ(t.Selected(), (std::vector<int>{1, 2}));
  t.Click(Caption(1), Qt::AltModifier);
  EXPECT_EQ(t.Selected(), std::vector<int>{1});
  t.Click(PictureOfRow(0));
  // The glyph toggle: the rebuild keeps the new expanded state by id.
  const int before = rebuilds;
  t.Click(Glyph(2));
  EXPECT_EQ(rebuilds, before + 2);
  ASSERT_NE(t.Find(3), nullptr);
  EXPECT_TRUE(t.Find(3)->Expanded());
  EXPECT_EQ(t.tree->ScrollBar()->Max(), 3);
  for (KImageTreeViewItem* item = t.tree->FirstRootItem(); item != nullptr;
       item = KImageTreeView::NextItem(item)) {
    EXPECT_FALSE(item->Pressed());
  }
  // Moves and leaves after the rebuilds reach only live rows.
  MoveMouse(t.tree, PictureOfRow(1));
  Leave(t.tree);
  t.tree->PaintPicture(1);
}

TEST(KImageTreeView, ScrollRangeAddingAndTheWheel) {
  OMBRISK_NEED_DISPLAY();
  Tree t(200, 100);
  // Four rows of 23 fit in 100; a fifth ends at 115.
  for (int id = 1; id <= 4; ++id) {
    t.tree->AddItem(0, 1, "row", false, id, true);
  }
  EXPECT_TRUE(t.tree->ScrollBar()->isHidden());
  EXPECT_EQ(t.tree->ScrollBar()->Pos(), 0);
  t.log.clear();
  t.tree->AddItem(0, 1, "row", false, 5, true);
  EXPECT_FALSE(t.tree->ScrollBar()->isHidden());
  EXPECT_EQ(t.tree->ScrollBar()->Max(), 1);
  EXPECT_EQ(t.tree->ScrollBar()->Pos(), 1);  // scrolled to the end, without an event
  EXPECT_TRUE(t.log.empty());
  EXPECT_EQ(t.tree->FirstVisibleItem()->ID(), 2);
  for (int id = 6; id <= 9; ++id) {
    t.tree->AddItem(0, 1, "row", false, id, true);
  }
  EXPECT_EQ(t.tree->ScrollBar()->Max(), 5);
  EXPECT_EQ(t.tree->ScrollBar()->Pos(), 5);
  // The wheel goes through the bar, a row a notch; the rows follow.
  t.Wheel(240);
  EXPECT_EQ(t.tree->ScrollBar()->Pos(), 3);
  EXPECT_EQ(t.log, (std::vector<std::string>{"scroll"}));
  EXPECT_EQ(t.tree->ItemAt(5)->ID(), 4);
  EXPECT_EQ(t.Shown().front(), 4);
  t.Wheel(-120);
  EXPECT_EQ(t.tree->ScrollBar()->Pos(), 4);
  t.tree->SetEnabled(false);
  t.Wheel(120);
  EXPECT_EQ(t.tree->ScrollBar()->Pos(), 4);
  t.tree->SetEnabled(true);
  // A refill inside an update keeps the position, clamped to the new range.
  t.tree->BeginUpdate();
  t.tree->Clear();
  for (int id = 1; id <= 6; ++id) {
    t.tree->AddItem(0, 1, "row", false, id, true);
  }
  EXPECT_EQ(t.tree->ScrollBar()->Pos(), 4);
  t.tree->EndUpdate();
  EXPECT_EQ(t.tree->ScrollBar()->Max(), 2);
  EXPECT_EQ(t.tree->ScrollBar()->Pos(), 2);
  // Growing the control shows every row; Clear outside an update resets.
  t.tree->SetHeight(200);
  EXPECT_TRUE(t.tree->ScrollBar()->isHidden());
  EXPECT_EQ(t.tree->ScrollBar()->Pos(), 0);
  t.tree->SetHeight(50);
  EXPECT_EQ(t.tree->ScrollBar()->Max(), 4);
  t.tree->Clear();
  EXPECT_TRUE(t.tree->ScrollBar()->isHidden());
  EXPECT_EQ(t.tree->FirstVisibleItem(), nullptr);
  // The wheel on a tree without a bar is taken and changes nothing.
  t.Wheel(-120);
  EXPECT_EQ(t.tree->ScrollBar()->Pos(), 0);
}

TEST(KImageTreeView, WalksLevelsAndExpandedIdsAcrossARebuild) {
  OMBRISK_NEED_DISPLAY();
  Tree t(200, 400);
  // 1; 2 { 21; 22 { 221 } }; 3 { 31 }, with 22 collapsed.
  auto fill = [&](const std::vector<int>* expanded) {
    auto state = [&](int id) {
      return expanded == nullptr ||
             std::find(expanded->begin(), expanded->end(), id) != expanded->end();
    };
    t.tree->BeginUpdate();
    t.tree->Clear();
    t.tree->AddItem(0, 1, "1", false, 1, true);
    t.tree->SetAutoExpand(state(2));
    KImageTreeViewItem* two = t.tree->AddItem(0, 1, "2", false, 2, true);
    t.tree->AddChildItem(two, 0, 1, "21", false, 21, true);
    t.tree->SetAutoExpand(expanded == nullptr ? false : state(22));
    KImageTreeViewItem* deep = t.tree->AddChildItem(two, 0, 1, "22", false, 22, true);
    t.tree->AddChildItem(deep, 0, 1, "221", false, 221, true);
    t.tree->SetAutoExpand(state(3));
    KImageTreeViewItem* three = t.tree->AddItem(0, 1, "3", false, 3, true);
    t.tree->AddChildItem(three, 0, 1, "31", false, 31, true);
    t.tree->SetAutoExpand(true);
    EXPECT_EQ(t.tree->AddChildItem(nullptr, 0, 1, "x", false, 9, true), nullptr);
    t.tree->EndUpdate();
  };
  fill(nullptr);
  EXPECT_EQ(t.Shown(), (std::vector<int>{1, 2, 21, 22, 3, 31}));
  std::vector<int> all;
  for (KImageTreeViewItem* item = t.tree->FirstRootItem(); item != nullptr;
       item = KImageTreeView::NextItem(item)) {
    all.push_back(item->ID());
  }
  EXPECT_EQ(all, (std::vector<int>{1, 2, 21, 22, 221, 3, 31}));
  EXPECT_EQ(KImageTreeView::GetLevel(t.Find(221)), 2);
  EXPECT_EQ(KImageTreeView::GetLevel(t.Find(1)), 0);
  EXPECT_EQ(t.Find(2)->CountDescendants(), 3);
  EXPECT_EQ(t.Find(22)->FirstChild()->ID(), 221);
  EXPECT_EQ(KImageTreeView::NextVisibleItem(nullptr), nullptr);
  EXPECT_EQ(KImageTreeView::NextItem(nullptr), nullptr);
  std::vector<int> expanded = {99};
  t.tree->GetExpandedIDs(expanded);
  EXPECT_EQ(expanded, (std::vector<int>{2, 3}));  // 1 and 31 have no children
  // The user expands 22 and collapses 3; a rebuild by those ids keeps it.
  t.Click(QPoint(18, 3 * RowH + 10));  // the glyph of 22, a level in
  t.Click(QPoint(8, 5 * RowH + 10));   // the glyph of 3
  t.tree->GetExpandedIDs(expanded);
  EXPECT_EQ(expanded, (std::vector<int>{2, 22}));
  fill(&expanded);
  EXPECT_EQ(t.Shown(), (std::vector<int>{1, 2, 21, 22, 221, 3}));
}

TEST(KImageTreeView, SelectIdExpandsTheBranchAndScrollsToIt) {
  OMBRISK_NEED_DISPLAY();
  Tree t(200, 100);
  // Ten roots, group 20 (collapsed) holding group 21 (collapsed) holding
  // 22, five more roots.
  t.tree->BeginUpdate();
  for (int id = 1; id <= 10; ++id) {
    t.tree->AddItem(0, 1, "row", false, id, true);
  }
  t.tree->SetAutoExpand(false);
  KImageTreeViewItem* outer = t.tree->AddItem(0, 1, "outer", false, 20, true);
  KImageTreeViewItem* inner = t.tree->AddChildItem(outer, 0, 1, "inner", false, 21, true);
  t.tree->AddChildItem(inner, 0, 1, "deep", false, 22, true);
  t.tree->SetAutoExpand(true);
  for (int id = 30; id <= 34; ++id) {
    t.tree->AddItem(0, 1, "row", false, id, true);
  }
  t.tree->EndUpdate();
  EXPECT_EQ(t.tree->ScrollBar()->Max(), 12);  // 16 rows, 4 fit
  EXPECT_EQ(t.tree->ScrollBar()->Pos(), 0);
  t.log.clear();
  t.tree->SelectID(22);
  EXPECT_TRUE(t.Find(20)->Expanded());
  EXPECT_TRUE(t.Find(21)->Expanded());
  EXPECT_EQ(t.Selected(), std::vector<int>{22});
  EXPECT_EQ(t.tree->ScrollBar()->Max(), 14);
  EXPECT_EQ(t.tree->ScrollBar()->Pos(), 12);  // its row is the top row
  EXPECT_EQ(t.tree->FirstVisibleItem()->ID(), 22);
  EXPECT_TRUE(t.log.empty());
  // Already fully shown: no scrolling.
  t.tree->ScrollBar()->SetPos(7);
  t.tree->SelectID(20);
  EXPECT_EQ(t.tree->ScrollBar()->Pos(), 7);
  // Shown only in part (the fourth row ends at 92, the fifth at 115).
  t.tree->ScrollBar()->SetPos(2);
  t.tree->SelectID(7);
  EXPECT_EQ(t.tree->ScrollBar()->Pos(), 6);
  // Several ids: the first shown selected row leads.
  t.tree->ScrollBar()->SetPos(0);
  t.Find(20)->SetExpanded(false);
  t.tree->SelectIDs({22, 9});
  EXPECT_TRUE(t.Find(20)->Expanded());
  EXPECT_EQ(t.Selected(), (std::vector<int>{9, 22}));
  EXPECT_EQ(t.tree->ScrollBar()->Pos(), 8);
  // An id no row has, and no ids, clear the selection without scrolling.
  t.tree->SelectID(-1);
  EXPECT_TRUE(t.Selected().empty());
  t.tree->SelectIDs({3});
  t.tree->SelectIDs({});
  EXPECT_TRUE(t.Selected().empty());
  EXPECT_EQ(t.tree->ScrollBar()->Pos(), 2);
}

TEST(KImageTreeView, SceneIdsStayClearOfTheTreesOwnIds) {
  // Every kind of scene id counts inside its range; the last range ends
  // below the timeline's track rows and inside int, so no id is -1.
  const unsigned end = KSceneObjects::IdRangeEnd(KScene::FirstMaterialId);
  EXPECT_LE(end, 0x0FFFFFFCu);
  EXPECT_LE(end, static_cast<unsigned>(INT_MAX));
  for (unsigned first : {KScene::FirstInstanceId, KScene::FirstResourceId, KScene::FirstLightId,
                         KScene::FirstCameraId, KScene::FirstTextureId, KScene::FirstGroupId}) {
    EXPECT_LE(KSceneObjects::IdRangeEnd(first), KScene::FirstMaterialId);
  }
}

// Pixel tests on the placeholder pictures (each picture one colour that
// tells its id); the view loads its parts per instance.
class KImageTreeViewPixels : public ::testing::Test {
 protected:
  void SetUp() override { KPictures::SetPlaceholders(true); }
  void TearDown() override { KPictures::SetPlaceholders(false); }
  static std::uint32_t Id(int id) { return KPictures::PlaceholderColor(id); }
};

TEST_F(KImageTreeViewPixels, PartsPicturesHoverAndSelection) {
  OMBRISK_NEED_DISPLAY();
  Tree t(200, 120);
  t.tree->AddItem(0, 1, "root", true, 1, true);
  KImageTreeViewItem* group = t.tree->AddItem(0, 1, "group", false, 2, true);
  KImageTreeViewItem* inner = t.tree->AddChildItem(group, -1, -1, "inner", false, 3, true);
  t.tree->AddChildItem(inner, 0, 1, "leaf", false, 4, true);
  QImage p = t.tree->PaintPicture(1);
  const int y0 = 5;             // root row
  const int y1 = RowH + 5;      // group row
  const int y2 = 2 * RowH + 5;  // inner group, level 1
  const int y3 = 3 * RowH + 5;  // leaf, level 2
  EXPECT_EQ(PixelAt(p, 2, y0), Id(21129));
  EXPECT_EQ(PixelAt(p, 2, y1), Id(21031));  // expanded glyph at x 0
  EXPECT_EQ(PixelAt(p, 150, y1), Id(21026));
  EXPECT_EQ(PixelAt(p, 5, y2), Id(21026));  // the glyph starts at x 10
  EXPECT_EQ(PixelAt(p, 12, y2), Id(21031));
  EXPECT_EQ(PixelAt(p, 12, y3), Id(21028));  // the mark at x 10
  EXPECT_EQ(PixelAt(p, 25, y3), Id(21027));
  EXPECT_EQ(PixelAt(p, 150, 4 * RowH + 5), 0x454545u);
  // The picture at the right edge, its corner colour left out.
  EXPECT_EQ(PixelAt(p, 199 - PicW + 10, y0), Eye);
  EXPECT_EQ(PixelAt(p, 200 - PicW, 0), Id(21129));
  EXPECT_EQ(PixelAt(p, 199 - PicW + 10, y2), Id(21026));  // no picture
  // The selected caption in its colour, the others in the font colour.
  EXPECT_NE(ColumnsOf(p, KImageTreeView::SelectedFontColor, 0, RowH).first, -1);
  EXPECT_EQ(ColumnsOf(p, CaptionInk, 0, RowH).first, -1);
  EXPECT_NE(ColumnsOf(p, CaptionInk, RowH, 2 * RowH).first, -1);

  // Hover: the glyph, then the picture (its hot image), then the caption.
  MoveMouse(t.tree, QPoint(8, y1));
  EXPECT_TRUE(group->HotGlyph());
  p = t.tree->PaintPicture(1);
  EXPECT_EQ(PixelAt(p, 2, y1), Id(21032));
  MoveMouse(t.tree, QPoint(190, y1));
  EXPECT_FALSE(group->HotGlyph());
  EXPECT_TRUE(group->HotPicture());
  p = t.tree->PaintPicture(1);
  EXPECT_EQ(PixelAt(p, 199 - PicW + 10, y1), HotEye);
  MoveMouse(t.tree, QPoint(60, y1));
  EXPECT_TRUE(group->Hot());
  p = t.tree->PaintPicture(1);
  EXPECT_EQ(PixelAt(p, 199 - PicW + 10, y1), Eye);
  Leave(t.tree);
  EXPECT_FALSE(group->Hot());
  // Collapsed: the "+" glyph; pressed with the pick frame.
  group->SetExpanded(false);
  t.tree->SetDrawPickFrame(true);
  t.tree->SetFontPickColor(0x3060F0);
  QTest::mousePress(t.tree, Qt::LeftButton, Qt::NoModifier, QPoint(60, y1));
  p = t.tree->PaintPicture(1);
  EXPECT_EQ(PixelAt(p, 2, y1), Id(21029));
  EXPECT_EQ(PixelAt(p, 100, RowH), 0x3060F0u);
  EXPECT_EQ(PixelAt(p, 100, 2 * RowH - 1), 0x3060F0u);
  EXPECT_EQ(PixelAt(p, 199 - PicW + 10, y1), HotEye);  // the pressed row's hot image
  QTest::mouseRelease(t.tree, Qt::LeftButton, Qt::NoModifier, QPoint(60, y1));
  // Updating or without images: only the background.
  t.tree->BeginUpdate();
  p = t.tree->PaintPicture(1);
  EXPECT_EQ(PixelAt(p, 2, y0), 0x454545u);
  t.tree->EndUpdate();
  t.tree->SetImages(nullptr);
  p = t.tree->PaintPicture(1);
  EXPECT_EQ(PixelAt(p, 2, y0), 0x454545u);
  EXPECT_EQ(t.tree->ItemAt(y0), nullptr);
}

TEST_F(KImageTreeViewPixels, LongCaptionsAreCutBeforeTheLimit) {
  OMBRISK_NEED_DISPLAY();
  struct Case {
    int width;
    bool picture;
    bool group;
    int length;  // characters of "W"
  };
  const std::vector<Case> cases = {
      {200, true, false, 40}, {200, false, false, 40}, {150, true, true, 40},
      {120, false, true, 30}, {200, true, false, 3},   {60, true, false, 2},
  };
  for (const Case& c : cases) {
    Tree t(c.width, 100);
    const QString caption(c.length, QChar('W'));
    KImageTreeViewItem* row = t.tree->AddItem(c.picture ? 0 : -1, -1, caption, false, 1, true);
    if (c.group) {
      t.tree->AddChildItem(row, -1, -1, "member", false, 2, true);
    }
    const QImage p = t.tree->PaintPicture(1);
    const auto [left, right] = ColumnsOf(p, CaptionInk, 0, RowH);
    const int start = c.group ? 5 + 17 : 5;
    const int limit = c.width - (c.picture ? PicW : 0);
    const std::string name = std::to_string(c.width) + (c.picture ? " picture" : "") +
                             (c.group ? " group" : "") + " " + std::to_string(c.length);
    ASSERT_NE(left, -1) << name;
    EXPECT_GE(left, start) << name;
    if (TextWidthIn(t.tree, caption) <= limit - start) {
      // Whole: as wide as the text drawn alone.
      QImage alone(c.width, RowH, QImage::Format_RGB32);
      alone.fill(0);
      KCanvas canvas(&alone);
      canvas.SetFont(t.tree->font());
      canvas.SetFontColor(CaptionInk);
      canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
      canvas.TextOut(start, 0, caption);
      EXPECT_EQ(right, ColumnsOf(alone, CaptionInk, 0, RowH).second) << name;
      continue;
    }
    // Cut: whole characters up to 10 pixels before the limit, then "...".
    const int w = TextWidthIn(t.tree, "W");
    const int kept = std::max(0, (limit - 10 - start) / w);
    const int dots = start + kept * w;
    QImage alone(c.width + 40, RowH, QImage::Format_RGB32);
    alone.fill(0);
    KCanvas canvas(&alone);
    canvas.SetFont(t.tree->font());
    canvas.SetFontColor(CaptionInk);
    canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
    canvas.TextOut(dots, 0, "...");
    const auto [dotsLeft, dotsRight] = ColumnsOf(alone, CaptionInk, 0, RowH);
    EXPECT_EQ(right, std::min(dotsRight, c.width - 1)) << name;
    EXPECT_LE(dots, limit - 10) << name;
    // The picture keeps its place.
    if (c.picture) {
      EXPECT_EQ(PixelAt(p, c.width - PicW + 10, 10), Eye) << name;
    }
    (void)dotsLeft;
  }
}

}  // namespace
