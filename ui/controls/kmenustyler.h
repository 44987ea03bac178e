#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <memory>

#include "platform/kbitmap.h"
#include "platform/kcanvas.h"

class QWidget;
class KMenuStyle;

// Turns a menu bar or pop-up menu, and every sub-menu it holds, into the
// dark owner-drawn menu: items measured and drawn by Measure and Draw on a
// background of 0x5F5F5F. The menu is not owned; when the styler goes the
// menus get their default drawing back. Sub-menus added later keep the
// default drawing until StyleItems runs again.
class KMenuStyler {
 public:
  // One item as it is measured and drawn.
  struct Item {
    // With '&' before the accelerator; "-" (or any caption beginning with a
    // hyphen) makes a separator.
    QString caption;
    QString shortCut;       // the shortcut's text, empty for none
    bool topLevel = false;  // an item of a menu bar
  };
  static constexpr int Disabled = 1;
  static constexpr int Selected = 2;
  static constexpr int Checked = 4;
  static constexpr int NoAccel = 8;  // the accelerators are hidden

  explicit KMenuStyler(QWidget* menu);
  virtual ~KMenuStyler();
  KMenuStyler(const KMenuStyler&) = delete;
  KMenuStyler& operator=(const KMenuStyler&) = delete;

  // Styles the menu and all its sub-menus as they are now.
  void StyleItems();

  static bool IsSeparator(const QString& caption) { return caption.startsWith('-'); }
  // The caption without its first '&' (later ones stay).
  static QString WithoutAccel(const QString& caption);
  static QSize Measure(const KCanvas& canvas, const Item& item);
  // Draws the item in the rectangle in its state (the flags above), the
  // check mark from the picture.
  static void Draw(KCanvas& canvas, const Item& item, const KRect& rect, int state,
                   const KBitmap& check);

  const KBitmap& CheckMark() const { return check_; }

 private:
  void Apply(QWidget* menu, bool on);

  QPointer<QWidget> menu_;
  std::unique_ptr<KMenuStyle> style_;
  KBitmap check_;
};
