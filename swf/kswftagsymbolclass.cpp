/*
 * Reads a counted list of character ids and class names, and rebuilds the body from it. The linked
 * pointers of a symbol take no part in either direction.
 */
#include "swf/kswftagsymbolclass.h"

#include "core/klog.h"
#include "swf/kswfextrawdata.h"
#include "swf/kswfmemorybudget.h"

bool KSWFTagSymbolClass::Create(std::int16_t code, std::uint32_t length, bool longForm,
                                KSWFRAWData& reader) {
  if (!KSWFTag::Create(code, length, longForm, reader)) {
    return false;
  }
  std::uint16_t count = 0;
  if (!body_.ReadUI16(count)) {
    return false;
  }
  symbols.clear();
  for (std::uint16_t i = 0; i < count; i++) {
    if (!AppendReadElement(symbols)) {
      return false;
    }
    KSymbolClassSymbol& symbol = symbols.back();
    if (!body_.ReadUI16(symbol.characterId) || !body_.ReadString(symbol.className)) {
      return false;
    }
  }
  return true;
}

bool KSWFTagSymbolClass::PrepareRawData() {
  KSWFExtRAWData writer;
  if (!writer.Create(GetBodySize() > 0 ? GetBodySize() : 2)) {
    return false;
  }
  // The count field is 16 bits wide. Without the check, 70000 symbols would be written as 70000 -
  // 65536 = 4464.
  if (symbols.size() > 0xFFFF || !writer.WriteUI16(static_cast<std::uint16_t>(symbols.size()))) {
    WriteErrorLog("Symbol count write error");
    return false;
  }
  for (const KSymbolClassSymbol& symbol : symbols) {
    if (!writer.WriteUI16(symbol.characterId)) {
      WriteErrorLog("Symbol ID write error");
      return false;
    }
    if (!writer.WriteString(symbol.className)) {
      WriteErrorLog("Symbol name write error");
      return false;
    }
  }
  if (!SetBody(writer)) {
    return false;
  }
  // Comes after SetBody so that the choice of header form is made with the new body in place, as
  // edited names can change its length.
  DecideLongForm();
  return true;
}
