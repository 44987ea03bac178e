#include "core/kmessages.h"

#include <utility>

namespace {

KQuestionHandler& QuestionHandler() {
  static KQuestionHandler handler;
  return handler;
}

}  // namespace

void SetQuestionHandler(KQuestionHandler handler) { QuestionHandler() = std::move(handler); }

bool ShowQuestion(const std::string& text, void* owner) {
  // Take a copy: a handler may replace itself while it runs.
  const KQuestionHandler handler = QuestionHandler();
  if (!handler) return false;
  return handler(text, owner);
}
