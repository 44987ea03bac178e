#include "platform/kglsharedcontext.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// Whether an event is known to reach OpenGL through the doors alone, if
// at all: what the building of the window and an idle program see. Any
// other event may lead to a command (input, focus, timers, queued calls,
// socket notices, closing, deferred deletion), and a command may free
// buffers or textures, or make them.
bool LeavesOpenGLToTheDoors(QEvent::Type type) {
  switch (type) {
    case QEvent::Create:
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::ChildRemoved:
    case QEvent::ParentChange:
    case QEvent::ParentAboutToChange:
    case QEvent::DynamicPropertyChange:
    case QEvent::ThreadChange:
    case QEvent::MouseTrackingChange:
    case QEvent::TabletTrackingChange:
    case QEvent::AcceptDropsChange:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::LayoutRequest:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::WindowStateChange:
    case QEvent::WindowTitleChange:
    case QEvent::WindowIconChange:
    case QEvent::ModifiedChange:
    case QEvent::EnabledChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::ApplicationFontChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::LanguageChange:
    case QEvent::LocaleChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ToolTipChange:
    case QEvent::ZOrderChange:
    case QEvent::WinIdChange:
    case QEvent::PlatformSurface:
    case QEvent::ActionAdded:
    case QEvent::ActionChanged:
    case QEvent::ActionRemoved:
    case QEvent::CursorChange:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    // A paint reaches OpenGL through MakeCurrent.
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Paint:
    case QEvent::Expose:
      return true;
    default:
      return false;
  }
}

// The context and its surface, a child of the application object: they go
// with it, while the window system they were made on is still there. While
// the context is lent, it belongs to no thread between the hands that hold
// it (Qt lets a thread take only an object that belongs to none), and the
// holder watches the application's events.
class Holder : public QObject {
 public:
  explicit Holder(QObject* application) : QObject(application) {
    again_.setSingleShot(true);
    QObject::connect(&again_, &QTimer::timeout, this, [this] { LendAgain(); });
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
      QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                       [this] { AboutToBlock(); });
    }
    // The loop's end leaves no thread with the context: the window system
    // goes soon after.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                     [this] { Stop(); });
  }
  ~Holder() override {
    Stop();
    if (context_ != nullptr && QOpenGLContext::currentContext() == context_) {
      context_->doneCurrent();
    }
    delete context_;
    delete surface_;
  }

  bool Make() {
    surface_ = new QOffscreenSurface;
    surface_->create();
    context_ = new QOpenGLContext;
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (shared != nullptr) {
      context_->setShareContext(shared);
    }
    return surface_->isValid() && context_->create() && shared != nullptr &&
           QOpenGLContext::areSharing(context_, shared);
  }

  QOpenGLContext* Context() const { return context_; }
  QOffscreenSurface* Surface() const { return surface_; }
  // The font lists by their pixel height: a screen of another scale
  // needs the font at another size.
  std::map<int, KGLBitmapFont::Lists> fontLists;

  bool Lend(KGLSharedContext::Work work) {
    if (worker_ != nullptr || work_ != nullptr || work == nullptr) return false;
    work_ = std::move(work);
    Start();
    return true;
  }

  bool Lending() const { return work_ != nullptr; }

  // The context back on this thread, current nowhere: the work stopped at
  // its step's end.
  void TakeBack() {
    lastUse_ = Clock::now();
    if (worker_ == nullptr) return;
    stop_ = true;
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    if (QCoreApplication* application = QCoreApplication::instance()) {
      application->removeEventFilter(this);
    }
    context_->moveToThread(thread());
    // A thread that never ran will not run the next time either.
    if (done_ || !started_) {
      work_ = nullptr;
    } else {
      again_.start(KGLSharedContext::IdleMs);
    }
  }

  // The work is given up: the application is ending.
  void Stop() {
    TakeBack();
    work_ = nullptr;
    again_.stop();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The context's own move to the thread and back is told to it there.
    if (QThread::currentThread() != thread()) return false;
    if (worker_ != nullptr && !LeavesOpenGLToTheDoors(event->type())) TakeBack();
    return false;
  }

 private:
  void Start() {
    if (QOpenGLContext::currentContext() == context_) context_->doneCurrent();
    context_->moveToThread(nullptr);
    stop_ = false;
    done_ = false;
    started_ = false;
    worker_ = QThread::create([this] {
      started_ = true;
      context_->moveToThread(QThread::currentThread());
      // A context that cannot be current here leaves the work undone for
      // good: it would fail the same way again.
      bool finished = true;
      if (context_->makeCurrent(surface_)) {
        finished = work_(stop_);
        context_->doneCurrent();
      }
      done_ = finished;
      context_->moveToThread(nullptr);
    });
    QCoreApplication::instance()->installEventFilter(this);
    worker_->start();
  }

  // Once the idle time has passed, the context goes to the work again when
  // the program's own event loop is about to wait: then no handler of this
  // thread is half-way (one that runs a loop of its own, a dialog, a menu,
  // a progress, stands below it), and whatever wakes the loop passes the
  // event filter before it can reach OpenGL.
  void LendAgain() {
    if (!Idle()) {
      const Clock::duration left =
          std::chrono::milliseconds(KGLSharedContext::IdleMs) - (Clock::now() - lastUse_);
      again_.start(static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1));
      return;
    }
    due_ = true;
  }

  void AboutToBlock() {
    if (!due_ || worker_ != nullptr || work_ == nullptr) return;
    if (QThread::currentThread()->loopLevel() != 1) return;
    due_ = false;
    // Used meanwhile: the wait begins again.
    if (!Idle()) {
      LendAgain();
      return;
    }
    Start();
  }

  bool Idle() const {
    return Clock::now() - lastUse_ >= std::chrono::milliseconds(KGLSharedContext::IdleMs);
  }

  QOffscreenSurface* surface_ = nullptr;
  QOpenGLContext* context_ = nullptr;
  KGLSharedContext::Work work_;
  QThread* worker_ = nullptr;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::atomic<bool> started_{false};
  // The idle time has passed: lend at the loop's next wait.
  bool due_ = false;
  QTimer again_;
  Clock::time_point lastUse_ = Clock::now();
};

Holder* holder = nullptr;
bool failed = false;

// An application that ends without its loop's end (a test's) leaves no
// thread with the context either: the routines run before the window
// system goes.
void StopLending() {
  if (holder != nullptr) holder->Stop();
}

}  // namespace

QOpenGLContext* KGLSharedContext::Existing() {
  if (holder == nullptr) return nullptr;
  holder->TakeBack();
  return holder->Context();
}

KGLBitmapFont::Lists KGLSharedContext::FontLists(int pixelHeight,
                                                 KGLBitmapFont::Lists (*build)(int)) {
  if (holder == nullptr) {
    return {};
  }
  KGLBitmapFont::Lists& lists = holder->fontLists[pixelHeight];
  if (lists.bitmaps == 0) {
    lists = build(pixelHeight);
  }
  return lists;
}

QOpenGLContext* KGLSharedContext::MakeCurrent() {
  if (holder == nullptr) {
    if (failed || QCoreApplication::instance() == nullptr) {
      return nullptr;
    }
    auto* made = new Holder(QCoreApplication::instance());
    if (!made->Make()) {
      delete made;
      failed = true;
      return nullptr;
    }
    holder = made;
    qAddPostRoutine(StopLending);
    QObject::connect(made, &QObject::destroyed, [] {
      holder = nullptr;
      qRemovePostRoutine(StopLending);
    });
  }
  holder->TakeBack();
  QOpenGLContext* context = holder->Context();
  if (QOpenGLContext::currentContext() != context && !context->makeCurrent(holder->Surface())) {
    return nullptr;
  }
  return context;
}

bool KGLSharedContext::Lend(Work work) {
  return holder != nullptr && holder->Lend(std::move(work));
}

bool KGLSharedContext::Lending() { return holder != nullptr && holder->Lending(); }
