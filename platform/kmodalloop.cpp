/*
 * Runs a modal dialog once the process's memory limit leaves the room asked for, releasing the
 * memory reserve for as long as the dialog is open if need be, and then hands activation back to
 * the owner's window.
 */
#include "platform/kmodalloop.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include "core/klog.h"
#include "core/kmemoryreserve.h"
#include "core/kmemoryroom.h"
#include "platform/kprompter.h"

bool KModalLoop::TooLittleRoom(std::int64_t room) {
  const std::int64_t left = KMemoryRoom::ProcessLimitRoom();
  // A negative figure counts as room enough.
  return left >= 0 && left < room;
}

bool KModalLoop::MakeRoom(std::int64_t room, bool& lent) {
  lent = false;
  if (!TooLittleRoom(room)) return true;
  lent = KMemoryReserve::ReleaseUnlessRoom(room);
  // Measured again, as the release may not free enough: false can come with lent set, so the
  // caller must pass lent to Restore either way.
  return !TooLittleRoom(room);
}

void KModalLoop::Restore(bool lent) {
  if (lent) KMemoryReserve::Restore();
}

int KModalLoop::Run(QDialog& dialog, std::int64_t room) {
  bool lent = false;
  if (!MakeRoom(room, lent)) {
    Restore(lent);
    WriteErrorLog("KModalLoop::Run Memory error: too little room to show the dialog");
    ShowOutOfMemory(KMemoryShortage::Needing(room), dialog.parentWidget());
    return QDialog::Rejected;
  }
  // The owner may be deleted while the dialog's event loop runs; the QPointer is null then.
  QPointer<QWidget> owner =
      dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : nullptr;
  const int result = dialog.exec();
  Restore(lent);
  // Only a window that can take it: shown, and not under another modal
  // dialog that is still open.
  if (owner != nullptr && owner->isVisible()) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == owner) {
      owner->activateWindow();
    }
  }
  return result;
}
