#pragma once

#include <QApplication>

// The program's application object. Running out of memory inside an
// event's handler (a file dialog's folder model, a paint, a command) comes
// here as std::bad_alloc and is taken in: the modal dialog the user was in
// is cancelled, the user is told (ShowOutOfMemory), and the program goes on
// with the scene and its undo history as the handler left them. No
// exception passes through Qt's event loop, which would end the program.
class KApplication : public QApplication {
 public:
  KApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};
