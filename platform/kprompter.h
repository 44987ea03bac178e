#pragma once

#include <string>
#include <utility>

#include "core/kmemory.h"
#include "core/kmemoryshortage.h"

class QWidget;

// Everything the program asks or tells the user in a box of the system's
// kind goes through one prompter: the message boxes and the file dialogs.
// The program uses the real ones (platform/kdialogprompter.h); a test puts a
// scripted one in their place, which answers from a list.
class KPrompter {
 public:
  // The buttons of a message box, as flags; ShowMessage returns one.
  enum Button : int { Ok = 1, Yes = 2, No = 4, Cancel = 8 };
  enum class Icon { None, Question, Information, Warning, Error };

  struct Message {
    std::string caption;
    std::string text;
    Icon icon = Icon::None;
    int buttons = Ok;
    // The button Enter presses; 0 for the box's own choice.
    int defaultButton = 0;
  };

  struct FileRequest {
    bool save = false;
    // "description|*.ext;*.ext2|description|*.ext3": pairs of a description
    // and its patterns.
    std::string filter;
    std::string initialFolder;
    std::string fileName;
    // A save dialog asks before it names a file that exists.
    bool overwritePrompt = false;
    // An open dialog takes only a file that exists.
    bool mustExist = false;
    // The dialog's title; empty: the dialog's own ("Open", "Save As").
    std::string title;
    // Words shown above the files, for a dialog that needs them to be
    // understood (what is asked for and why); empty: none.
    std::string note;
  };

  virtual ~KPrompter() = default;

  // Shows the box owned by the window (null: the main window) until the
  // user answers; the button pressed. A box closed without a button answers
  // Cancel where it has one, else No where it has one, else Ok.
  virtual int ShowMessage(const Message& message, QWidget* owner) = 0;

  // Shows the file dialog; true with the chosen path in fileName, false when
  // the user cancelled.
  virtual bool ChooseFile(const FileRequest& request, QWidget* owner, std::string& fileName) = 0;
};

// The prompter in use: the real boxes unless replaced.
KPrompter& Prompter();
// Puts a prompter in place (null: the real boxes again); the one before.
KPrompter* SetPrompter(KPrompter* prompter);

// The question of the model (core/kmessages.h) goes to the prompter in use:
// title "Question", a question icon, Yes and No; true on Yes. The program
// calls this once at start; the owner the model passes is a QWidget.
void InstallQuestionHandler();

// The error and the information box: title "Error" or "Information", its
// icon and an OK button, owned by the window (null: the main window). The
// result is the button pressed, which callers may ignore.
int ShowError(const std::string& text, QWidget* owner = nullptr);
int ShowInformation(const std::string& text, QWidget* owner = nullptr);

// Tells the user that memory ran out for a step (a command, the program's
// application object, a dialog that could not be built): the shortage's
// words (KMemoryShortage::CommandText, which name the limit that is short
// with its size) in the error box, owned by the window (null: the main
// window), and in the log. The room kept back for the box (KMemoryReserve)
// is given back before anything of the box is made. A failure while that box is up is
// not told again. A box that cannot be shown (the real boxes without room,
// or the box running out itself) is written to standard error instead;
// nothing is thrown at the caller.
void ShowOutOfMemory(const KMemoryShortage& shortage, QWidget* owner = nullptr);

// Runs a command's change of the scene; when memory ran out on the way
// (the change refused itself, or a step inside it gave up), the user is
// told once (ShowOutOfMemory, of the limits as they are then). True when
// memory ran out.
template <class Change>
bool TellIfOutOfMemory(Change&& change, QWidget* owner = nullptr) {
  if (!RanOutOfMemory(std::forward<Change>(change))) return false;
  ShowOutOfMemory(KMemoryShortage::Now(), owner);
  return true;
}
