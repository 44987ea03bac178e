#include "platform/kactivationkeeper.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

void KActivationKeeper::Install(QWidget* mainWindow) {
  // Owned by the application object, and gone with it.
  static QPointer<KActivationKeeper> keeper;
  if (keeper.isNull()) {
    keeper = new KActivationKeeper();
    keeper->setParent(qApp);
    qApp->installEventFilter(keeper);
  }
  keeper->main_ = mainWindow;
}

bool KActivationKeeper::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Hide || !watched->isWidgetType()) return false;
  auto* closed = static_cast<QWidget*>(watched);
  QWidget* main = main_.data();
  // Only a window of the program that held the activation, or left none,
  // while no other one (a modal dialog still open under it, say) is there
  // to take it.
  if (main == nullptr || !closed->isWindow() || closed == main || !main->isVisible() ||
      QGuiApplication::applicationState() != Qt::ApplicationActive) {
    return false;
  }
  const QWidget* active = QApplication::activeWindow();
  if (active != nullptr && active != closed) return false;
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && modal != closed) return false;
  main->activateWindow();
  return false;
}
