#include "platform/kprompter.h"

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
  showing = true;
  ShowError(NotEnoughMemoryText, owner);
  showing = false;
}
