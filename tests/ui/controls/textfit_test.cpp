// Every text field of the edits shows the widest text it can hold whole,
// in the program's font.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QTest>
#include <memory>
#include <vector>

#include "platform/kuifont.h"
#include "support/glharness.h"
#include "ui/controls/kcoloredit.h"
#include "ui/controls/kcolorpicker.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kspinedit.h"

namespace {

// Where the edit shows the text: painted with the cursor at the end, as
// after typing, the x of the text's start and end within the edit.
struct Shown {
  int start;
  int end;
};
int CursorX(const KInnerEdit* edit) {
  return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
}
Shown ShowText(KInnerEdit* edit, const QString& text) {
  edit->SetTextQuietly(text);
  edit->setCursorPosition(static_cast<int>(text.size()));
  edit->repaint();  // Qt scrolls the text as it paints
  const int end = CursorX(edit);
  edit->setCursorPosition(0);
  return {CursorX(edit), end};
}

// The widest text of n characters drawn from chars in the edit's font.
QString Widest(const KInnerEdit* edit, const QString& chars, int n) {
  const QFontMetrics metrics(edit->font());
  QChar widest = chars[0];
  for (QChar c : chars) {
    if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest)) widest = c;
  }
  return QString(n, widest);
}

TEST(TextFit, EveryFieldShowsTheWidestTextItHoldsWhole) {
  OMBRISK_NEED_DISPLAY();
  const QFont before = QApplication::font();
  QApplication::setFont(UiFont());
  {
    QWidget window;
    window.resize(400, 300);
    auto* spin = new KSpinEdit(&window);
    auto* topSpin = new KSpinEdit(&window);
    topSpin->SetTopCaption(true);
    topSpin->move(0, 30);
    auto* floatSpin = new KFloatSpinEdit(&window);
    floatSpin->move(0, 80);
    auto* color = new KColorEdit(&window);
    color->move(0, 110);
    auto* picker = new KColorPicker(&window);
    picker->move(0, 140);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kEventMs));

    struct Case {
      const char* field;
      KInnerEdit* edit;
      QString text;
    };
    const QString digits = "0123456789";
    const Case cases[] = {
        {"spin edit, lower bound", spin->Edit(), QString::number(spin->MinValue())},
        {"spin edit, upper bound", spin->Edit(), QString::number(spin->MaxValue())},
        {"spin edit above its caption", topSpin->Edit(), QString::number(topSpin->MinValue())},
        {"float spin edit, lower bound", floatSpin->Edit(), KFloatSpinEdit::Format(-99999)},
        {"float spin edit, upper bound", floatSpin->Edit(), KFloatSpinEdit::Format(99999)},
        {"colour edit, widest six digits", color->Edit(),
         Widest(color->Edit(), digits + "ABCDEF", 6)},
        {"colour edit", color->Edit(), "2060C0"},
        {"picker's red", picker->RedEdit()->Edit(), Widest(picker->RedEdit()->Edit(), digits, 3)},
        {"picker's green", picker->GreenEdit()->Edit(), "255"},
        {"picker's blue", picker->BlueEdit()->Edit(), "192"},
    };
    std::vector<QImage> shots;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.field << ": " << c.text.toStdString());
      ASSERT_EQ(c.edit->font().family(), UiFont().family());
      ASSERT_EQ(c.edit->font().pixelSize(), UiFont().pixelSize());
      const int unscrolled = ShowText(c.edit, "0").start;
      const Shown shown = ShowText(c.edit, c.text);
      EXPECT_EQ(shown.start, unscrolled) << "not scrolled: the start shows";
      EXPECT_LT(shown.end, c.edit->width()) << "the end and the cursor show";
      // As the user sees it after typing: the cursor at the end.
      c.edit->setCursorPosition(static_cast<int>(c.text.size()));
      shots.push_back(c.edit->parentWidget()->grab().toImage());
    }
    // For a person to look at: build/artifacts/ui_textfit.png.
    QImage sheet(220, static_cast<int>(shots.size()) * 42 + 4, QImage::Format_RGB32);
    sheet.fill(QColor(0x45, 0x45, 0x45));
    {
      QPainter p(&sheet);
      for (size_t i = 0; i < shots.size(); ++i) {
        p.drawImage(4, static_cast<int>(i) * 42 + 4, shots[i]);
      }
    }
    const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(sheet.save(folder + "/ui_textfit.png", "PNG"));
  }
  QApplication::setFont(before);
}

}  // namespace
