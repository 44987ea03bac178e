#include "platform/kmodalloop.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

int KModalLoop::Run(QDialog& dialog) {
  QPointer<QWidget> owner =
      dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : nullptr;
  const int result = dialog.exec();
  // Only a window that can take it: shown, and not under another modal
  // dialog that is still open.
  if (owner != nullptr && owner->isVisible()) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == owner) {
      owner->activateWindow();
    }
  }
  return result;
}
