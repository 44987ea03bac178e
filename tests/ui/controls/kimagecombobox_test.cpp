/*
 * Checks an image combo box through simulated mouse input and through the pixels it paints. Each
 * test calls Make to build the combo inside the fixture's window, then drives the bar, its popup
 * and the list in the popup. The shared changes counter records the OnChange events, so a test can
 * tell a user's choice from a change made by code. Popup visibility is awaited with a time limit,
 * since it need not be settled when the click returns.
 */
#include "ui/controls/kimagecombobox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kpictures.h"
#include "ui/controls/kscrollbar.h"

namespace {

// The bar's pictures are read back by their placeholder colours.
class KImageComboBoxTest : public testing::Test {
 protected:
  void SetUp() override { KPictures::SetPlaceholders(true); }
  std::uint32_t Id(int id) { return KPictures::PlaceholderColor(id); }

  // The window is the combo's parent, which is why combo is a plain pointer that no test deletes.
  std::unique_ptr<QWidget> window = ShowControlWindow(400, 300);
  KImageComboBox* combo = nullptr;
  int changes = 0;

  // Item i gets the id 10 + i, so index and id differ and a mix-up of the two shows. OnChange is
  // attached after the items are added, so the counter covers only what the test does next.
  void Make(int items) {
    combo = new KImageComboBox(window.get());
    combo->SetBounds(20, 20, 150, 24);
    combo->show();
    for (int i = 0; i < items; ++i) {
      combo->AddItem(-1, -1, 10 + i, QString("choice %1").arg(i));
    }
    combo->OnChange = [this](KControl*) { ++changes; };
    QApplication::processEvents();
  }
  // Both points are in the target's own coordinates. Passing two different ones gives a press on
  // the bar with the release outside it.
  void Click(QWidget* target, QPoint down, QPoint up) {
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, down);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, up);
    QApplication::processEvents();
  }
};

TEST_F(KImageComboBoxTest, PopupFollowsTheItemsUpToItsLimit) {
  OMBRISK_NEED_DISPLAY();
  Make(5);
  // Five rows of 20 and 4 more pixels make 104.
  EXPECT_EQ(combo->Popup()->Height(), 104);
  EXPECT_EQ(combo->Popup()->Width(), combo->List()->GetPreferredWidth() + 30);
  for (int i = 5; i < 12; ++i) {
    combo->AddItem(-1, -1, 10 + i, "more");
  }
  // By the same sum twelve rows would need 244, so 200 is the limit at work and the list has to
  // scroll.
  EXPECT_EQ(combo->Popup()->Height(), 200);
  combo->Popup()->ShowBelowParent();
  QApplication::processEvents();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !combo->List()->ScrollBar()->isHidden(); },
                              kEventMs));  // the list scrolls
  combo->Popup()->HideWindow();
  combo->Clear();
  EXPECT_EQ(combo->Popup()->Height(), 200);  // the size stays
  EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(KImageComboBoxTest, AChoiceFiresOnceAndClosingWithoutOneFiresNothing) {
  OMBRISK_NEED_DISPLAY();
  Make(0);
  // No items: nothing opens.
  Click(combo, QPoint(10, 10), QPoint(10, 10));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !combo->Popup()->isVisible(); }, kEventMs));
  for (int i = 0; i < 4; ++i) {
    combo->AddItem(-1, -1, 10 + i, QString("choice %1").arg(i));
  }
  combo->SetItemIndex(0);
  // Pressed on the bar and released off it: it opens below the bar.
  Click(combo, QPoint(10, 10), QPoint(300, 200));
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo->Popup()->isVisible(); }, kEventMs));
  // 24 is the bar's height from Make, so the popup's top left corner meets the bar's bottom left
  // one.
  EXPECT_EQ(combo->Popup()->pos(), combo->mapToGlobal(QPoint(0, 24)));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return combo->Popup()->focusWidget() == combo->List(); }, kEventMs));
  ASSERT_TRUE(HasTheKeyboard(combo->Popup()));
  // Closed by a click elsewhere: no event, the selection stays.
  Click(window.get(), QPoint(350, 250), QPoint(350, 250));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !combo->Popup()->isVisible(); }, kEventMs));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(combo->ItemIndex(), 0);
  // Hovering and pressing in the list choose nothing yet; the release does.
  ASSERT_TRUE(HasTheKeyboard(window.get()));
  Click(combo, QPoint(10, 10), QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo->Popup()->isVisible(); }, kEventMs));
  ASSERT_TRUE(HasTheKeyboard(combo->Popup()));
  KImageListBox* list = combo->List();
  // With rows of 20, y 45 lies in row 2 (40 to 59), the item with id 12.
  MoveMouse(list, QPoint(20, 45));
  EXPECT_EQ(list->HoverIndex(), 2);
  EXPECT_EQ(changes, 0);
  Click(list, QPoint(20, 45), QPoint(20, 45));
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !combo->Popup()->isVisible(); }, kEventMs));
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(combo->ItemIndexID(), 12);
  EXPECT_EQ(combo->ItemCaption(), "choice 2");
  // Setters fire nothing.
  combo->SetItemIndex(1);
  combo->SetItemIndexID(13);
  EXPECT_EQ(combo->ItemIndex(), 3);
  combo->SetItemCaption("choice 0");
  EXPECT_EQ(combo->ItemIndex(), 0);
  combo->SetItemIndex(-1);
  EXPECT_EQ(combo->ItemIndex(), 0);
  // An unknown id clears the selection, unlike the index -1 above, which left it alone.
  combo->SetItemIndexID(99);
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(changes, 1);
  // Disabled: nothing opens.
  combo->SetItemIndex(0);
  combo->SetEnabled(false);
  Click(combo, QPoint(10, 10), QPoint(10, 10));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !combo->Popup()->isVisible(); }, kEventMs));
}

TEST_F(KImageComboBoxTest, BarPicturesByStateAndTheFlatBarWithoutASelection) {
  OMBRISK_NEED_DISPLAY();
  Make(3);
  // Items but no selection: flat, no arrow.
  QImage picture = combo->PaintPicture(1);
  for (QPoint p : {QPoint(0, 0), QPoint(70, 12), QPoint(140, 12)}) {
    EXPECT_EQ(PixelAt(picture, p.x(), p.y()), 0x454545u);
  }
  combo->SetItemIndex(1);
  // One combo passes through all the states in turn, so undo has to restore it before the next
  // make. The offset is added to the picture ids of the normal state.
  struct State {
    const char* name;
    std::function<void()> make;
    std::function<void()> undo;
    int offset;
  };
  const std::vector<State> states = {
      {"normal", [] {}, [] {}, 0},
      {"hover", [&] { Enter(combo); }, [&] { Leave(combo); }, 1},
      {"pressed", [&] { QTest::mousePress(combo, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); },
       [&] {
         // The release completes a click on the bar, which opens the popup, so it is hidden again
         // before the next state.
         QTest::mouseRelease(combo, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
         combo->Popup()->HideWindow();
       },
       2},
      {"disabled", [&] { combo->SetEnabled(false); }, [&] { combo->SetEnabled(true); }, 3},
  };
  std::vector<QImage> shots;
  for (const State& s : states) {
    s.make();
    picture = combo->PaintPicture(1);
    // The bar is made of three pictures, with ids from 10140, 10144 and 10148; pressed, for
    // example, uses 10142, 10146 and 10150. The samples at x 92 and 93 pin the seam where the
    // right picture starts.
    EXPECT_EQ(PixelAt(picture, 0, 23), Id(10140 + s.offset)) << s.name;
    EXPECT_EQ(PixelAt(picture, 7, 0), Id(10140 + s.offset)) << s.name;
    EXPECT_EQ(PixelAt(picture, 92, 1), Id(10144 + s.offset)) << s.name;
    EXPECT_EQ(PixelAt(picture, 93, 1), Id(10148 + s.offset)) << s.name;
    EXPECT_EQ(PixelAt(picture, 149, 23), Id(10148 + s.offset)) << s.name;
    // Grabbed before undo, while the state still holds.
    shots.push_back(combo->grab().toImage());
    s.undo();
  }
  EXPECT_EQ(changes, 0);
  // The sheet: the four states and the open list.
  combo->Popup()->ShowBelowParent();
  QApplication::processEvents();
  MoveMouse(combo->List(), QPoint(20, 25));
  QApplication::processEvents();
  const QImage open = combo->Popup()->grab().toImage();
  combo->Popup()->HideWindow();
  // Each bar of 24 gets a slot of 30, so the open list starts at y 124 and keeps a margin of 4
  // below it.
  QImage sheet(200, 4 * 30 + open.height() + 8, QImage::Format_RGB32);
  sheet.fill(QColor(0x30, 0x30, 0x30));
  {
    // The inner block destroys the painter, which ends the painting before the sheet is saved.
    QPainter p(&sheet);
    for (size_t i = 0; i < shots.size(); ++i) {
      p.drawImage(4, static_cast<int>(i) * 30 + 4, shots[i]);
    }
    p.drawImage(4, 4 * 30 + 4, open);
  }
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  // Saving an image does not create folders, and mkpath also succeeds when the folder already
  // exists.
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(sheet.save(folder + "/ui_imagecombobox.png", "PNG"));
}

}  // namespace
