#include "platform/kshortcutdispatcher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include "platform/kactionlist.h"
#include "platform/kvirtualkeymap.h"

KShortcutDispatcher::KShortcutDispatcher(QWidget* window) : QObject(window), window_(window) {
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->installEventFilter(this);
  }
}

void KShortcutDispatcher::AddActionList(KActionList* list) { lists_.emplace_back(list); }

bool KShortcutDispatcher::Dispatch(std::uint16_t shortCut) {
  if (shortCut == 0) return false;
  // A handler may change the lists: take them as they are now.
  const std::vector<QPointer<KActionList>> lists = lists_;
  for (const QPointer<KActionList>& list : lists) {
    if (list && list->ExecuteShortCut(shortCut)) return true;
  }
  return false;
}

bool KShortcutDispatcher::eventFilter(QObject* watched, QEvent* event) {
  // A key from the window system reaches the window first, once, and the
  // window hands it to its focused control: catching it there runs the
  // action before the control, as for every control alike.
  if (event->type() != QEvent::KeyPress || !watched->isWindowType() || window_.isNull()) {
    return false;
  }
  if (static_cast<QWindow*>(watched) != window_->window()->windowHandle()) return false;
  if (QApplication::activePopupWidget() != nullptr) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (!Dispatch(ShortCutOfKeyEvent(*key))) return false;
  key->accept();
  return true;
}
