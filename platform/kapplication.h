#pragma once

#include <QApplication>
#include <cstdint>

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

  // Starts the threads Qt's painting shares large fills and image
  // conversions out to, and keeps them for the program's life. Qt waits for
  // those parts without knowing whether their thread could be started: one
  // started at a memory limit that leaves no room for its stack would hang
  // the paint, and the program with it. Called once the program has
  // started, while there is room.
  static void KeepPaintThreads();

  // The room a paint takes: where a limit of the process leaves less, the
  // memory reserve is given back for the paint (Qt's painting crashes
  // instead of failing when an allocation fails).
  static constexpr std::int64_t PaintRoom = std::int64_t{16} << 20;

  // How many threads painting shares its work out to.
  static constexpr int PaintThreads = 4;
};
