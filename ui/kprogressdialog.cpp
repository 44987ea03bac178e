#include "ui/kprogressdialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProgressDialog>

namespace {

constexpr int Steps = 1000;

}  // namespace

KProgressDialog::KProgressDialog(QWidget* owner, const QString& text)
    : owner_(owner), text_(text), scope_(this) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  started_.start();
  painted_.start();
}

KProgressDialog::~KProgressDialog() {
  // Made only to be shown (Cancel hides it before it goes).
  const bool shown = dialog_ != nullptr;
  delete dialog_.data();
  QApplication::restoreOverrideCursor();
  // The dialog took the activation (a modal window takes it when shown);
  // without a window manager nothing hands it back, and no key would reach
  // the window until a click. Only a window that can take it: shown, and
  // not under another modal dialog still open.
  QWidget* window = owner_ != nullptr ? owner_->window() : nullptr;
  if (shown && window != nullptr && window->isVisible()) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == window) window->activateWindow();
  }
}

bool KProgressDialog::Report(double share) {
  if (cancelled_) return false;
  if (painted_.elapsed() < RepaintMs && share < 1.0) return true;
  painted_.restart();
  if (dialog_ == nullptr) {
    if (started_.elapsed() < ShowAfterMs || share >= 1.0) return true;
    dialog_ = new QProgressDialog(text_, QStringLiteral("Cancel"), 0, Steps, owner_);
    // Titled with the command, so that the window says what it waits for.
    dialog_->setWindowTitle(text_.section(QLatin1Char(' '), 0, 0));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // The arrow beside the busy mark, so that Cancel shows as something to
    // press.
    QApplication::changeOverrideCursor(Qt::BusyCursor);
  }
  dialog_->setValue(static_cast<int>(share * Steps));
  QCoreApplication::processEvents();
  if (dialog_ != nullptr && dialog_->wasCanceled()) cancelled_ = true;
  return !cancelled_;
}
