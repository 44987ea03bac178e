#include "swf/kswftagsymbolclass.h"

#include "core/klog.h"
#include "swf/kswfextrawdata.h"

bool KSWFTagSymbolClass::Create(int16_t code, uint32_t length, bool longForm, KSWFRAWData& reader) {
  if (!KSWFTag::Create(code, length, longForm, reader)) {
    return false;
  }
  uint16_t count = 0;
  if (!body_.ReadUI16(count)) {
    return false;
  }
  // Each symbol takes at least three bytes (an id and a terminating zero).
  if (uint64_t(count) * 3 > body_.GetRemaining()) {
    return false;
  }
  symbols.assign(count, KSymbolClassSymbol());
  for (KSymbolClassSymbol& symbol : symbols) {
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
  if (symbols.size() > 0xFFFF || !writer.WriteUI16(static_cast<uint16_t>(symbols.size()))) {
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
  DecideLongForm();
  return true;
}
