/*
 * Strips each lone '&' from the title in one pass before Qt reads it: "&Save && E&xit" becomes
 * "Save && Exit".
 */
#include "platform/kmenutitle.h"

#include <QMenu>
#include <QMenuBar>

QMenu* AddMenuTitle(QMenuBar* bar, const std::string& title) {
  std::string text;
  for (std::size_t i = 0; i < title.size(); ++i) {
    if (title[i] != '&') {
      text += title[i];
    } else if (i + 1 < title.size() && title[i + 1] == '&') {
      text += "&&";
      // Steps past the pair's second '&', so "&&&F" gives "&&F".
      ++i;
    }
  }
  return bar->addMenu(QString::fromStdString(text));
}
