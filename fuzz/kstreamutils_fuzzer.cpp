// Reads fields of every kind from the input, as a scene file reader would,
// and checks the counter against the bytes really consumed; every field
// read back is saved again, in count-only mode or for real, and must count
// (and write) exactly its encoded size.
//
// Input: one byte of mode (bit 0: save in count-only mode, bit 1: read from
// a stream that cannot seek), then records of one kind byte and its field.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>

#include "core/kcolor.h"
#include "core/klog.h"
#include "core/kpoint.h"
#include "core/kstreamutils.h"
#include "core/kuvcoordinates.h"
#include "core/kvector.h"

namespace {

// A stream buffer that hands out its bytes but cannot seek, like a pipe.
class OneWayBuffer : public std::streambuf {
 public:
  OneWayBuffer(const char* data, std::size_t size) {
    char* begin = const_cast<char*>(data);
    setg(begin, begin, begin + size);
  }
  std::size_t Consumed() const { return static_cast<std::size_t>(gptr() - eback()); }
};

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// Saves the value and checks the count and the bytes written.
template <typename T>
std::string Resave(const T& value, bool countOnly, int expectedSize) {
  int counter = 0;
  if (countOnly) {
    KCountingStream counting;
    Check(KStreamUtils::Save(counting, counter, value, "fuzz save"));
    Check(counter == expectedSize && counting.Dropped() == 0);
    return std::string();
  }
  std::ostringstream out(std::ios::binary);
  Check(KStreamUtils::Save(out, counter, value, "fuzz save"));
  Check(counter == expectedSize);
  Check(static_cast<int>(out.str().size()) == expectedSize);
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Failures are logged; a folder that cannot hold files keeps the log quiet.
  SetLogFolder("/dev/null");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const bool countOnly = (data[0] & 1) != 0;
  const bool oneWay = (data[0] & 2) != 0;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const std::size_t length = size - 1;

  OneWayBuffer oneWayBuffer(bytes, length);
  std::istringstream file(std::string(bytes, length), std::ios::binary);
  std::istream oneWayStream(&oneWayBuffer);
  std::istream& in = oneWay ? oneWayStream : static_cast<std::istream&>(file);
  auto consumed = [&]() -> std::size_t {
    if (oneWay) {
      return oneWayBuffer.Consumed();
    }
    const std::streampos at = in.tellg();
    return at == std::streampos(-1) ? length : static_cast<std::size_t>(at);
  };

  int counter = 0;
  while (true) {
    unsigned char kind = 0;
    if (!KStreamUtils::Load(in, counter, &kind, 1, "fuzz kind")) {
      break;
    }
    const std::size_t before = consumed();
    const int counted = counter;
    bool ok = false;
    switch (kind % 11) {
      case 0: {
        bool v = false;
        ok = KStreamUtils::Load(in, counter, v, "fuzz bool");
        if (ok) {
          const std::string saved = Resave(v, countOnly, 1);
          Check(countOnly || saved[0] == (v ? 1 : 0));
        }
        break;
      }
      case 1: {
        int v = 0;
        ok = KStreamUtils::Load(in, counter, v, "fuzz int");
        if (ok) {
          const std::string saved = Resave(v, countOnly, 4);
          Check(countOnly || std::memcmp(saved.data(), bytes + before, 4) == 0);
        }
        break;
      }
      case 2: {
        unsigned v = 0;
        ok = KStreamUtils::Load(in, counter, v, "fuzz unsigned");
        if (ok) {
          const std::string saved = Resave(v, countOnly, 4);
          Check(countOnly || std::memcmp(saved.data(), bytes + before, 4) == 0);
        }
        break;
      }
      case 3: {
        float v = 0;
        ok = KStreamUtils::Load(in, counter, v, "fuzz float");
        if (ok) {
          const std::string saved = Resave(v, countOnly, 4);
          Check(countOnly || std::memcmp(saved.data(), bytes + before, 4) == 0);
        }
        break;
      }
      case 4: {
        std::string v;
        ok = KStreamUtils::Load(in, counter, v, "fuzz string");
        if (ok) {
          Check(v.find('\0') == std::string::npos);
          Check(4 + v.size() <= consumed() - before);
          const std::string saved = Resave(v, countOnly, static_cast<int>(4 + v.size()));
          Check(countOnly || saved.substr(4) == v);
        }
        break;
      }
      case 5: {
        KPoint v;
        ok = KStreamUtils::Load(in, counter, v, "fuzz point");
        if (ok) {
          const std::string saved = Resave(v, countOnly, 12);
          Check(countOnly || std::memcmp(saved.data(), bytes + before, 12) == 0);
        }
        break;
      }
      case 6: {
        KVector v;
        ok = KStreamUtils::Load(in, counter, v, "fuzz vector");
        if (ok) {
          const std::string saved = Resave(v, countOnly, 12);
          Check(countOnly || std::memcmp(saved.data(), bytes + before, 12) == 0);
        }
        break;
      }
      case 7: {
        KUVCoordinates v;
        ok = KStreamUtils::Load(in, counter, v, "fuzz uv");
        if (ok) {
          const std::string saved = Resave(v, countOnly, 8);
          Check(countOnly || std::memcmp(saved.data(), bytes + before, 8) == 0);
        }
        break;
      }
      case 8: {
        KColor v;
        ok = KStreamUtils::Load(in, counter, v, "fuzz colour");
        if (ok) {
          Check(v.a == 1.0f);
          // The top byte is not kept.
          const std::string saved = Resave(v, countOnly, 4);
          Check(countOnly || (std::memcmp(saved.data(), bytes + before, 3) == 0 && saved[3] == 0));
        }
        break;
      }
      case 9: {
        unsigned char n = 0;
        ok = KStreamUtils::Load(in, counter, &n, 1, "fuzz raw size");
        if (ok) {
          char block[256];
          ok = KStreamUtils::Load(in, counter, block, n, "fuzz raw");
          if (ok) {
            KCountingStream counting;
            std::ostringstream written(std::ios::binary);
            std::ostream& out = countOnly ? static_cast<std::ostream&>(counting) : written;
            int size = 0;
            Check(KStreamUtils::Save(out, size, block, n, "fuzz save"));
            Check(size == n && counting.Dropped() == 0);
            Check(written.str() ==
                  (countOnly ? std::string() : std::string(bytes + before + 1, n)));
          }
        }
        break;
      }
      case 10: {
        unsigned n = 0;
        ok = KStreamUtils::Load(in, counter, n, "fuzz skip size") &&
             KStreamUtils::Skip(in, n, "fuzz skip");
        if (ok) {
          // Skipping is not counted.
          Check(counter - counted == 4);
          Check(consumed() - before == 4 + static_cast<std::size_t>(n));
        }
        break;
      }
    }
    if (!ok) {
      break;
    }
    // What a field counts is what it consumed (skipped bytes are not counted).
    if (kind % 11 != 10) {
      Check(static_cast<std::size_t>(counter - counted) == consumed() - before);
    }
  }
  return 0;
}
