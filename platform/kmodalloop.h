#pragma once

#include <cstdint>

class QDialog;

// Runs a dialog's modal loop the way a desktop's window manager ends it:
// when the dialog closes, the window it was shown over gets the
// activation back. A bare X server (or a manager that gives the focus to
// no one) otherwise leaves the program without an active window, and the
// next click into the window is spent on making it active again, which
// closes the drop-down list that click opened.
class KModalLoop {
 public:
  // The memory a dialog may take to show itself (its windows, icons,
  // fonts, a file dialog's folder model and its thread). Where a limit of
  // the process leaves less, the libraries under the dialog crash instead
  // of failing.
  static constexpr std::int64_t DialogRoom = std::int64_t{64} << 20;

  // The dialog's exec() result. Where a limit of the process leaves less
  // than `room`, the dialog is lent the room kept back for the boxes
  // (KMemoryReserve); where that is not enough either, the dialog is not
  // shown: the user is told that memory ran out, what the dialog takes and
  // what the limit leaves (ShowOutOfMemory), and the result is
  // QDialog::Rejected.
  static int Run(QDialog& dialog, std::int64_t room = DialogRoom);

  // Whether a limit of the process leaves less than `room`.
  static bool TooLittleRoom(std::int64_t room);
  // Whether a limit leaves `room`, once the room kept back is lent where it
  // would not; lent says whether it was, to be taken again (Restore) once
  // the dialog is done.
  static bool MakeRoom(std::int64_t room, bool& lent);
  // Gives the room back to the reserve when it was lent.
  static void Restore(bool lent);
};
