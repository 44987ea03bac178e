#include "platform/kshortcutdispatcher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "platform/kactionlist.h"
#include "platform/kshortcutsuspension.h"
#include "platform/kshortcuttext.h"
#include "platform/kvirtualkeymap.h"

namespace {

// Whether the focused control of the window takes the key itself (Qt's
// shortcut override: a text field's copy, paste and undo).
bool FocusClaims(const QWidget* window, const QKeyEvent& key) {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || focus->window() != window) return false;
  QKeyEvent override(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.nativeScanCode(),
                     key.nativeVirtualKey(), key.nativeModifiers(), key.text(), key.isAutoRepeat(),
                     key.count());
  override.ignore();
  QCoreApplication::sendEvent(focus, &override);
  return override.isAccepted();
}

// Whether the shortcut is the action's. A shortcut with Ctrl is the
// action's own, also while a suspension holds it for a text field.
bool Matches(const KAction& action, std::uint16_t shortCut) {
  if ((shortCut & KShortCut::Ctrl) != 0) {
    return KShortcutSuspension::Instance().ShortCutOf(action) == shortCut;
  }
  return action.ShortCut() == shortCut;
}

// The text field of the window that has the focus, null when none has it.
QLineEdit* FocusedField(const QWidget* window) {
  auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  return field != nullptr && field->window() == window ? field : nullptr;
}

}  // namespace

KShortcutDispatcher::KShortcutDispatcher(QWidget* window) : QObject(window), window_(window) {
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->installEventFilter(this);
  }
}

void KShortcutDispatcher::AddActionList(KActionList* list) { lists_.emplace_back(list); }

bool KShortcutDispatcher::Holds(std::uint16_t shortCut) const {
  for (const QPointer<KActionList>& list : lists_) {
    if (!list) continue;
    for (int i = 0; i < list->Count(); ++i) {
      if (Matches(*list->At(i), shortCut)) return true;
    }
  }
  return false;
}

bool KShortcutDispatcher::Dispatch(std::uint16_t shortCut) {
  if (shortCut == 0) return false;
  // A handler may change the lists: take them as they are now.
  const std::vector<QPointer<KActionList>> lists = lists_;
  for (const QPointer<KActionList>& list : lists) {
    if (!list) continue;
    for (int i = 0; i < list->Count(); ++i) {
      KAction* action = list->At(i);
      if (action->Enabled() && Matches(*action, shortCut)) return action->Execute();
    }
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
  QWidget* window = window_->window();
  const std::uint16_t shortCut = ShortCutOfKeyEvent(*key);
  // The keys that type are the suspension's to keep from the commands; of
  // the keys with Ctrl, the focused control keeps those it uses.
  if ((shortCut & KShortCut::Ctrl) != 0 && FocusClaims(window, *key)) return false;
  // A command of Ctrl pressed in a text field finds what was typed there
  // ended as when the focus leaves the field, with its undo step: the
  // focus goes to the window and back first. Ctrl+Z after a value was
  // applied with Enter then takes that value back, even when nothing could
  // be undone before it.
  if (QPointer<QLineEdit> field = FocusedField(window);
      field != nullptr && (shortCut & KShortCut::Ctrl) != 0 && Holds(shortCut)) {
    window->setFocus(Qt::OtherFocusReason);
    if (field != nullptr && field->isVisible()) field->setFocus(Qt::OtherFocusReason);
  }
  // What is typed into a text field is the field's, even where a disabled
  // action has the key.
  if (!Dispatch(shortCut) && (FocusedField(window) != nullptr || !OfferDisabled(shortCut))) {
    return false;
  }
  key->accept();
  return true;
}

bool KShortcutDispatcher::OfferDisabled(std::uint16_t shortCut) {
  if (shortCut == 0 || !OnDisabledKey) return false;
  for (const QPointer<KActionList>& list : lists_) {
    if (!list) continue;
    for (int i = 0; i < list->Count(); ++i) {
      KAction* action = list->At(i);
      if (Matches(*action, shortCut)) return OnDisabledKey(*action);
    }
  }
  return false;
}
