// A sheet of every control in every state with the program's own pictures,
// for a person to look at: build/artifacts/ui_controls.png.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTest>
#include <functional>
#include <vector>

#include "platform/kuifont.h"
#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kmenustyler.h"
#include "ui/controls/kpictures.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kscrollbar.h"
#include "ui/controls/ksplitter.h"

namespace {

using Step = std::function<void(KControl*)>;

// One cell of the sheet: the name is written above the picture, make brings the control into the
// state, and undo takes it back. The states of a row share one control, so whatever an undo leaves
// behind shows in the cells after it.
struct State {
  const char* name;
  Step make;
  Step undo;
};

// Fills both steps of the normal state, so the loop can call make and undo without a test; calling
// an empty std::function would throw.
void Nothing(KControl*) {}
// The button stays down until Release runs, and the picture is taken in between.
void Press(KControl* c) { QTest::mousePress(c, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4)); }
// The point is outside the control, so the press ends as a drag off it and not as a click on it.
void Release(KControl* c) {
  QTest::mouseRelease(c, Qt::LeftButton, Qt::NoModifier, QPoint(-50, -50));
}
void Disable(KControl* c) { c->SetEnabled(false); }
void Enable(KControl* c) { c->SetEnabled(true); }
void HoverOver(KControl* c) { Enter(c); }
void Unhover(KControl* c) { Leave(c); }
void Focus(KControl* c) { c->setFocus(); }
void Unfocus(KControl* c) { c->clearFocus(); }

TEST(KControlSheet, WritesEveryControlInEveryState) {
  OMBRISK_NEED_DISPLAY();
  ASSERT_FALSE(KPictures::Placeholders());
  auto window = ShowControlWindow(600, 400);
  // The control is borrowed from the window, which therefore has to outlive the rows.
  struct Row {
    const char* name;
    KControl* control;
    std::vector<State> states;
  };
  const std::vector<State> clickable = {
      {"normal", Nothing, Nothing}, {"hover", HoverOver, Unhover}, {"pressed", Press, Release},
      {"focused", Focus, Unfocus},  {"disabled", Disable, Enable},
  };
  // Doubles a list: the five clickable states become ten, the second five being the same states
  // with the check set. The list comes in by value, so the caller's stays as it was.
  auto checked = [](std::vector<State> states) {
    // The loop runs over a copy because push_back may reallocate the list and would leave its
    // iterators dangling.
    for (const State& s : std::vector<State>(states)) {
      // The steps hold the state by value, since they run long after this loop's copy is gone.
      // Undo goes in reverse order, and the cast needs a control derived from KCheckControl. The
      // empty name leaves the added cells without a caption.
      states.push_back({"",
                        [s](KControl* c) {
                          static_cast<KCheckControl*>(c)->SetChecked(true);
                          s.make(c);
                        },
                        [s](KControl* c) {
                          s.undo(c);
                          static_cast<KCheckControl*>(c)->SetChecked(false);
                        }});
    }
    return states;
  };
  std::vector<Row> rows;
  auto* button = new KButton(window.get());
  button->SetCaption("Apply");
  rows.push_back({"KButton", button, clickable});
  auto* box = new KCheckBox(window.get());
  box->SetCaption("Cast shadows");
  box->SetWidth(130);
  rows.push_back({"KCheckBox (+checked)", box, checked(clickable)});
  auto* radio = new KRadioButton(window.get());
  radio->SetCaption("World");
  rows.push_back({"KRadioButton (+checked)", radio, checked(clickable)});
  auto* image = new KImageButton(window.get());
  image->SetCaption("Auto key");
  image->LoadImages(20020, 20021, 20023, 20092);
  image->LoadDownImages(20024, 20024, 20024);
  rows.push_back({"KImageButton",
                  image,
                  {{"normal", Nothing, Nothing},
                   {"hover", HoverOver, Unhover},
                   {"pressed", Press, Release},
                   {"down", [](KControl* c) { static_cast<KImageButton*>(c)->SetDown(true); },
                    [](KControl* c) { static_cast<KImageButton*>(c)->SetDown(false); }},
                   {"disabled", Disable, Enable}}});
  auto* toggle = new KDownImageButton(window.get());
  toggle->LoadImages(20029, 20030, 20031, 20031, 0);
  rows.push_back({"KDownImageButton",
                  toggle,
                  {{"normal", Nothing, Nothing},
                   {"hover", HoverOver, Unhover},
                   {"down", [](KControl* c) { static_cast<KDownImageButton*>(c)->SetDown(true); },
                    [](KControl* c) { static_cast<KDownImageButton*>(c)->SetDown(false); }},
                   {"disabled", Disable, Enable}}});
  auto* label = new KLabel(window.get());
  label->SetCaption("Frame rate");
  rows.push_back({"KLabel", label, {{"normal", Nothing, Nothing}, {"disabled", Disable, Enable}}});
  auto* panel = new QWidget(window.get());
  panel->setGeometry(0, 300, 100, 40);
  panel->show();
  // The splitter gets a small panel of its own, so that its top alignment works within 100 by 40
  // pixels and not across the whole window.
  auto* splitter = new KSplitter(panel);
  splitter->SetAlign(KAlign::Top);
  rows.push_back({"KSplitter",
                  splitter,
                  {{"normal", Nothing, Nothing},
                   {"hover", HoverOver, Unhover},
                   {"pressed", Press, [](KControl* c) { Release(c); }}}});
  auto* bar = new KScrollBar(window.get());
  bar->SetBounds(0, 0, 16, 120);
  bar->SetPos(30);
  // Builds a step for one point. The point is captured by value because the argument is gone when
  // the step runs. The bar is painted once first, with the result dropped, so it has been drawn
  // with its current bounds and position before the mouse arrives.
  auto at = [](QPoint p) {
    return [p](KControl* c) {
      c->PaintPicture(1);
      MoveMouse(c, p);
    };
  };
  auto pressAt = [](QPoint p) {
    return [p](KControl* c) {
      c->PaintPicture(1);
      QTest::mousePress(c, Qt::LeftButton, Qt::NoModifier, p);
    };
  };
  // Undoes both kinds of step above: the release ends a press, and Leave then ends the hover.
  auto away = [](KControl* c) {
    QTest::mouseRelease(c, Qt::LeftButton, Qt::NoModifier, QPoint(-50, -50));
    Leave(c);
  };
  rows.push_back({"KScrollBar",
                  bar,
                  {{"normal", Nothing, Nothing},
                   {"thumb hover", at(QPoint(8, 45)), away},
                   {"dragging", pressAt(QPoint(8, 45)), away},
                   {"arrow hover", at(QPoint(8, 5)), away},
                   {"arrow pressed", pressAt(QPoint(8, 5)), away},
                   {"disabled", Disable, Enable}}});
  auto* wide = new KScrollBar(window.get());
  wide->SetKind(KScrollBarKind::Horizontal);
  wide->SetBounds(0, 0, 120, 16);
  wide->SetPos(60);
  // On this 120 wide bar x 113 is 7 pixels from the right end, so the arrow pressed is the far
  // one, while the vertical bar shows its near one.
  rows.push_back({"KScrollBar (horizontal)",
                  wide,
                  {{"normal", Nothing, Nothing},
                   {"arrow pressed", pressAt(QPoint(113, 8)), away},
                   {"disabled", Disable, Enable}}});
  auto* popup = new KHintWindow(window.get());
  popup->setGeometry(0, 0, 60, 40);
  rows.push_back({"KHintWindow", popup, {{"normal", Nothing, Nothing}}});

  const int cellWidth = 150;
  const int nameWidth = 170;
  int columns = 0;
  int height = 0;
  for (const Row& row : rows) {
    columns = std::max(columns, static_cast<int>(row.states.size()));
  }
  // All pictures are taken before the sheet is made, because its height is the sum of the row
  // heights, known only afterwards.
  std::vector<std::vector<QImage>> shots;
  for (const Row& row : rows) {
    std::vector<QImage> line;
    for (const State& state : row.states) {
      state.make(row.control);
      // Lets events posted by the step arrive before the picture is taken.
      QApplication::processEvents();
      // The deep copy keeps this shot independent of the control's later painting.
      line.push_back(row.control->PaintPicture(1).copy());
      state.undo(row.control);
      QApplication::processEvents();
    }
    int rowHeight = 0;
    for (const QImage& shot : line) {
      rowHeight = std::max(rowHeight, shot.height());
    }
    // The 22 extra pixels are 16 for the state name above the picture and 6 of gap below. The
    // drawing loop must advance by the same amount, or the last rows leave the sheet.
    height += rowHeight + 22;
    shots.push_back(std::move(line));
  }
  // The menu's items: normal, selected, disabled, checked, a separator.
  KBitmap check;
  KPictures::Load(&check, 10120);
  check.SetTransparent(true);
  const std::vector<std::pair<KMenuStyler::Item, int>> items = {
      {{"&Open...", "Ctrl+O", false}, 0},
      {{"&Save", "Ctrl+S", false}, KMenuStyler::Selected},
      {{"&Revert", "", false}, KMenuStyler::Disabled},
      {{"Show &grid", "G", false}, KMenuStyler::Checked},
      {{"-", "", false}, 0},
  };
  std::vector<QImage> menu;
  for (const auto& [item, state] : items) {
    // The picture is 10 narrower than the cell to keep neighbours apart, and a separator is 5 high
    // where other items are 20.
    QImage picture(cellWidth - 10, item.caption == "-" ? 5 : 20, QImage::Format_RGB32);
    KCanvas canvas(&picture);
    canvas.SetFont(UiFont());
    KMenuStyler::Draw(canvas, item, KRect{0, 0, picture.width(), picture.height()}, state, check);
    menu.push_back(picture);
  }
  // The menu has no entry in rows, so shots ends up one longer; the drawing loop knows the menu by
  // that extra index.
  shots.push_back(menu);
  // The tallest item, 20, plus the same 22 as for the other rows.
  height += 42;
  columns = std::max(columns, static_cast<int>(menu.size()));

  // The checked rows are the widest with ten states, which makes the sheet 170 + 10 * 150 = 1670
  // pixels wide.
  QImage sheet(nameWidth + columns * cellWidth, height, QImage::Format_RGB32);
  sheet.fill(QColor(0x30, 0x30, 0x30));
  {
    QPainter p(&sheet);
    QFont font("DejaVu Sans");
    font.setPixelSize(10);
    p.setFont(font);
    p.setPen(QColor(0xDD, 0xDD, 0xDD));
    int y = 0;
    for (size_t r = 0; r < shots.size(); ++r) {
      // This has to be tested before rows is indexed, since the menu's index is one past its end.
      const bool isMenu = r == rows.size();
      p.drawText(QRect(4, y + 14, nameWidth - 8, 14), Qt::AlignLeft,
                 isMenu ? QString("KMenuStyler") : QString(rows[r].name));
      int rowHeight = 0;
      for (size_t c = 0; c < shots[r].size(); ++c) {
        const int x = nameWidth + static_cast<int>(c) * cellWidth;
        const char* state = isMenu ? "" : rows[r].states[c].name;
        p.drawText(QRect(x, y + 2, cellWidth - 4, 12), Qt::AlignLeft, state);
        // The state name ends at y + 14, so the picture starts 2 pixels below it. It is drawn at
        // its own size, and one wider than 150 would be partly covered by the next cell.
        p.drawImage(x, y + 16, shots[r][c]);
        rowHeight = std::max(rowHeight, shots[r][c].height());
      }
      // A row holding the 120 high scroll bar, for example, moves y down by 142.
      y += rowHeight + 22;
    }
  }
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(sheet.save(folder + "/ui_controls.png", "PNG"));
}

}  // namespace
