#pragma once

#include <filesystem>
#include <memory>
#include <string>

class TfrmOmbrisk3D;

// The program's entry: the run's set-up, the main window, the dialogs, the
// document named on the command line and the event loop.
class KProgram {
 public:
  // Returns the exit status: 0 after the main window closed, non-zero when
  // the window could not be built (the reason logged and shown) or an
  // error ended the run. --help and --version print their text and return
  // 0 without a display; an unknown option returns 2 (KCommandLine), with
  // a display or without one. SIGTERM, SIGHUP and SIGINT (Ctrl+C in the
  // terminal) end the run with 128 plus the signal's number once the settings are written and a
  // modified scene is kept (KSessionEnd); the scenes kept so are offered at the next start, after
  // the command line's document. With OMBRISK_QUIT_AFTER_FIRST_PAINT=1 in the environment the run
  // ends once the views have painted their first frame (how start-up is timed).
  static int Run(int argc, char** argv);

  // The start's check that the display gives the views their context (made
  // here, where they will draw with it), before the window is built; false
  // without it. With it, the driver's work for the views' first frames and
  // for what a first import adds to them begins on a thread of its own
  // (KViewsWarmUp), while the window is built.
  static bool PrepareViews();

  // The main window as the program makes it, not yet shown: in the
  // program's font, built with every control, picture and picture list,
  // with its dialogs. Null when the window cannot be built (the part that
  // failed is logged). Needs the application.
  static std::unique_ptr<TfrmOmbrisk3D> CreateMainWindow();

  // What the window opens once its loop runs: the command line's document
  // (none when empty), then the scenes kept in the state folder when the
  // program was last ended, all offered in one question (KSceneRecovery):
  // the first opened unless the document is open, none closed.
  static void OpenAtStart(TfrmOmbrisk3D& window, const std::string& document,
                          const std::filesystem::path& stateFolder);

  // Tells the user why the program cannot go on: in an error box when a
  // window can show one, always on standard error, and in the log.
  static void ReportFatal(const char* text);
};
