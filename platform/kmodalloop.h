#pragma once

class QDialog;

// Runs a dialog's modal loop the way a desktop's window manager ends it:
// when the dialog closes, the window it was shown over gets the
// activation back. A bare X server (or a manager that gives the focus to
// no one) otherwise leaves the program without an active window, and the
// next click into the window is spent on making it active again, which
// closes the drop-down list that click opened.
class KModalLoop {
 public:
  // The dialog's exec() result.
  static int Run(QDialog& dialog);
};
