#include "platform/kapplication.h"

#include <QDialog>

#include "core/klog.h"
#include "core/kmemory.h"
#include "platform/kprompter.h"

KApplication::KApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  if (TryAllocate([&] { handled = QApplication::notify(receiver, event); })) return handled;
  WriteErrorLog("KApplication::notify Memory error: an event's handler ran out of memory");
  // A dialog left half-built or half-filled is of no use: it goes as if the
  // user had cancelled it, and its command with it.
  if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
    TryAllocate([dialog] { dialog->reject(); });
  ShowOutOfMemory();
  return false;
}
