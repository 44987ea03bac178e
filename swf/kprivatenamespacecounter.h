#pragma once

#include <cstdint>

// Hands out the numbers that name private namespaces ("_prvNS$<n>nps_").
// One counter serves all the pools of one movie, so that the names stay
// distinct across its DoABC tags; it belongs to whoever prepares that movie,
// and a new one starts at 1 again, so that preparing the same bytes twice
// gives the same names.
class KPrivateNamespaceCounter {
 public:
  // The next number, from 1 up.
  std::int32_t Take() { return next_++; }

 private:
  std::int32_t next_ = 1;
};
