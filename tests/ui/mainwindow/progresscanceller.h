#pragma once
// While it lives, waits for the window's progress dialog and cancels it by
// a click on its Cancel button, once: the dialog's text must begin with the
// prefix, and `seen` (a screenshot, say) runs before the click. Given
// `ready`, the click waits until it holds (the work has gone so far).

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

#include "ui/kprogressdialog.h"

class ProgressCanceller {
 public:
  explicit ProgressCanceller(QString prefix, std::function<void()> seen = {},
                             std::function<bool()> ready = {})
      : prefix_(std::move(prefix)), seen_(std::move(seen)), ready_(std::move(ready)) {
    poll_.setInterval(20);
    QObject::connect(&poll_, &QTimer::timeout, [this] { Look(); });
    poll_.start();
  }
  // Whether a progress dialog showed (and was cancelled).
  bool Shown() const { return shown_; }

 private:
  void Look() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QProgressDialog*>(widget);
      if (dialog == nullptr || !dialog->isVisible() || shown_) continue;
      if (ready_ && !ready_()) continue;
      shown_ = true;
      poll_.stop();
      EXPECT_TRUE(dialog->labelText().startsWith(prefix_)) << dialog->labelText().toStdString();
      if (seen_) seen_();
      auto* cancel = dialog->findChild<QPushButton*>();
      ASSERT_NE(cancel, nullptr);
      QTest::mouseClick(cancel, Qt::LeftButton);
    }
  }

  QString prefix_;
  std::function<void()> seen_;
  std::function<bool()> ready_;
  QTimer poll_;
  bool shown_ = false;
};

// While it lives, follows the window's progress dialog from the moment it
// is shown. Once the bar has reached `at` thousandths with Cancel enabled
// it clicks Cancel, once, when the work next looks at the window's events
// after the report that showed that value: as a click of the user's does
// that comes while the work goes on between two of its reports (at 1000,
// after the last of them). `seen` runs when the bar is seen there. Once
// the dialog shows its last step (Cancel disabled), it keeps what the
// dialog shows and tries Esc, the window's close and Cancel on it; `at`
// above 1000 never clicks before.
class LateCanceller : public QObject {
 public:
  struct LastStep {
    bool shown = false;
    QString label;
    // Whether the dialog was still up and not cancelled after each try.
    bool stayed = false;
    // What ended it otherwise.
    QString gone;
    QImage picture;
  };

  // `pressOnly`: Cancel is pressed and held, not released.
  explicit LateCanceller(int at, std::function<void()> seen = {}, bool pressOnly = false)
      : at_(at), seen_(std::move(seen)), pressOnly_(pressOnly) {
    QApplication::instance()->installEventFilter(this);
  }
  ~LateCanceller() override { QApplication::instance()->removeEventFilter(this); }

  bool Clicked() const { return clickedAt_ >= 0; }
  // The bar's value the click was made at, -1 without one.
  int ClickedAt() const { return clickedAt_; }
  const LastStep& Last() const { return last_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QProgressDialog*>(watched);
    if (dialog == nullptr) return false;
    if (event->type() == QEvent::Show && dialog != dialog_) {
      dialog_ = dialog;
      auto* bar = dialog->findChild<QProgressBar*>();
      if (bar != nullptr)
        connect(bar, &QProgressBar::valueChanged, this, [this](int value) { Seen(value); });
    }
    auto* cancel = dialog->findChild<QPushButton*>();
    // The last step, looked at in the first event posted to the dialog once
    // it has begun, before it is painted (a picture is not taken while a
    // widget paints).
    const bool posted =
        event->type() == QEvent::UpdateRequest || event->type() == QEvent::LayoutRequest;
    if (dialog == dialog_ && !last_.shown && posted && cancel != nullptr && !cancel->isEnabled() &&
        dialog->isVisible()) {
      last_.shown = true;
      last_.label = dialog->labelText();
      last_.picture = dialog->grab().toImage();
      auto up = [dialog] { return dialog->isVisible() && !dialog->wasCanceled(); };
      QTest::keyClick(dialog, Qt::Key_Escape);
      last_.stayed = up();
      if (!last_.stayed) last_.gone = "Esc";
      dialog->close();
      if (last_.stayed && !up()) last_.gone = "the close button";
      last_.stayed = last_.stayed && up();
      QTest::mouseClick(cancel, Qt::LeftButton);
      if (last_.stayed && !up()) last_.gone = "Cancel";
      last_.stayed = last_.stayed && up();
    }
    return false;
  }

 private:
  void Seen(int value) {
    if (Clicked() || clicking_ || value < at_ || dialog_ == nullptr) return;
    auto* cancel = dialog_->findChild<QPushButton*>();
    if (cancel == nullptr || !cancel->isEnabled()) return;
    clicking_ = true;
    // The report that set the value handles the window's events twice (the
    // modal dialog's setValue, then the report itself), a posted event
    // each time, and the one posted last then waits for the work's next
    // look at its events: the click comes there, as a click of the user's
    // does that comes while the work goes on after the report.
    Post(3, cancel, value);
  }

  void Post(int hops, QPointer<QPushButton> button, int value) {
    QMetaObject::invokeMethod(
        this,
        [this, hops, button, value] {
          if (hops == 2 && seen_) seen_();
          if (hops > 1) {
            Post(hops - 1, button, value);
            return;
          }
          if (button == nullptr || !button->isEnabled()) return;
          clickedAt_ = value;
          if (pressOnly_)
            QTest::mousePress(button, Qt::LeftButton);
          else
            QTest::mouseClick(button, Qt::LeftButton);
        },
        Qt::QueuedConnection);
  }

  int at_;
  std::function<void()> seen_;
  bool pressOnly_;
  QPointer<QProgressDialog> dialog_;
  bool clicking_ = false;
  int clickedAt_ = -1;
  LastStep last_;
};

// While it lives, looks at the screen when the progress dialog has shown its
// last step, right before that step begins (and handles no event until it
// ends): what the window system shows in the dialog's place, beside what the
// dialog draws of itself then (its last step's words, the full bar, Cancel
// disabled). The two are the same picture when the words were on the screen
// before the step began.
class LastStepOnScreen {
 public:
  LastStepOnScreen() {
    KProgressDialog::Committed() = [this](QProgressDialog& dialog) {
      seen_ = true;
      label_ = dialog.labelText();
      auto* cancel = dialog.findChild<QPushButton*>();
      cancelEnabled_ = cancel == nullptr || cancel->isEnabled();
      value_ = dialog.value() == dialog.maximum();
      const QPoint corner = dialog.mapToGlobal(QPoint(0, 0));
      screen_ = dialog.screen()
                    ->grabWindow(0, corner.x(), corner.y(), dialog.width(), dialog.height())
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
      drawn_ = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
  }
  ~LastStepOnScreen() { KProgressDialog::Committed() = nullptr; }
  LastStepOnScreen(const LastStepOnScreen&) = delete;
  LastStepOnScreen& operator=(const LastStepOnScreen&) = delete;

  // Checks what the screen showed; the pictures go into the folder.
  void Check(const QString& words, const QString& folder, const QString& name) const {
    ASSERT_TRUE(seen_) << "the last step never began under a dialog";
    EXPECT_TRUE(label_.endsWith(QLatin1Char('\n') + words)) << label_.toStdString();
    EXPECT_FALSE(cancelEnabled_) << "Cancel enabled for the last step";
    EXPECT_TRUE(value_) << "the bar is not full";
    screen_.save(folder + "/" + name + "_screen.png");
    drawn_.save(folder + "/" + name + "_drawn.png");
    ASSERT_EQ(screen_.size(), drawn_.size());
    qsizetype differing = 0;
    for (int y = 0; y < drawn_.height(); ++y)
      for (int x = 0; x < drawn_.width(); ++x)
        if (screen_.pixel(x, y) != drawn_.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0) << "of " << drawn_.width() * drawn_.height()
                            << " pixels the screen does not show the last step's dialog (" +
                                   name.toStdString() + "_screen.png)";
  }

 private:
  bool seen_ = false;
  QString label_;
  bool cancelEnabled_ = true;
  bool value_ = false;
  QImage screen_;
  QImage drawn_;
};
