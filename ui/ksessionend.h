#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QSessionManager;
class QSocketNotifier;
class TfrmOmbrisk3D;

// How the run ends when the user does not close the window: a logout, or
// SIGTERM, SIGHUP or SIGINT (a `kill`, a terminal that goes, Ctrl+C in the
// terminal the program was started from; a SIGINT the program was started
// with ignored, as a script's background programs are, stays ignored). The
// signals only write a byte into a pipe (all a handler may safely do); the
// pipe is read on the user-interface thread, which writes the settings,
// keeps a modified scene as a recovery copy in the state folder
// (KSceneRecovery) and ends the event loop with 128 plus the signal's
// number. A second signal while the work is kept, or in the moment after
// the first, waits for the work (a logout may send more than one, a user
// may press Ctrl+C twice); a second one that comes later while the first
// is still not taken up (the window's thread busy or hung) ends the
// program at once, as without the handlers. Where the desktop session asks
// before it ends (commitDataRequest), a modified scene is asked about as
// closing the window does, when the session lets the program ask, and a
// Cancel cancels the logout; otherwise it is kept as a recovery copy. The
// settings are written either way. When that session then ends the
// program (its Quit), the event loop ends without the window closing
// again, which would ask once more: what the answer left is written, a
// scene the user chose not to save is let go.
class KSessionEnd : public QObject {
 public:
  // One a run, made after the application object.
  explicit KSessionEnd(const std::filesystem::path& stateFolder);
  ~KSessionEnd() override;
  KSessionEnd(const KSessionEnd&) = delete;
  KSessionEnd& operator=(const KSessionEnd&) = delete;

  // The window whose work is kept; null before it is up (a signal then only
  // ends the loop).
  void SetWindow(TfrmOmbrisk3D* window) { window_ = window; }
  // The signal that ended the run; 0 while none did.
  int Signal() const { return signal_; }
  // Whether the run's end was taken care of here (a signal, the session's
  // Quit after its question): nothing is left to keep.
  bool Ended() const { return ended_; }

  // What the run does before it ends without the window closed: the
  // settings written, a modified scene kept. Returns the copy's path, empty
  // when none was written.
  std::filesystem::path KeepWork();
  // The session's question, with whether the session lets the program ask:
  // false when the user cancelled (the session end is then cancelled).
  bool CommitData(bool mayAsk);

  // What ends the run once a signal's work is done, with the status:
  // QCoreApplication::exit unless replaced (a test's own loop goes on).
  std::function<void(int status)> EndRun;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SignalArrived();
  void CommitDataRequested(QSessionManager& manager);

  std::filesystem::path stateFolder_;
  TfrmOmbrisk3D* window_ = nullptr;
  QSocketNotifier* notifier_ = nullptr;
  // The signals whose handler was set here, given back to the system's at
  // the end.
  std::vector<int> handled_;
  int signal_ = 0;
  bool ended_ = false;
  // The session asked and was not cancelled; the user then chose not to
  // save the scene.
  bool committed_ = false;
  bool letGo_ = false;
};
