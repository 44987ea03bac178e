#include "ui/kprogressdialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>

#include "platform/kwindowsystemsync.h"

namespace {

constexpr int Steps = 1000;
// The most the last step waits for the window manager to grow the dialog.
constexpr int GrowMs = 250;
// The most the commit waits for the events that came before it.
constexpr int FinishMs = 100;

// The dialog, which once its work has committed neither closes nor cancels:
// Esc and the window's close button do what Cancel does until then.
class KCommittedProgressDialog : public QProgressDialog {
 public:
  using QProgressDialog::QProgressDialog;
  void SetCommitted() {
    committed_ = true;
    // Cancel and the close button tell `canceled`; Esc is a shortcut of the
    // dialog's own.
    disconnect(this, &QProgressDialog::canceled, this, &QProgressDialog::cancel);
    for (QShortcut* shortcut : findChildren<QShortcut*>()) shortcut->setEnabled(false);
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (committed_) {
      event->ignore();
      return;
    }
    QProgressDialog::closeEvent(event);
  }
  void reject() override {
    if (!committed_) QProgressDialog::reject();
  }

 private:
  bool committed_ = false;
};

}  // namespace

KProgressDialog::KProgressDialog(QWidget* owner, const QString& text, const QString& lastStep)
    : owner_(owner), text_(text), lastStep_(lastStep), scope_(this) {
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
    dialog_ = new KCommittedProgressDialog(text_, QString(), 0, Steps, owner_);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), dialog_);
    dialog_->setCancelButton(cancel_);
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

std::function<void(QProgressDialog&)>& KProgressDialog::Committed() {
  static std::function<void(QProgressDialog&)> committed;
  return committed;
}

bool KProgressDialog::Finish() {
  if (cancelled_) return false;
  // Cancel was never shown: nothing to take.
  if (dialog_ == nullptr) return true;
  // A click on Cancel since the last report, or Cancel held down now, is
  // the user's cancel: everything the display has sent by now is taken in
  // and handled until no event is left (one pass may read the display's
  // events and hand them to their widgets only in a later one).
  QGuiApplication::sync();
  QCoreApplication::processEvents(QEventLoop::AllEvents, FinishMs);
  if (dialog_ == nullptr || dialog_->wasCanceled() || (cancel_ != nullptr && cancel_->isDown())) {
    cancelled_ = true;
    return false;
  }
  static_cast<KCommittedProgressDialog*>(dialog_.data())->SetCommitted();
  dialog_->setLabelText(text_ + QLatin1Char('\n') + lastStep_);
  dialog_->setValue(Steps);
  if (cancel_ != nullptr) cancel_->setEnabled(false);
  // The step handles no event until it ends, so the dialog is shown as it
  // now is before the step begins: grown for the second line (a window
  // manager grants the size when it gets to it, which is waited for a
  // moment), laid out at that size, painted whole and on the screen (the
  // picture reaches the window system before the step). What the user
  // presses from now on waits for the end.
  dialog_->resize(dialog_->size().expandedTo(dialog_->sizeHint()));
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (dialog_ != nullptr) KWindowSystemSync::WaitForSize(*dialog_, GrowMs);
  if (dialog_ != nullptr) dialog_->repaint();
  KWindowSystemSync::Sync();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (Committed() && dialog_ != nullptr) Committed()(*dialog_);
  return true;
}
