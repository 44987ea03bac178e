#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KAS3Class;
class KSWFTag;

// One entry of a movie's character dictionary: a timeline (the main one, or
// a sprite's) with its placements as children, or one placement.
class KSWFDictionaryElement {
 public:
  KSWFDictionaryElement() = default;
  KSWFDictionaryElement(const KSWFDictionaryElement&) = delete;
  KSWFDictionaryElement& operator=(const KSWFDictionaryElement&) = delete;

  KSWFTag* tag = nullptr;  // the placement or sprite; null for the main timeline; not owned
  std::uint16_t characterId = 0;
  std::string name;          // a placement's instance name
  KAS3Class* cls = nullptr;  // linked by the symbol classes; not owned
  std::vector<std::unique_ptr<KSWFDictionaryElement>> children;
};
