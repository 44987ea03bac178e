#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// One zlib stream (header, deflate data, Adler-32) made of bytes compressed
// in pieces on several threads. Each piece is deflated apart, with the 32 KB
// of input before it as its dictionary, and ends on a byte boundary (a sync
// flush; the last piece finishes the stream); the pieces are joined in order
// and their checksums combined. What inflates is the input, byte for byte,
// and the size stays within a few bytes a piece of one-call compression at
// the same level; input of one piece is compressed as one call does it.
//
// The caller's thread only joins the pieces: between pieces it tells the
// share done as progress (KProgress) and stops, the output as it was, once
// the user cancels. The pieces are deflated on up to Threads() helper
// threads (on the caller's thread when none can be started).
class KZlibPieces {
 public:
  // A piece of input is about a megabyte: some tens of milliseconds of
  // deflate, small beside the work of a large stream, large beside a
  // thread's start and the 32 KB dictionary.
  static constexpr std::size_t PieceSize = std::size_t{1} << 20;
  static constexpr unsigned MostThreads = 16;

  // The input up to `end` (from the end of the stretch before it) goes at
  // `level` (0 stores it; Z_DEFAULT_COMPRESSION is -1).
  struct Stretch {
    std::size_t end;
    int level;
  };

  enum class Outcome { Done, Failed, Cancelled };

  // threads 0: Threads().
  explicit KZlibPieces(unsigned threads = 0);

  // Appends the zlib stream of `data` at the default level to `out`.
  Outcome Compress(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) const;
  // The same, each stretch at its own level; the stretches must cover the
  // data in order. The header tells the first stretch's level.
  Outcome Compress(std::span<const std::uint8_t> data, std::span<const Stretch> stretches,
                   std::vector<std::uint8_t>& out) const;

  // The processors the program may run on, 1 to MostThreads.
  static unsigned Threads();

 private:
  unsigned threads_;
};
