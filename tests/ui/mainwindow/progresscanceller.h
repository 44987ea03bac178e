#pragma once
// While it lives, waits for the window's progress dialog and cancels it by
// a click on its Cancel button, once: the dialog's text must begin with the
// prefix, and `seen` (a screenshot, say) runs before the click. Given
// `ready`, the click waits until it holds (the work has gone so far).

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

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
