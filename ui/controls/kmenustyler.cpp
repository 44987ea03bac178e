/*
 * Gives Qt menus a custom look through a proxy style. KMenuStyle catches the size and paint
 * requests for menu items, converts Qt's option into an Item plus state flags, and passes them to
 * the static Measure and Draw; other requests go on to the base style. KMenuStyler owns that style
 * and the check picture, and walks the menu tree to set the style or take it off.
 */
#include "ui/controls/kmenustyler.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

#include "ui/controls/kpalette.h"
#include "ui/controls/kpictures.h"

// The style the styled menus are drawn with: every item, the menu's panel
// and the menu bar's empty area through the styler's canvas drawing.
class KMenuStyle : public QProxyStyle {
 public:
  explicit KMenuStyle(const KBitmap* check) : check_(check) {}

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (item != nullptr && (type == CT_MenuItem || type == CT_MenuBarItem)) {
      // Measuring needs a canvas for its font metrics only, so a single pixel is enough.
      QImage scratch(1, 1, QImage::Format_RGB32);
      KCanvas canvas(&scratch);
      canvas.SetFont(item->font);
      return KMenuStyler::Measure(canvas, ItemOf(*item, type == CT_MenuBarItem));
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (item != nullptr && (element == CE_MenuItem || element == CE_MenuBarItem)) {
      int state = 0;
      if ((item->state & State_Enabled) == 0) {
        state |= KMenuStyler::Disabled;
      }
      if ((item->state & State_Selected) != 0) {
        state |= KMenuStyler::Selected;
      }
      if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
        state |= KMenuStyler::Checked;
      }
      // The style hint says whether accelerator underlines are to be shown at the moment; zero
      // makes Draw strip the '&' instead of underlining.
      if (styleHint(SH_UnderlineShortcut, option, widget) == 0) {
        state |= KMenuStyler::NoAccel;
      }
      Render(painter, item->rect, item->font, [&](KCanvas& canvas, const KRect& r) {
        KMenuStyler::Draw(canvas, ItemOf(*item, element == CE_MenuBarItem), r, state, *check_);
      });
      return;
    }
    if (element == CE_MenuEmptyArea || element == CE_MenuBarEmptyArea) {
      painter->fillRect(option->rect, QColor(KCanvas::ToRgb(KPalette::MenuBackground)));
      return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_PanelMenu || element == PE_FrameMenu || element == PE_PanelMenuBar) {
      painter->fillRect(option->rect, QColor(KCanvas::ToRgb(KPalette::MenuBackground)));
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }

 private:
  static KMenuStyler::Item ItemOf(const QStyleOptionMenuItem& option, bool topLevel) {
    KMenuStyler::Item item;
    item.topLevel = topLevel;
    if (option.menuItemType == QStyleOptionMenuItem::Separator) {
      // Measure and Draw recognise a separator by its caption alone, so Qt's separator type is
      // translated into a hyphen.
      item.caption = "-";
      return item;
    }
    // A menu item's text carries its shortcut after a tab.
    const qsizetype tab = option.text.indexOf('\t');
    // "&Open\tCtrl+O" gives the caption "&Open" and the shortcut "Ctrl+O"; without a tab the whole
    // text is the caption.
    item.caption = tab < 0 ? option.text : option.text.left(tab);
    if (tab >= 0) {
      item.shortCut = option.text.mid(tab + 1);
    }
    return item;
  }

  template <typename DrawItem>
  static void Render(QPainter* painter, const QRect& rect, const QFont& font, DrawItem draw) {
    if (rect.isEmpty()) {
      return;
    }
    // The item is drawn into a picture of its own with the origin at 0,0 and then copied to its
    // place. An image that could not be allocated is null, and the item is skipped.
    QImage picture(rect.size(), QImage::Format_RGB32);
    if (picture.isNull()) {
      return;
    }
    {
      // The inner block ends the canvas before the picture is read by drawImage.
      KCanvas canvas(&picture);
      canvas.SetFont(font);
      draw(canvas, KRect{0, 0, rect.width(), rect.height()});
    }
    painter->drawImage(rect.topLeft(), picture);
  }

  const KBitmap* check_;
};

KMenuStyler::KMenuStyler(QWidget* menu)
    : menu_(menu), style_(std::make_unique<KMenuStyle>(&check_)) {
  // The style was given the address of check_ before that member was constructed, which works
  // because it only stores the pointer. The picture must be loaded before StyleItems lets menus
  // draw with it.
  KPictures::Load(&check_, 10120);
  check_.SetTransparent(true);
  StyleItems();
}

KMenuStyler::~KMenuStyler() {
  // The QPointer is null if the menu was destroyed first. Otherwise the style must come off here,
  // while style_ still exists, because QWidget::setStyle does not take ownership.
  if (menu_ != nullptr) {
    Apply(menu_, false);
  }
}

void KMenuStyler::StyleItems() {
  if (menu_ != nullptr) {
    Apply(menu_, true);
  }
}

void KMenuStyler::Apply(QWidget* menu, bool on) {
  if (on) {
    menu->setStyle(style_.get());
  } else if (menu->style() == style_.get()) {
    menu->setStyle(nullptr);
  }
  for (QAction* action : menu->actions()) {
    if (action->menu() != nullptr) {
      Apply(action->menu(), on);
    }
  }
}

QString KMenuStyler::WithoutAccel(const QString& caption) {
  QString text = caption;
  const qsizetype at = text.indexOf('&');
  if (at >= 0) {
    text.remove(at, 1);
  }
  return text;
}

QSize KMenuStyler::Measure(const KCanvas& canvas, const Item& item) {
  if (IsSeparator(item.caption)) {
    return QSize(10, 5);
  }
  QString text = WithoutAccel(item.caption);
  // The shortcut is measured as part of the text. If "Open  Ctrl+O " is 80 wide and 16 high, the
  // item becomes 110 by 20, the extra 30 covering the 20 Draw leaves at the left and the right
  // margin. Menu bar items ignore the shortcut.
  if (!item.shortCut.isEmpty() && !item.topLevel) {
    text += "  " + item.shortCut + " ";
  }
  return QSize(canvas.TextWidth(text) + (item.topLevel ? 10 : 30), canvas.TextHeight(text) + 4);
}

void KMenuStyler::Draw(KCanvas& canvas, const Item& item, const KRect& rect, int state,
                       const KBitmap& check) {
  canvas.SetBrushStyle(KCanvas::BrushStyle::Solid);
  // Disabled wins over Selected, so a disabled item under the cursor gets no highlight.
  if ((state & Disabled) == 0 && (state & Selected) != 0) {
    canvas.SetBrushColor(KPalette::MenuSelected);
    canvas.FillRect(rect);
    canvas.SetBrushColor(KPalette::MenuSelectedFrame);
    canvas.FrameRect(rect);
    // FrameRect used the frame colour, so the brush is put back; both branches leave it matching
    // the item's background.
    canvas.SetBrushColor(KPalette::MenuSelected);
  } else {
    canvas.SetBrushColor(KPalette::MenuBackground);
    canvas.FillRect(rect);
  }
  if (IsSeparator(item.caption)) {
    const int m = rect.Top + ((rect.Bottom - rect.Top) >> 1);
    canvas.SetPenColor(KPalette::MenuText);
    canvas.MoveTo(rect.Left, m);
    canvas.LineTo(rect.Right, m);
    return;
  }
  canvas.SetFontColor((state & Disabled) != 0 ? KPalette::MenuTextDisabled : KPalette::MenuText);
  KRect text = rect;
  // The 20 pixels at the left of a menu item are the column where the check mark is drawn.
  text.Left += item.topLevel ? 10 : 20;
  text.Top += (rect.Height() - canvas.TextHeight(item.caption)) / 2;
  text.Right -= 2;
  if ((state & NoAccel) != 0) {
    canvas.TextRect(text, WithoutAccel(item.caption), KCanvas::TextNoPrefix);
  } else {
    canvas.TextRect(text, item.caption, KCanvas::TextLeft);
  }
  if (!item.shortCut.isEmpty() && !item.topLevel) {
    // Caption and shortcut share one rectangle, aligned to opposite edges; the width from Measure
    // keeps them apart.
    canvas.TextRect(text, item.shortCut + " ", KCanvas::TextRight);
  }
  if ((state & Checked) != 0) {
    canvas.Draw(rect.Left, rect.Top + (rect.Height() - check.Height()) / 2, check);
  }
}
