#include "platform/kapplication.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <memory>

#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kmemoryreserve.h"
#include "platform/kprompter.h"

KApplication::KApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // An idle painting thread waits for the next part for ever instead of
  // ending, so that no thread has to be started again later.
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setMaxThreadCount(PaintThreads);
  pool->setExpiryTimeout(-1);
}

void KApplication::KeepPaintThreads() {
  QThreadPool* pool = QThreadPool::globalInstance();
  // Each part holds its thread until every part has one (or a second has
  // passed), so that each starts a thread of its own; nothing here waits
  // for them.
  auto started = std::make_shared<std::atomic<int>>(0);
  for (int i = 0; i < PaintThreads; ++i) {
    pool->start([started] {
      started->fetch_add(1);
      const QDeadlineTimer until(1000);
      while (started->load() < PaintThreads && !until.hasExpired()) QThread::msleep(1);
    });
  }
}

bool KApplication::notify(QObject* receiver, QEvent* event) {
  // Qt's raster painting does not check what it allocates (the spans of a
  // clip, for one) and crashes where an allocation fails: a paint the
  // process limit leaves too little room for is given the reserve, which
  // is taken again once the paint is done. The paints inside it find the
  // room already given.
  const bool paint = event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest ||
                     event->type() == QEvent::UpdateLater || event->type() == QEvent::Expose;
  const bool lent = paint && KMemoryReserve::ReleaseUnlessRoom(PaintRoom);
  bool handled = false;
  const bool done = TryAllocate([&] { handled = QApplication::notify(receiver, event); });
  if (lent) KMemoryReserve::Restore();
  if (done) return handled;
  WriteErrorLog("KApplication::notify Memory error: an event's handler ran out of memory");
  // A dialog left half-built or half-filled is of no use: it goes as if the
  // user had cancelled it, and its command with it.
  if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
    TryAllocate([dialog] { dialog->reject(); });
  ShowOutOfMemory(KMemoryShortage::Now());
  return false;
}
