/*
 * Strips shortcuts from the registered actions for as long as at least one suspension is open.
 * Suspend and Restore share a depth counter, and only the outermost pair touches the actions.
 * Lists must be registered before that outermost Suspend, which walks the lists known at that
 * moment. ShortCutOf reads the same saved entries, so callers get the held shortcut meanwhile.
 */
#include "platform/kshortcutsuspension.h"

#include <QWidget>
#include <algorithm>

#include "platform/kactionlist.h"
#include "platform/kshortcuttext.h"

namespace {

// Esc and F1 to F12 stay, whatever the modifiers.
bool StaysInForce(std::uint16_t shortCut) {
  const int key = KShortCut::KeyOf(shortCut);
  return key == KVirtualKey::Escape || (key >= KVirtualKey::F1 && key <= KVirtualKey::F12);
}

}  // namespace

KShortcutSuspension& KShortcutSuspension::Instance() {
  static KShortcutSuspension suspension;
  return suspension;
}

void KShortcutSuspension::RegisterActionLists(QWidget* control) {
  // A window that went took its lists along: the next window registers its
  // own (a run makes one main window; the tests make one after another).
  const bool alive = std::any_of(lists_.begin(), lists_.end(),
                                 [](const QPointer<KActionList>& list) { return !list.isNull(); });
  // A first call that found no list leaves nothing alive, so the next call searches again.
  if ((registered_ && alive) || control == nullptr) return;
  registered_ = true;
  lists_.clear();
  QWidget* window = control->window();
  for (QObject* child : window->children()) {
    if (auto* list = dynamic_cast<KActionList*>(child)) lists_.emplace_back(list);
  }
}

void KShortcutSuspension::Suspend() {
  if (depth_ == 0) {
    saved_.clear();
    for (const QPointer<KActionList>& list : lists_) {
      if (!list) continue;
      for (int i = 0; i < list->Count(); ++i) {
        KAction* action = list->At(i);
        // Saved before the shortcut is cleared, and for actions that keep theirs too, so each
        // listed action has an entry.
        saved_.push_back({list, action, action->ShortCut()});
        if (!StaysInForce(action->ShortCut())) action->SetShortCut(KShortCut::None);
      }
    }
  }
  ++depth_;
}

void KShortcutSuspension::Restore() {
  if (depth_ == 0) return;
  if (depth_ == 1) {
    for (const Saved& saved : saved_) {
      // The action is a plain pointer, so it is used only once its list is known to live and still
      // hold it.
      if (saved.list && saved.list->Contains(saved.action)) {
        saved.action->SetShortCut(saved.shortCut);
      }
    }
    saved_.clear();
  }
  --depth_;
}

std::uint16_t KShortcutSuspension::ShortCutOf(const KAction& action) const {
  // Outside a suspension this store is empty and the action's own shortcut is the answer.
  for (const Saved& saved : saved_) {
    if (saved.action == &action && saved.list && saved.list->Contains(saved.action)) {
      return saved.shortCut;
    }
  }
  return action.ShortCut();
}

void RegisterActionLists(QWidget* control) {
  KShortcutSuspension::Instance().RegisterActionLists(control);
}

void SuspendActionShortcuts() { KShortcutSuspension::Instance().Suspend(); }

void RestoreActionShortcuts() { KShortcutSuspension::Instance().Restore(); }

KSuspendedShortcuts::KSuspendedShortcuts(KShortcutSuspension& suspension)
    : suspension_(suspension) {
  suspension_.Suspend();
}

KSuspendedShortcuts::~KSuspendedShortcuts() { suspension_.Restore(); }
