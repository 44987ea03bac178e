#include "platform/kglsharedcontext.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QOpenGLContext>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "support/glharness.h"

namespace {

// Work that holds the context until it is told to stop, the first time it
// is lent it, and is done the second time.
struct HeldWork {
  std::atomic<int> runs{0};
  std::atomic<bool> running{false};
  std::atomic<bool> ownThread{false};
  std::atomic<bool> contextCurrent{false};
  std::atomic<bool> listSeen{false};
  QOpenGLContext* context = nullptr;
  GLuint list = 0;

  KGLSharedContext::Work Work() {
    return [this](const std::atomic<bool>& stop) {
      ownThread = QThread::currentThread() != qApp->thread();
      contextCurrent = QOpenGLContext::currentContext() == context;
      listSeen = glIsList(list) == GL_TRUE;
      if (++runs > 1) return true;
      running = true;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!stop && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      running = false;
      return false;
    };
  }

  void WaitUntilRunning() const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!running && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

}  // namespace

// Lent, the context is current on a thread of its own, with what the run
// made in it; MakeCurrent stops the work and has it back, current here;
// left alone a while, the program lends it again to the work left over,
// which ends it.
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

  // Left alone, the context goes to the work again; the next door finds
  // it done.
  ASSERT_TRUE(QTest::qWaitFor([&] { return work.runs == 2; }, 10000));
  EXPECT_EQ(KGLSharedContext::MakeCurrent(), context);
  EXPECT_FALSE(KGLSharedContext::Lending());
  EXPECT_EQ(work.runs, 2);
  glDeleteLists(work.list, 1);
}

// A queued call, a timer or input may lead to OpenGL by another way than
// the doors: the context is back before it is handled.
TEST(KGLSharedContext, AnEventThatMayReachOpenGLTakesTheContextBackFirst) {
  OMBRISK_NEED_DISPLAY();
  QOpenGLContext* context = KGLSharedContext::MakeCurrent();
  ASSERT_NE(context, nullptr);
  for (const bool timer : {false, true}) {
    SCOPED_TRACE(timer ? "a timer" : "a queued call");
    HeldWork work;
    work.context = context;
    ASSERT_TRUE(KGLSharedContext::Lend(work.Work()));
    work.WaitUntilRunning();
    bool handled = false;
    bool runningWhenHandled = true;
    bool ownedWhenHandled = false;
    const auto handle = [&] {
      handled = true;
      runningWhenHandled = work.running;
      ownedWhenHandled = context->thread() == QThread::currentThread();
    };
    if (timer) {
      QTimer::singleShot(1, qApp, handle);
    } else {
      QMetaObject::invokeMethod(qApp, handle, Qt::QueuedConnection);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled; }, 10000));
    EXPECT_FALSE(runningWhenHandled);
    EXPECT_TRUE(ownedWhenHandled);
    // The work left over ends it at its next turn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return work.runs == 2; }, 10000));
    EXPECT_EQ(KGLSharedContext::MakeCurrent(), context);
    EXPECT_FALSE(KGLSharedContext::Lending());
  }
}
