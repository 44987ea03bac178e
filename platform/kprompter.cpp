#include "platform/kprompter.h"

#include <cstdio>

#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kmemoryreserve.h"
#include "core/kmessages.h"
#include "platform/kdialogprompter.h"

namespace {

KPrompter*& Current() {
  static KPrompter* current = nullptr;
  return current;
}

// The bound's kind in the words of the shell and the system, without the
// heap.
const char* KindName(KMemoryRoom::Kind kind) {
  switch (kind) {
    case KMemoryRoom::Kind::AddressSpace:
      return "ulimit -v";
    case KMemoryRoom::Kind::DataSize:
      return "ulimit -d";
    case KMemoryRoom::Kind::ControlGroup:
      return "the control group's";
    case KMemoryRoom::Kind::Machine:
    case KMemoryRoom::Kind::Unknown:
      break;
  }
  return "the machine's memory";
}

}  // namespace

KPrompter& Prompter() {
  if (KPrompter* prompter = Current()) return *prompter;
  return KDialogPrompter::Instance();
}

KPrompter* SetPrompter(KPrompter* prompter) {
  KPrompter* previous = Current();
  Current() = prompter;
  return previous;
}

void InstallQuestionHandler() {
  SetQuestionHandler([](const std::string& text, void* owner) {
    KPrompter::Message message;
    message.caption = "Question";
    message.text = text;
    message.icon = KPrompter::Icon::Question;
    message.buttons = KPrompter::Yes | KPrompter::No;
    return Prompter().ShowMessage(message, static_cast<QWidget*>(owner)) == KPrompter::Yes;
  });
}

int ShowError(const std::string& text, QWidget* owner) {
  KPrompter::Message message;
  message.caption = "Error";
  message.text = text;
  message.icon = KPrompter::Icon::Error;
  return Prompter().ShowMessage(message, owner);
}

int ShowInformation(const std::string& text, QWidget* owner) {
  KPrompter::Message message;
  message.caption = "Information";
  message.text = text;
  message.icon = KPrompter::Icon::Information;
  return Prompter().ShowMessage(message, owner);
}

void ShowOutOfMemory(const KMemoryShortage& shortage, QWidget* owner) {
  static bool showing = false;
  if (showing) return;
  // Set while the box is up, however it ends.
  struct Showing {
    Showing() { showing = true; }
    ~Showing() { showing = false; }
    Showing(const Showing&) = delete;
    Showing& operator=(const Showing&) = delete;
  } up;
  // At the exact limit not even the box's text can be made until the room
  // kept back for the box is free: it is given back first.
  KMemoryReserve::Release();
  std::string text;
  if (!TryAllocate([&] {
        text = shortage.CommandText();
        // The words the user is told, for the one who reads the log.
        WriteErrorLog("ShowOutOfMemory %s", text.c_str());
        ShowError(text, owner);
      })) {
    // The box itself ran out: its words go where the real boxes put a box
    // they cannot show.
    WriteErrorLog(
        "ShowOutOfMemory Memory error: the box that says memory ran out could not be shown");
    if (!text.empty()) {
      std::fprintf(stderr, "ombrisk3d: Error: %s\n", text.c_str());
    } else {
      // Not even the words could be made: the limit by its figures.
      const KMemoryRoom::Bound& bound = shortage.Bound();
      std::fprintf(stderr,
                   "ombrisk3d: Error: Not enough memory: the limit that is short (%s) is %lld "
                   "bytes. The scene is kept.\n",
                   KindName(bound.kind), static_cast<long long>(bound.limit));
    }
  }
  KMemoryReserve::Restore();
}
