#pragma once

#include <QString>

#include "platform/kcontrol.h"

// The panel of one page's controls. Created on a page container (or a
// rounded page container) it registers itself there, with its header
// button visible or not; it starts hidden, at the top, anchored to all
// four sides, and the container shows and places it.
class KPage : public KControl {
 public:
  KPage(QObject* owner, bool showButton);

  const QString& Title() const { return title_; }
  // Stores the title and has the container re-arrange its buttons, which
  // take the title as their caption.
  void SetTitle(const QString& title);

  // True when the owner is a page container that shows this page.
  bool IsActive() const;
  // The page container's ShowPageButton and SetActivePage for this page;
  // nothing on another owner.
  void ShowPageButton();
  void Activate(KPage* buttonPage = nullptr);

 private:
  QString title_;
};
