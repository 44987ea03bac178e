// Feeds the material and texture records of the scene document (the
// material record, the texture record and its version-0 form) with outside
// bytes. The first byte picks the reader, the second shifts the record size
// the chunk claims against the bytes that follow. A record that loads is
// saved again, its measuring run must give its size, and the saved bytes
// must load back to the same record.
//
// The seeds in corpus/material_texture_records are the records of the
// objects tests, written field by field: whole, without their optional
// trailing fields, and longer than their fields.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/kstreamutils.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"

namespace {

template <class T>
std::string Saved(const T& object) {
  int measured = 0;
  KCountingStream ignored;
  const bool measuredOk = object.Save(ignored, measured) && ignored.Dropped() == 0;
  std::ostringstream out;
  int size = 0;
  if (!measuredOk || !object.Save(out, size) || size != measured ||
      out.str().size() != static_cast<std::size_t>(size))
    std::abort();
  return out.str();
}

// A loaded record, saved and loaded again, gives the same bytes.
template <class T>
void CheckRoundTrip(const T& loaded, T& again) {
  const std::string bytes = Saved(loaded);
  std::istringstream in(bytes);
  if (!again.Load(in, static_cast<int>(bytes.size())) || Saved(again) != bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int reader = data[0] % 3;
  const int shift = static_cast<std::int8_t>(data[1]);
  const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
  const int claimed = static_cast<int>(body.size()) + shift;
  std::istringstream in(body);

  if (reader == 0) {
    KMaterial material(nullptr, nullptr, 0, "");
    if (material.Load(in, claimed)) {
      KMaterial again(nullptr, nullptr, 0, "");
      CheckRoundTrip(material, again);
    } else {
      Saved(material);
    }
    return 0;
  }
  KTexture texture(nullptr, nullptr, "", 0);
  const bool loaded = reader == 1 ? texture.Load(in, claimed) : texture.LoadParameters(in, claimed);
  if (loaded) {
    KTexture again(nullptr, nullptr, "", 0);
    CheckRoundTrip(texture, again);
  } else {
    Saved(texture);
  }
  return 0;
}
