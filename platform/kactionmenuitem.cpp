#include "platform/kactionmenuitem.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "platform/kaction.h"
#include "platform/kshortcuttext.h"

KActionMenuItem::KActionMenuItem(QAction* item) : QObject(item), item_(item) {
  QObject::connect(item_, &QAction::triggered, this, [this] {
    KAction* action = Action();
    if (action == nullptr) return;
    // The handler may rebuild the menu (this item goes) or drop the action.
    const QPointer<KActionMenuItem> self(this);
    action->Execute();
    // Qt turned a checkable item over by itself: the action's state rules.
    if (self && Action() != nullptr) ActionChanged(*Action());
  });
}

QAction* KActionMenuItem::AddTo(QMenu* menu, KAction* action) {
  auto* item = new QAction(menu);
  auto* link = new KActionMenuItem(item);
  link->SetAction(action);
  menu->addAction(item);
  return item;
}

void KActionMenuItem::ActionChanged(const KAction& action) {
  QString text = QString::fromStdString(action.Caption());
  const std::string shortCut = ShortCutToText(action.ShortCut());
  // QMenu shows what follows a tab as the item's shortcut, right-aligned.
  if (!shortCut.empty()) text += QLatin1Char('\t') + QString::fromStdString(shortCut);
  item_->setText(text);
  item_->setStatusTip(QString::fromStdString(action.Hint()));
  item_->setEnabled(action.Enabled());
  item_->setCheckable(action.AutoCheck() || action.Checked());
  item_->setChecked(action.Checked());
}
