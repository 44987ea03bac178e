#pragma once

#include <cstddef>
#include <string>
#include <vector>

// While a KLogRepeats is in force on a thread, a log line of a kind (its
// format text) written before in the same scope is counted instead of
// written: the first line of each kind goes out as it happens, and when the
// scope ends each kind that came again gets one more line, "<first line>
// (N times in all)". A reader of outside bytes puts one in force for its
// whole read, so that a file of millions of damaged records writes a few
// lines, not millions. Scopes nest; the innermost counts.
class KLogRepeats {
 public:
  // Kinds beyond this many are written as they come.
  static constexpr std::size_t MaxKinds = 256;

  KLogRepeats();
  ~KLogRepeats();
  KLogRepeats(const KLogRepeats&) = delete;
  KLogRepeats& operator=(const KLogRepeats&) = delete;

  // For the log: true when the line of this kind is to be written now
  // (there is no scope, the kind is new or there is no room to count it);
  // the text is the line as formatted.
  static bool Admit(const char* format, const char* text);

 private:
  struct Kind {
    const char* format;
    std::string first;
    long long count;
  };
  KLogRepeats* previous_;
  std::vector<Kind> kinds_;
};
