// The object list with its tree and a row of group boxes, for a person to
// look at: build/artifacts/ui_object_list.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <memory>

#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kgroupboxcontainer.h"
#include "ui/controls/kimagelist.h"
#include "ui/controls/kimagetreeview.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kobjectlist.h"
#include "ui/controls/kpictures.h"
#include "ui/controls/kscrollbar.h"

namespace {

// An eye, bright or dim, on the colour the tree leaves out (its corner).
KBitmap EyePicture(bool visible) {
  QImage image(27, 23, QImage::Format_RGB32);
  // The outer ellipse starts at (6, 7), so the corner pixel keeps this fill and the tree has a
  // colour to leave out.
  image.fill(QColor(255, 0, 255));
  QPainter p(&image);
  p.setPen(visible ? QColor(0xDD, 0xDD, 0xDD) : QColor(0x70, 0x70, 0x70));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRect(6, 7, 15, 8));
  p.setBrush(visible ? QColor(0x00, 0xC0, 0xFF) : QColor(0x55, 0x55, 0x55));
  p.drawEllipse(QRect(11, 8, 5, 6));
  return KBitmap(image);
}

TEST(KTreeSheet, WritesTheObjectListAndTheGroupRow) {
  OMBRISK_NEED_DISPLAY();
  // A sheet drawn with placeholder pictures would tell a person nothing about the real look, so
  // the test stops here.
  ASSERT_FALSE(KPictures::Placeholders());
  auto window = std::make_unique<QWidget>();
  window->resize(760, 420);
  KImageList images(27, 23);
  // The order counts: the dim eye becomes picture 0 and the bright one picture 1, the indices the
  // items below pass.
  images.Add(EyePicture(false));
  images.Add(EyePicture(true));

  auto* list = new KObjectList(window.get());
  list->SetBounds(10, 10, 220, 400);
  list->SetCaption("Scene objects list");
  KImageTreeView* tree = list->Tree();
  tree->SetImages(&images);
  tree->BeginUpdate();
  tree->AddItem(1, 1, "Box01", false, 1, true);
  tree->AddItem(1, 1, "Sphere02", true, 2, true);
  KImageTreeViewItem* group = tree->AddItem(1, 1, "Group01", false, 0xA00001, true);
  tree->AddChildItem(group, 1, 1, "Cylinder03", true, 3, true);
  KImageTreeViewItem* inner = tree->AddChildItem(group, 0, 0, "Group02", false, 0xA00002, true);
  tree->AddChildItem(inner, 0, 0, "Cone04", false, 4, true);
  // The switch is off just while Group03 itself is added, and on again before its child goes in.
  tree->SetAutoExpand(false);
  KImageTreeViewItem* closed = tree->AddItem(1, 1, "Group03", false, 0xA00003, true);
  tree->SetAutoExpand(true);
  tree->AddChildItem(closed, 1, 1, "Torus05", false, 5, true);
  tree->AddItem(1, 1, "A plane with a very long name indeed", false, 6, true);
  tree->AddItem(-1, -1, "No picture: the caption takes its place too", false, 7, true);
  // With Group03 closed and the other groups open, these twelve bring the tree to 21 rows. At 23
  // pixels each that is 483, more than the list's height of 400, so the tree needs its scroll bar.
  for (int i = 0; i < 12; ++i) {
    tree->AddItem(i % 2, i % 2, QString("Light%1").arg(i + 1), false, 0x400001 + i, false);
  }
  tree->EndUpdate();

  auto* row = new KGroupBoxContainer(window.get());
  row->SetBounds(250, 10, 500, 220);
  const char* captions[] = {"Position", "Rotation", "Scale", "Pivot"};
  for (int i = 0; i < 4; ++i) {
    auto* box = new KGroupBox(row);
    box->SetCaption(captions[i]);
    box->SetWidth(180);
    auto* label = new KLabel(box);
    label->SetCaption("X");
    label->SetBounds(20, 30, 60, 16);
  }
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kEventMs));
  QApplication::processEvents();
  // The pointer over a group's glyph and a row pressed.
  MoveMouse(tree, QPoint(8, 2 * 23 + 10));
  // In rows 23 high, y = 33 falls in the second, Sphere02, and the hover's y = 56 in the third,
  // Group01. The button stays down until the pictures are taken, so they show the row pressed.
  QTest::mousePress(tree, Qt::LeftButton, Qt::NoModifier, QPoint(80, 23 + 10));
  QApplication::processEvents();
  // The waits keep handling events, since a bar may appear only after a later layout. A failure
  // here still lets the sheet be written.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !tree->ScrollBar()->isHidden(); }, kEventMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !row->ScrollBar()->isHidden(); }, kEventMs));
  // Four boxes of 180 need 720 pixels and the row has 500: two fit whole, and 4 - 2 = 2 remain.
  EXPECT_EQ(row->ScrollBar()->Max(), 2);

  const QImage sheet = window->grab().toImage();
  // The selected captions, the caption bar's text and the tree's rows.
  const QImage treePicture = tree->grab().toImage();
  EXPECT_NE(TopRowOf(treePicture, KImageTreeView::SelectedFontColor), -1);
  EXPECT_NE(TopRowOf(list->grab().toImage(), KObjectList::CaptionColor), -1);
  QTest::mouseRelease(tree, Qt::LeftButton, Qt::NoModifier, QPoint(80, 23 + 10));
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  // mkpath also succeeds when the folder already exists, so repeated runs pass and overwrite the
  // picture.
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(sheet.save(folder + "/ui_object_list.png", "PNG"));
}

}  // namespace
