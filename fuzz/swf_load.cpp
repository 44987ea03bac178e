// Loads arbitrary bytes as a movie (FWS or CWS). A movie that loads is
// serialised, loaded again from its own output and serialised once more:
// the second output must equal the first.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/klog.h"
#include "swf/kswf.h"

namespace {

std::vector<std::uint8_t> WithHeader(const std::vector<std::uint8_t>& body, std::uint8_t version) {
  std::vector<std::uint8_t> file = {'F', 'W', 'S', version};
  std::uint32_t length = static_cast<std::uint32_t>(body.size() + 8);
  for (int i = 0; i < 4; i++) {
    file.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
  }
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static bool quiet = [] {
    SetLogFolder("/dev/null/none");  // the log goes nowhere
    return true;
  }();
  (void)quiet;
  if (size > 0xFFFFFFFFu) {
    return 0;
  }
  KSWF movie;
  if (!movie.LoadFromMemory(data, static_cast<std::uint32_t>(size))) {
    return 0;
  }
  std::vector<std::uint8_t> first;
  if (!movie.BuildBody(first)) {
    return 0;
  }
  std::vector<std::uint8_t> file = WithHeader(first, movie.GetVersion());
  KSWF again;
  if (!again.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size()))) {
    std::abort();
  }
  std::vector<std::uint8_t> second;
  if (!again.BuildBody(second) || second != first) {
    std::abort();
  }
  return 0;
}
