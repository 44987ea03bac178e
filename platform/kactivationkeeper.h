#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps the program active when one of its dialogs or pop-up windows goes
// away: the window is handed the activation back before the closed one
// leaves the screen. Without it a bare X server (or a window manager that
// gives the focus back to no one) leaves the program without an active
// window, and the next click into it only makes the window active again,
// which closes the pop-up that click opened.
class KActivationKeeper : public QObject {
 public:
  // Watches the application's windows for the main window; once for the
  // program, later calls only change the window.
  static void Install(QWidget* mainWindow);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  KActivationKeeper() = default;
  QPointer<QWidget> main_;
};
