#pragma once

// The program's entry: the run's set-up, the main window, the dialogs, the
// document named on the command line and the event loop.
class KProgram {
 public:
  // Returns the exit status: 0 after the main window closed, non-zero when
  // the window could not be built (the reason logged and shown) or an
  // error ended the run. With OMBRISK_QUIT_AFTER_FIRST_PAINT=1 in the
  // environment the run ends once the views have painted their first frame
  // (how start-up is timed).
  static int Run(int argc, char** argv);

  // Tells the user why the program cannot go on: in an error box when a
  // window can show one, always on standard error, and in the log.
  static void ReportFatal(const char* text);
};
