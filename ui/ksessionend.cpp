#include "ui/ksessionend.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "core/klog.h"
#include "scene/kscene.h"
#include "ui/kscenerecovery.h"
#include "ui/mainwindow/kdocumentcommands.h"
#include "ui/tfrmombrisk3d.h"

namespace {

constexpr int EndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Whether the program takes the signal up. SIGINT that the program was
// started with ignored stays ignored: a shell starts a program it runs in
// the background of a script so, that Ctrl+C in the terminal meant for the
// script does not reach it.
bool Handled(int number) {
  if (number != SIGINT) return true;
  struct sigaction inherited {};
  return ::sigaction(number, nullptr, &inherited) != 0 || inherited.sa_handler != SIG_IGN;
}

// The pipe the handler writes into and the run reads; made once a process.
int endPipe[2] = {-1, -1};
volatile std::sig_atomic_t received = 0;
// Set while the run keeps its work: a signal then waits for the work.
volatile std::sig_atomic_t keeping = 0;
// When the first signal came, in milliseconds of the monotonic clock.
std::atomic<std::int64_t> firstAt{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "read in the signal handler");

// How long after the first signal a second one is the same end asked again
// (a logout that sends SIGHUP and SIGTERM, a user who presses twice).
constexpr std::int64_t SameEndMs = 2000;

std::int64_t NowMs() {
  std::timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

extern "C" void OnEndSignal(int number) {
  if (received != 0) {
    // The work is being kept, or the first signal came a moment ago: the run
    // ends once the work is kept.
    if (keeping != 0 || NowMs() - firstAt.load() < SameEndMs) return;
    // The run did not take the first up in time: the second ends it as it
    // would have ended without the handlers.
    std::signal(number, SIG_DFL);
    std::raise(number);
    return;
  }
  firstAt.store(NowMs());
  received = number;
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const ssize_t written = ::write(endPipe[1], &byte, 1);
  errno = saved;
}

// While it lives, a signal waits for the work being kept.
class KeepingWork {
 public:
  KeepingWork() { keeping = 1; }
  ~KeepingWork() { keeping = 0; }
  KeepingWork(const KeepingWork&) = delete;
  KeepingWork& operator=(const KeepingWork&) = delete;
};

void SetHandler(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(number, &action, nullptr);
}

}  // namespace

KSessionEnd::KSessionEnd(const std::filesystem::path& stateFolder)
    : EndRun([](int status) { QCoreApplication::exit(status); }), stateFolder_(stateFolder) {
  if (endPipe[0] < 0 && ::pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    WriteErrorLog("KSessionEnd::KSessionEnd Can not make the signals' pipe: %s",
                  std::strerror(errno));
    endPipe[0] = endPipe[1] = -1;
  }
  received = 0;
  if (endPipe[0] >= 0) {
    notifier_ = new QSocketNotifier(endPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { SignalArrived(); });
    for (const int number : EndSignals) {
      if (!Handled(number)) continue;
      SetHandler(number, OnEndSignal);
      handled_.push_back(number);
    }
  }
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(application, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager& manager) { CommitDataRequested(manager); });
    application->installEventFilter(this);
  }
}

KSessionEnd::~KSessionEnd() {
  if (notifier_ != nullptr) {
    for (const int number : handled_) SetHandler(number, SIG_DFL);
  }
}

std::filesystem::path KSessionEnd::KeepWork() {
  if (window_ == nullptr) return {};
  const KeepingWork keepingWork;
  window_->Documents().SaveSettings();
  return KSceneRecovery::Keep(*window_, stateFolder_);
}

bool KSessionEnd::CommitData(bool mayAsk) {
  if (window_ == nullptr) return true;
  if (mayAsk) {
    // As closing the window asks; Cancel keeps the session going.
    if (!window_->Documents().AskSaveChanges()) return false;
    window_->Documents().SaveSettings();
    const KScene* scene = window_->Host().Scene();
    letGo_ = scene != nullptr && scene->IsModified();
  } else {
    KeepWork();
    letGo_ = false;
  }
  committed_ = true;
  return true;
}

bool KSessionEnd::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Quit || watched != QCoreApplication::instance() || !committed_ ||
      ended_) {
    return QObject::eventFilter(watched, event);
  }
  // The session that asked ends the run.
  ended_ = true;
  WriteErrorLog("KSessionEnd::eventFilter The desktop's session ends the program");
  if (window_ != nullptr) {
    const KeepingWork keepingWork;
    window_->Documents().SaveSettings();
    if (!letGo_) KSceneRecovery::Keep(*window_, stateFolder_);
  }
  if (EndRun) EndRun(0);
  return true;
}

void KSessionEnd::SignalArrived() {
  unsigned char bytes[16];
  while (::read(endPipe[0], bytes, sizeof bytes) > 0) {
  }
  if (signal_ != 0 || received == 0) return;
  signal_ = received;
  ended_ = true;
  WriteErrorLog("KSessionEnd::SignalArrived The program is ended by signal %d (%s)", signal_,
                strsignal(signal_));
  KeepWork();
  // Every event loop ends, a dialog's too; the window is not closed (it
  // would ask).
  if (EndRun) EndRun(128 + signal_);
}

void KSessionEnd::CommitDataRequested(QSessionManager& manager) {
  const bool mayAsk = manager.allowsInteraction();
  const bool goOn = CommitData(mayAsk);
  if (mayAsk) manager.release();
  if (!goOn) manager.cancel();
}
