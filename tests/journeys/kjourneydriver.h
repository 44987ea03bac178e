#pragma once

// Drives the real program as a person does: on an X server of its own
// (Xvfb), with real input events through the XTest extension, reading back
// only what a person sees or gets (the screen's pixels, window titles, files).
//
// One driver owns one Xvfb server and at most one running program. Window
// coordinates are relative to the program's main window; screen coordinates
// are the root window's.
#include <sys/types.h>

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class KJourneyDriver {
 public:
  // Key modifiers for PressKey.
  enum Modifier { kShift = 1, kControl = 2, kAlt = 4 };

  KJourneyDriver();
  ~KJourneyDriver();
  KJourneyDriver(const KJourneyDriver&) = delete;
  KJourneyDriver& operator=(const KJourneyDriver&) = delete;

  // Starts the X server (a screen of the size, 24 bits) and connects to
  // it; false with the reason in *why.
  bool StartServer(std::string* why, QSize screen = QSize(1280, 1024));
  // Starts a window manager (openbox) on the server and waits until it
  // manages windows; false with the reason. Without one, nothing frames,
  // places or maximises the program's windows.
  bool StartWindowManager(std::string* why);

  // The program's path: OMBRISK_RELEASE_BINARY from the environment, else
  // the release tree's build/release/ombrisk3d under the source folder.
  static std::string ProgramPath();

  // A fresh home of the program's own (HOME and its XDG folders), kept
  // across StartProgram calls of this driver so that settings and
  // documents survive a restart. Made at the first call.
  const std::string& Home();
  // The documents folder of that home.
  std::string DocumentsFolder();

  // Starts the program with the arguments on this server; false with the
  // reason when it cannot be started.
  bool StartProgram(const std::vector<std::string>& arguments, std::string* why);
  // Waits for a shown top-level window whose title contains the text and
  // makes it the main window of the coordinates; false after the timeout.
  bool WaitForMainWindow(const std::string& titlePart, int milliseconds);
  // The title of the main window, empty without one.
  std::string Title();
  // The titles of every shown top-level window (the main window's dialogs).
  std::vector<std::string> ShownTitles();
  // Waits for a shown top-level window whose title contains the text.
  bool WaitForWindowTitled(const std::string& titlePart, int milliseconds);
  // Waits until no shown top-level window's title contains the text.
  bool WaitForNoWindowTitled(const std::string& titlePart, int milliseconds);
  // Waits until the keyboard goes to a shown top-level window whose title
  // contains the text (the window or one inside it has the input focus).
  bool WaitForKeyboard(const std::string& titlePart, int milliseconds);
  // Where the keyboard is now: the title of the shown top-level window
  // that holds the input focus, or what the server names instead ("no
  // window", "the root window", "the pointer's window", "an untitled
  // window").
  std::string KeyboardHolder();
  // True once the keyboard is in the top-level window at the screen point
  // (a pop-up without a title, say); false after the time.
  bool WaitForKeyboardAt(int x, int y, int milliseconds);
  // Waits until the program has handled every input sent so far: moves the
  // pointer onto whichever of two controls with a hover look it is not on
  // (window coordinates), and waits for that control's look to change.
  bool Barrier(QPoint first, QPoint second, int milliseconds);
  // The main window's place on the screen.
  QRect WindowRect();
  // The place of the main window with the window manager's frame around it
  // (the window's own place without a manager).
  QRect FrameRect();
  // Whether the window manager has the main window maximised.
  bool Maximized();
  // Asks the window manager to maximise the main window or to give it back
  // its own size, as its title bar's button does.
  void SetMaximized(bool maximized);
  // The screen place of a shown top-level window titled with the text,
  // empty without one.
  QRect WindowRectTitled(const std::string& titlePart);

  // Mouse input in window coordinates.
  void MoveTo(int x, int y);
  void Click(int x, int y, int button = 1);
  void DoubleClick(int x, int y);
  // Press at the start, the given number of motion steps, release at the end.
  void Drag(int x0, int y0, int x1, int y1, int steps = 10, int button = 1);
  // Screen coordinates.
  void MoveToScreen(int x, int y);
  void ClickScreen(int x, int y, int button = 1);

  // A key by its keysym (XK_...) with the modifiers (Modifier flags).
  void PressKey(unsigned long keysym, int modifiers = 0);
  // Each character as the key that gives it (Shift where it needs one).
  void TypeText(const std::string& text);

  // Waits until the condition holds, checking it every few milliseconds.
  static bool WaitUntil(const std::function<bool()>& condition, int milliseconds);
  // Waits until the main window's pixels in the rectangle differ from the
  // picture (taken of the same rectangle before).
  bool WaitForChange(const QRect& windowRect, const QImage& before, int milliseconds);
  // Waits until two screenshots of the rectangle, a short time apart, are
  // the same (the window has done its drawing); the last one in *picture.
  bool WaitForSteady(const QRect& windowRect, int milliseconds, QImage* picture = nullptr);

  // The main window's pixels (all of it, or a rectangle in window
  // coordinates), as they are on the screen.
  QImage Screenshot();
  QImage Screenshot(const QRect& windowRect);
  // The whole screen.
  QImage ScreenScreenshot();
  // Writes the picture as <build>/artifacts/journeys/<name>.png.
  static void SaveArtifact(const QImage& picture, const std::string& name);

  // The share of pixels whose channels differ by more than the tolerance.
  static double DifferingShare(const QImage& a, const QImage& b, int tolerance);
  // How many pixels of the picture are near the colour (each channel within
  // the tolerance).
  static int CountNear(const QImage& picture, QRgb colour, int tolerance);

  // The address-space limit (RLIMIT_AS, or with data the data size limit,
  // RLIMIT_DATA) the next StartProgram starts the program under, in bytes;
  // 0 for none.
  void SetStartLimit(std::int64_t bytes, bool data = false);
  // A variable ("NAME=value") the next StartProgram gives the program
  // besides the driver's own (QT_SCALE_FACTOR=1.5, say), or in place of the
  // driver's own of that name (HOME, to share another driver's home).
  void AddProgramVariable(const std::string& assignment) {
    programVariables_.push_back(assignment);
  }
  // Puts the running program's address-space and data limits at what it
  // holds now plus `more` bytes (the program at its limits with 0: not even
  // the room its allocator reserved can be taken any more), or lifts them
  // (a negative `more`); false when they cannot be set. With dataOnly only
  // the data limit is put, the address space left without one.
  bool LimitProgramMemory(std::int64_t more, bool dataOnly = false);

  // Whether the program still runs.
  bool ProgramRunning();
  // Waits for the program to end by itself and gives its exit status (-1
  // after the timeout, 128 + signal when a signal ended it).
  int WaitForExit(int milliseconds);
  // Ends the program if it still runs (killed) and gives its status.
  int KillProgram();
  // Sends the running program the signal (as `kill` does); false when it
  // does not run.
  bool SignalProgram(int signal);
  // What the program wrote on its standard error so far.
  std::string ProgramErrors();

 private:
  // A "<key> <n> kB" line of the program's /proc status, in bytes; -1
  // without it.
  std::int64_t ProgramStatusBytes(const std::string& key);
  void Settle() const;
  void Button(int button, bool down);
  void Key(unsigned long keysym, bool down);
  unsigned long FindWindowTitled(const std::string& titlePart);
  // The shown top-level windows, bottom first: the root's children, or
  // the manager's clients (inside its frames) when one runs.
  std::vector<unsigned long> ShownWindows();
  std::vector<unsigned long> CardinalsOf(unsigned long window, const char* property,
                                         unsigned long type);
  std::string TitleOf(unsigned long window);
  QImage Grab(const QRect& screenRect);

  void* display_ = nullptr;  // Display*
  pid_t server_ = -1;
  pid_t manager_ = -1;
  pid_t program_ = -1;
  int programStatus_ = -1;
  std::int64_t startLimit_ = 0;
  bool startLimitOfData_ = false;
  std::vector<std::string> programVariables_;
  int displayNumber_ = -1;
  unsigned long window_ = 0;
  bool onFirst_ = false;
  std::string home_;
  std::string errorsPath_;
};
