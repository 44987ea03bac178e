// Feeds the records of geometry instances and groups (both document
// versions) with outside bytes, saves what was read again and walks its
// matrices. The first byte picks the reader, the second shifts the body
// size the chunk claims against the bytes that follow.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/kmatrix.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int reader = data[0] % 5;
  const int shift = static_cast<int8_t>(data[1]);
  const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::int64_t claimed = static_cast<std::int64_t>(body.size()) + shift;
  std::istringstream in(body);
  std::ostringstream out;
  int written = 0;
  KMatrix m;

  if (reader < 3) {
    // 0 a current instance record; 1 and 2 older parameter chunks.
    KGeometryInstance instance(nullptr, nullptr, "", 0, 0);
    if (reader == 0)
      instance.Load(in, claimed);
    else
      instance.LoadParameters(in, claimed, reader);
    instance.Save(out, written);
    instance.SetFrame(1);
    instance.MultFullMatrix(m, true);
    instance.GetMatrix(1);
    return 0;
  }
  // 3 a current group record, 4 an older one.
  KGeometryGroup group(nullptr, nullptr, "", 0, KMatrix());
  if (reader == 3)
    group.Load(in, claimed);
  else
    group.LoadParameters(in, claimed, 0);
  group.Save(out, written);
  group.SetFrame(1);
  group.MultFullMatrix(m, true);
  group.GetFullMatrixAtFrame(2);
  return 0;
}
