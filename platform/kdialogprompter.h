#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "platform/kprompter.h"

// The real boxes: QMessageBox and QFileDialog, modal, owned by the given
// window or by the main window.
class KDialogPrompter : public KPrompter {
 public:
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
  QWidget* OwnerOf(QWidget* owner) const;
  QPointer<QWidget> mainWindow_;
};
