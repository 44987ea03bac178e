#pragma once

#include <string>
#include <vector>

// Keeps the texts the daily log is given while it lives (on this thread),
// so that a command that failed can tell the user why: the log holds the
// reason a reader or writer stopped at. Captures nest; each sees every
// line written while it exists.
class KLogCapture {
 public:
  KLogCapture();
  ~KLogCapture();
  KLogCapture(const KLogCapture&) = delete;
  KLogCapture& operator=(const KLogCapture&) = delete;

  // The texts in the order they were written, at most MaxLines (the latest).
  const std::vector<std::string>& Lines() const { return lines_; }

  // The last lines written, at most `count`, one a line; empty when none.
  // A reader logs the reason it stopped at last, so one line is the reason.
  std::string Reason(std::size_t count = 1) const;

  // Called by the log for each text it writes.
  static void Record(const char* text, std::size_t length);

  static constexpr std::size_t MaxLines = 64;

 private:
  std::vector<std::string> lines_;
  KLogCapture* outer_;
};

// A failure's message for the user: the text, then the file's name and the
// reason the log was given, each on a line of its own.
std::string FileErrorText(const std::string& text, const std::string& fileName,
                          const KLogCapture& capture);
