#include "platform/kglsharedcontext.h"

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

// Whether an event may reach OpenGL other than through the doors: what
// handles it may run any command (input, timers, queued calls, socket
// notices, closing, deferred deletion), and a command may free buffers
// or textures. Paints reach it through MakeCurrent; moving the mouse,
// hovering, showing and laying out never do.
bool MayReachOpenGL(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::Close:
    case QEvent::Quit:
    case QEvent::Timer:
    case QEvent::MetaCall:
    case QEvent::SockAct:
    case QEvent::SockClose:
    case QEvent::DeferredDelete:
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
  }
  ~Holder() override {
    TakeBack();
    work_ = nullptr;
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

  // The context back on this thread: the work stopped at its step's end.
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
    if (done_) {
      work_ = nullptr;
    } else {
      again_.start(KGLSharedContext::IdleMs);
    }
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (worker_ != nullptr && MayReachOpenGL(event->type())) TakeBack();
    return false;
  }

 private:
  void Start() {
    if (QOpenGLContext::currentContext() == context_) context_->doneCurrent();
    context_->moveToThread(nullptr);
    stop_ = false;
    done_ = false;
    worker_ = QThread::create([this] {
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

  // Once the program has left the context alone for a while.
  void LendAgain() {
    if (worker_ != nullptr || work_ == nullptr) return;
    const auto idle = std::chrono::milliseconds(KGLSharedContext::IdleMs);
    const Clock::duration since = Clock::now() - lastUse_;
    if (since < idle) {
      again_.start(static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(idle - since).count() + 1));
      return;
    }
    Start();
  }

  QOffscreenSurface* surface_ = nullptr;
  QOpenGLContext* context_ = nullptr;
  KGLSharedContext::Work work_;
  QThread* worker_ = nullptr;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  QTimer again_;
  Clock::time_point lastUse_ = Clock::now();
};

Holder* holder = nullptr;
bool failed = false;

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
    QObject::connect(made, &QObject::destroyed, [] { holder = nullptr; });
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
