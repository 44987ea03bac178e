#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <functional>

#include "core/kprogress.h"

class QPushButton;
class QWidget;

// The progress of a long command of the window (opening a document,
// importing a model, publishing): while it lives it is the model's progress
// sink on this thread and the busy cursor shows. A window-modal progress
// dialog with the share done and a Cancel button appears once the work has
// taken longer than ShowAfterMs; every report repaints it and lets the
// window handle its events (at most every RepaintMs), so the window never
// freezes, and Cancel stops the work, which then leaves everything as it
// was. A Cancel pressed since the last report is taken at the work's commit
// (KProgress::Commit); from then on the dialog shows the last step's text
// under its own, and its Cancel, Esc and close button are disabled: that
// step is not stopped.
class KProgressDialog : public KProgress {
 public:
  static constexpr int ShowAfterMs = 400;
  static constexpr int RepaintMs = 30;

  // `lastStep` says what the work does once it has committed.
  KProgressDialog(QWidget* owner, const QString& text, const QString& lastStep);
  ~KProgressDialog() override;

  bool Report(double share) override;
  // What the work does once it has committed, told before it commits
  // (the files a publish writes replace some or none).
  void SetLastStep(const QString& lastStep) { lastStep_ = lastStep; }
  // Whether the user pressed Cancel (the command then says nothing more).
  bool WasCancelled() const { return cancelled_; }

  // Called with the dialog once it shows its last step, on the screen,
  // right before that step begins (where tests look at the screen); none
  // by default.
  static std::function<void(QProgressDialog&)>& Committed();

 protected:
  bool Finish() override;

 private:
  QWidget* owner_;
  QString text_;
  QString lastStep_;
  QPointer<QProgressDialog> dialog_;
  QPointer<QPushButton> cancel_;
  QElapsedTimer started_;
  QElapsedTimer painted_;
  bool cancelled_ = false;
  KProgress::Scope scope_;
};
