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

void ShowOutOfMemory(QWidget* owner) {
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
  if (!TryAllocate([owner] { ShowError(NotEnoughMemoryText, owner); })) {
    // The box itself ran out: its words go where the real boxes put a box
    // they cannot show.
    WriteErrorLog(
        "ShowOutOfMemory Memory error: the box that says memory ran out could not be shown");
    std::fprintf(stderr, "ombrisk3d: Error: %s\n", NotEnoughMemoryText);
  }
  KMemoryReserve::Restore();
}
