#pragma once

#include <set>
#include <string>
#include <unordered_map>

// The identifiers of the ids class of an ActionScript export: each object's
// name becomes an upper-case constant name, unique within one export.
class KAS3Identifiers {
 public:
  // Empties the set; every export starts with it.
  void Clear() {
    identifiers_.clear();
    nextSuffix_.clear();
  }

  // The identifier for an object's name, recorded in the set: each
  // character a-z as its upper-case letter, A-Z and 0-9 as it is, every
  // other character (space, punctuation, letters beyond ASCII) as "_"; "_" in front when
  // that is empty or begins with a digit, which no ActionScript identifier
  // may; then "_1", "_2", ... appended while the identifier is taken.
  std::string MakeAS3Identifier(const std::string& name);

  // True when `name` can stand as an ActionScript class name: an ASCII
  // letter, "_" or "$", then letters, digits, "_" and "$", and not a word
  // the language reserves.
  static bool IsValidAS3Identifier(const std::string& name);

 private:
  std::set<std::string> identifiers_;
  // For each base that was taken, the first suffix not yet found taken: the
  // set only grows during an export, so the search for a free suffix
  // resumes there instead of counting from 1 again.
  std::unordered_map<std::string, unsigned> nextSuffix_;
};
