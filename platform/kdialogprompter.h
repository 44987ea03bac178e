#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <cstdint>

#include "platform/kprompter.h"

// The real boxes: QMessageBox and QFileDialog, modal, owned by the given
// window or by the main window. At a memory limit of the process a box
// takes the room kept back for it (KMemoryReserve); one that still has no
// room, or runs out, is written to standard error and answers as a box
// closed without a button. A file dialog without the room it takes
// (KModalLoop::DialogRoom), or that runs out while it is built, is not
// shown, answers as cancelled, and the user is told (ShowOutOfMemory).
class KDialogPrompter : public KPrompter {
 public:
  // The memory a message box may take to show itself.
  static constexpr std::int64_t BoxRoom = std::int64_t{16} << 20;

  static KDialogPrompter& Instance();

  // The window that owns a box asked for without an owner.
  void SetMainWindow(QWidget* window);

  int ShowMessage(const Message& message, QWidget* owner) override;
  bool ChooseFile(const FileRequest& request, QWidget* owner, std::string& fileName) override;

  // Qt's name filters of a filter text: "Images|*.jpg;*.png|All|*.*" gives
  // "Images (*.jpg *.png)" and "All (*.*)". A description without its
  // patterns is dropped.
  static QStringList NameFilters(const std::string& filter);

 private:
  int ShowBox(const Message& message, QWidget* owner);
  bool RunFileDialog(const FileRequest& request, QWidget* owner, std::string& fileName);
  QWidget* OwnerOf(QWidget* owner) const;
  QPointer<QWidget> mainWindow_;
};
