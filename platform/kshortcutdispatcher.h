#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <vector>

class KAction;
class KActionList;
class QWidget;

// The shortcut keys of one window. A key pressed while the window (any of
// its controls) has the keyboard runs the first enabled action, over the
// given lists in order, whose shortcut it is, before the focused control
// sees the key; a key no action takes goes on to the control. A key with
// Ctrl is the focused control's when it claims it (Qt's shortcut override:
// a text field's copy, paste and undo), and else runs its command even
// while the shortcuts are suspended for a text field: Ctrl+S saves from a
// field, Ctrl+C copies in it. The entry in the field ends before such a
// command runs, as when the focus leaves the field. Qt's own
// shortcut map would fire nothing where two actions share a key and only
// knows actions placed in a menu; here every action of the lists is live,
// and the first enabled one wins. Pop-up menus and other windows (dialogs)
// have their own keys.
// The dispatcher is a child of the widget it is made for (the window, or any
// control of it: the keys are its window's) and watches the application's
// events from its construction, which needs the application object.
class KShortcutDispatcher : public QObject {
 public:
  explicit KShortcutDispatcher(QWidget* window);

  // Appends a list; its actions come after those of the lists before it.
  void AddActionList(KActionList* list);

  // Runs the first enabled action with this shortcut; false when none. A
  // shortcut with Ctrl is matched against the actions' own shortcuts, those
  // a suspension holds included.
  bool Dispatch(std::uint16_t shortCut);
  // Whether an action of the lists, enabled or not, has this shortcut (as
  // Dispatch matches it).
  bool Holds(std::uint16_t shortCut) const;

  // A key that only disabled actions have is offered here with the first
  // of them (not while a text field has the focus), so that the owner may
  // say why it does nothing: true takes the key from the focused control.
  std::function<bool(KAction& action)> OnDisabledKey;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The key offered to OnDisabledKey; true when it took it.
  bool OfferDisabled(std::uint16_t shortCut);

  QPointer<QWidget> window_;
  std::vector<QPointer<KActionList>> lists_;
};
