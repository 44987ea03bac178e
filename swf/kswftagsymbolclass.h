#pragma once

#include <string>
#include <vector>

#include "swf/kswftag.h"

class KAS3Class;
class KAS3Method;

// One entry of the symbol table: a character id (0 names the main timeline)
// and the fully qualified class name, with the links into the code model
// that preparing the movie fills (never written to the file).
struct KSymbolClassSymbol {
  std::uint16_t characterId = 0;
  std::string className;
  KAS3Class* linkedClass = nullptr;
  KAS3Method* linkedMethod = nullptr;
};

// SymbolClass (code 76): the links of characters to ActionScript classes.
class KSWFTagSymbolClass : public KSWFTag {
 public:
  static constexpr std::int16_t Code = 76;

  bool Create(std::int16_t code, std::uint32_t length, bool longForm, KSWFRAWData& reader) override;
  bool PrepareRawData() override;

  std::vector<KSymbolClassSymbol> symbols;
};
