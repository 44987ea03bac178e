#include "platform/kglsharedcontext.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QOpenGLContext>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "support/glharness.h"

namespace {

// Work that holds the context until it is told to stop, the first time it
// is lent it, and is done the second time; the loop it is given ends then.
struct HeldWork {
  std::atomic<int> runs{0};
  std::atomic<bool> running{false};
  std::atomic<bool> ownThread{false};
  std::atomic<bool> contextCurrent{false};
  std::atomic<bool> listSeen{false};
  QOpenGLContext* context = nullptr;
  GLuint list = 0;
  QPointer<QEventLoop> loop;

  KGLSharedContext::Work Work() {
    return [this](const std::atomic<bool>& stop) {
      ownThread = QThread::currentThread() != qApp->thread();
      contextCurrent = QOpenGLContext::currentContext() == context;
      listSeen = glIsList(list) == GL_TRUE;
      if (++runs > 1) {
        QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
        return true;
      }
      running = true;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!stop && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      running = false;
      return false;
    };
  }

  // Lent the context, and holding it.
  bool LendAndWait(QOpenGLContext* lent) {
    context = lent;
    if (!KGLSharedContext::Lend(Work())) return false;
    WaitUntilRunning();
    return running;
  }

  void WaitUntilRunning() const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!running && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Runs an event loop as the program's own (the work is lent again only
  // when such a loop waits), with first handled in it, until the work is
  // done or ten seconds have gone.
  void RunLoop(const std::function<void()>& first = {}) {
    QEventLoop own;
    loop = &own;
    QTimer::singleShot(10000, &own, &QEventLoop::quit);
    if (first) QTimer::singleShot(0, &own, first);
    own.exec();
  }
};

// Calls handle when the watched object is sent an event of the type.
class KEventProbe : public QObject {
 public:
  KEventProbe(QObject* owner, QEvent::Type type, std::function<void()> handle)
      : QObject(owner), type_(type), handle_(std::move(handle)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_ && handle_) std::exchange(handle_, nullptr)();
    return false;
  }

 private:
  QEvent::Type type_;
  std::function<void()> handle_;
};

}  // namespace

// Lent, the context is current on a thread of its own, with what the run
// made in it; MakeCurrent stops the work and has it back, current here;
// left alone a while, the program's loop lends it again to the work left
// over, which ends it.
TEST(KGLSharedContext, LendsTheContextToAThreadAndTakesItBackAtItsDoor) {
  OMBRISK_NEED_DISPLAY();
  QOpenGLContext* context = KGLSharedContext::MakeCurrent();
  ASSERT_NE(context, nullptr);
  HeldWork work;
  work.context = context;
  work.list = glGenLists(1);
  glNewList(work.list, GL_COMPILE);
  glEndList();

  ASSERT_TRUE(KGLSharedContext::Lend(work.Work()));
  EXPECT_FALSE(KGLSharedContext::Lend([](const std::atomic<bool>&) { return true; }));
  work.WaitUntilRunning();
  ASSERT_TRUE(work.running);
  EXPECT_TRUE(work.ownThread);
  EXPECT_TRUE(work.contextCurrent);
  EXPECT_TRUE(work.listSeen);
  EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);

  EXPECT_EQ(KGLSharedContext::MakeCurrent(), context);
  EXPECT_FALSE(work.running);
  EXPECT_EQ(QOpenGLContext::currentContext(), context);
  EXPECT_EQ(context->thread(), QThread::currentThread());
  EXPECT_TRUE(glIsList(work.list));
  EXPECT_TRUE(KGLSharedContext::Lending());

  // Events handled outside a loop that waits lend nothing.
  QTest::qWait(3 * KGLSharedContext::IdleMs);
  EXPECT_EQ(work.runs, 1);
  work.RunLoop();
  EXPECT_EQ(work.runs, 2);
  EXPECT_EQ(KGLSharedContext::MakeCurrent(), context);
  EXPECT_FALSE(KGLSharedContext::Lending());
  glDeleteLists(work.list, 1);
}

// A queued call, a timer, input or a closing may lead to OpenGL by another
// way than the doors: the context is back before it is handled. Building
// and laying out a widget and hovering reach it through the doors alone,
// and leave the work its context.
TEST(KGLSharedContext, AnEventThatMayReachOpenGLTakesTheContextBackFirst) {
  OMBRISK_NEED_DISPLAY();
  QOpenGLContext* context = KGLSharedContext::MakeCurrent();
  ASSERT_NE(context, nullptr);
  QWidget widget;
  widget.resize(40, 30);
  struct Case {
    const char* name;
    std::function<void(const std::function<void()>&)> post;
  };
  const Case cases[] = {
      {"a queued call",
       [](const std::function<void()>& handle) {
         QMetaObject::invokeMethod(qApp, handle, Qt::QueuedConnection);
       }},
      {"a timer", [](const std::function<void()>& handle) { QTimer::singleShot(1, qApp, handle); }},
      {"a click",
       [&](const std::function<void()>& handle) {
         widget.installEventFilter(new KEventProbe(&widget, QEvent::MouseButtonPress, handle));
         QTest::mouseClick(&widget, Qt::LeftButton);
       }},
      {"a close",
       [&](const std::function<void()>& handle) {
         widget.installEventFilter(new KEventProbe(&widget, QEvent::Close, handle));
         widget.close();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldWork work;
    ASSERT_TRUE(work.LendAndWait(context));
    // What builds and lays out a window leaves the work alone.
    widget.move(10, 10);
    widget.resize(60, 40);
    widget.setWindowTitle(c.name);
    QWidget child(&widget);
    child.show();
    EXPECT_TRUE(work.running);
    bool handled = false;
    bool runningWhenHandled = true;
    bool ownedWhenHandled = false;
    c.post([&] {
      handled = true;
      runningWhenHandled = work.running;
      ownedWhenHandled = context->thread() == QThread::currentThread();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled; }, kEventMs));
    EXPECT_FALSE(runningWhenHandled);
    EXPECT_TRUE(ownedWhenHandled);
    // The work left over ends it at its next turn.
    work.RunLoop();
    EXPECT_EQ(work.runs, 2);
    EXPECT_EQ(KGLSharedContext::MakeCurrent(), context);
    EXPECT_FALSE(KGLSharedContext::Lending());
  }
}

// A loop of a handler's own (a dialog's, a menu's) stands on a handler
// that is half-way: the work is lent the context again only once the
// program's own loop waits.
TEST(KGLSharedContext, IsLentAgainOnlyWhileTheProgramsOwnLoopWaits) {
  OMBRISK_NEED_DISPLAY();
  QOpenGLContext* context = KGLSharedContext::MakeCurrent();
  ASSERT_NE(context, nullptr);
  HeldWork work;
  ASSERT_TRUE(work.LendAndWait(context));
  ASSERT_EQ(KGLSharedContext::MakeCurrent(), context);
  int runsInTheInnerLoop = -1;
  work.RunLoop([&] {
    QEventLoop inner;
    QTimer::singleShot(5 * KGLSharedContext::IdleMs, &inner, &QEventLoop::quit);
    inner.exec();
    runsInTheInnerLoop = work.runs;
  });
  EXPECT_EQ(runsInTheInnerLoop, 1);
  EXPECT_EQ(work.runs, 2);
  EXPECT_EQ(KGLSharedContext::MakeCurrent(), context);
}

// The end of the program's loop gives the work up: no thread has the
// context while the window system goes.
TEST(KGLSharedContext, TheLoopsEndGivesTheWorkUp) {
  OMBRISK_NEED_DISPLAY();
  QOpenGLContext* context = KGLSharedContext::MakeCurrent();
  ASSERT_NE(context, nullptr);
  HeldWork work;
  ASSERT_TRUE(work.LendAndWait(context));
  // The quit's own call takes the context back; the loop's end gives up
  // the work left over, which would otherwise have it again.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_FALSE(work.running);
  EXPECT_FALSE(KGLSharedContext::Lending());
  EXPECT_EQ(context->thread(), QThread::currentThread());
  QTest::qWait(3 * KGLSharedContext::IdleMs);
  EXPECT_EQ(work.runs, 1);
  EXPECT_EQ(KGLSharedContext::MakeCurrent(), context);
}
