/*
 * Passes each recorded text to every capture alive on the thread. The captures form a stack linked
 * through outer_ with innermost on top, so they must end in the reverse order of their making, as
 * local variables do.
 */
#include "core/klogcapture.h"

#include "core/kmemory.h"

namespace {

thread_local KLogCapture* innermost = nullptr;

}  // namespace

KLogCapture::KLogCapture() : outer_(innermost) { innermost = this; }

KLogCapture::~KLogCapture() { innermost = outer_; }

void KLogCapture::Record(const char* text, std::size_t length) {
  for (KLogCapture* capture = innermost; capture != nullptr; capture = capture->outer_) {
    // The reason is a courtesy: without room it is left out.
    std::vector<std::string>& lines = capture->lines_;
    TryAllocate([&] {
      // At 64 lines the oldest makes way, so the latest are kept.
      if (lines.size() == MaxLines) lines.erase(lines.begin());
      lines.emplace_back(text, length);
    });
  }
}

std::string KLogCapture::Reason(std::size_t count) const {
  std::string reason;
  // Five lines and a count of 2 start at index 3; the test keeps the unsigned subtraction from
  // wrapping.
  const std::size_t first = lines_.size() > count ? lines_.size() - count : 0;
  for (std::size_t i = first; i < lines_.size(); ++i) {
    if (!reason.empty()) reason += '\n';
    reason += lines_[i];
  }
  return reason;
}

std::string FileErrorText(const std::string& text, const std::string& fileName,
                          const KLogCapture& capture) {
  std::string message = text;
  if (!fileName.empty()) message += "\n" + fileName;
  const std::string reason = capture.Reason();
  if (!reason.empty()) message += "\n" + reason;
  return message;
}
