#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// While a KLogRepeats is in force on a thread, a log line of a kind (its
// text with every number taken as one, so "id 0x12 dropped" and "id 0x34
// dropped" are one kind) written before in the same scope is counted
// instead of written: the first line of each kind goes out as it happens, and when the
// scope ends each kind that came again gets one more line, "<first line>
// (N times in all)". A reader of outside bytes puts one in force for its
// whole read, so that a file of millions of damaged records writes a few
// lines, not millions. Scopes nest; the innermost counts.
class KLogRepeats {
 public:
  // Kinds beyond this many are written as they come.
  static constexpr std::size_t MaxKinds = 256;

  // Quiet: nothing is written while the scope is in force (a trial read
  // whose complaints the real read makes again).
  enum Mode { Counting, Quiet };

  explicit KLogRepeats(Mode mode = Counting);
  ~KLogRepeats();
  KLogRepeats(const KLogRepeats&) = delete;
  KLogRepeats& operator=(const KLogRepeats&) = delete;

  // For the log: true when the line (as formatted) is to be written now:
  // there is no scope, its kind is new or there is no room to count it.
  static bool Admit(const char* text);

 private:
  // The line with every number (decimal, or "0x" and hexadecimal digits)
  // made "#", into kind.
  static void KindOf(std::string_view text, std::string& kind);

  struct Kind {
    std::string kind;
    std::string first;
    long long count;
  };
  static constexpr std::size_t NoKind = static_cast<std::size_t>(-1);

  KLogRepeats* previous_;
  Mode mode_;
  std::vector<Kind> kinds_;
  std::string scratch_;
  // The text of the last line counted or admitted and the place of its kind
  // in kinds_ (NoKind: none), so that the same line again is counted
  // without its kind being made.
  std::string lastText_;
  std::size_t last_ = NoKind;
};
