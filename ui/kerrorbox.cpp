/*
 * Blocks in a modal message box until the user closes it.
 */
#include "ui/kerrorbox.h"

#include <QMessageBox>

void ShowPlainErrorBox(QWidget* owner, const QString& text) {
  QMessageBox::critical(owner, QStringLiteral("Error"), text);
}
