#include "swf/kzlibpieces.h"

#include <sched.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "core/kmemory.h"
#include "core/kprogress.h"

namespace {

constexpr std::size_t Window = std::size_t{1} << 15;
// A stored piece costs a copy: a sixteenth of a deflated one's progress.
constexpr std::size_t StoredWeight = 16;

struct Piece {
  std::size_t begin = 0;
  std::size_t end = 0;
  int level = Z_DEFAULT_COMPRESSION;
  bool last = false;
  std::vector<std::uint8_t> bytes;
  uLong adler = 1;
  bool ok = false;
  bool done = false;
};

// The level as deflate takes it.
int Level(int level) { return level == Z_DEFAULT_COMPRESSION ? 6 : std::clamp(level, 0, 9); }

// Raw deflate of the piece, after the window of input before it, ending on a
// sync flush or, the last piece, on the stream's final block.
void Deflate(std::span<const std::uint8_t> data, Piece& piece) {
  z_stream z{};
  if (deflateInit2(&z, Level(piece.level), Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  const std::size_t size = piece.end - piece.begin;
  bool ok = true;
  if (piece.begin != 0 && Level(piece.level) != 0) {
    const std::size_t dictionary = std::min(Window, piece.begin);
    ok = deflateSetDictionary(&z, data.data() + piece.begin - dictionary,
                              static_cast<uInt>(dictionary)) == Z_OK;
  }
  // The bound holds the finished stream; a sync flush adds an empty stored
  // block of five bytes at most.
  std::vector<std::uint8_t> bytes;
  if (ok) ok = TryAllocate([&] { bytes.resize(deflateBound(&z, static_cast<uLong>(size)) + 16); });
  if (ok) {
    z.next_in = const_cast<Bytef*>(data.data() + piece.begin);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = bytes.data();
    z.avail_out = static_cast<uInt>(bytes.size());
    const int rc = deflate(&z, piece.last ? Z_FINISH : Z_SYNC_FLUSH);
    ok = piece.last ? rc == Z_STREAM_END : rc == Z_OK && z.avail_in == 0 && z.avail_out != 0;
  }
  deflateEnd(&z);
  if (!ok) return;
  bytes.resize(bytes.size() - z.avail_out);
  // Kept at its size: the pieces deflated ahead of the join hold no more.
  if (!TryAllocate([&] { piece.bytes.assign(bytes.begin(), bytes.end()); })) return;
  piece.adler = adler32(1, data.data() + piece.begin, static_cast<uInt>(size));
  piece.ok = true;
}

// The zlib header of a stream of the level with a 32 KB window.
void PutHeader(int level, std::vector<std::uint8_t>& out) {
  const int deflateLevel = Level(level);
  const unsigned flags = deflateLevel < 2 ? 0 : deflateLevel < 6 ? 1 : deflateLevel == 6 ? 2 : 3;
  unsigned header = (Z_DEFLATED + ((15 - 8) << 4)) << 8 | flags << 6;
  header += 31 - header % 31;
  out.push_back(static_cast<std::uint8_t>(header >> 8));
  out.push_back(static_cast<std::uint8_t>(header));
}

// The pieces of the stretches, none longer than PieceSize; one empty piece
// for empty input.
bool Split(std::span<const std::uint8_t> data, std::span<const KZlibPieces::Stretch> stretches,
           std::vector<Piece>& pieces) {
  return TryAllocate([&] {
    std::size_t begin = 0;
    for (const KZlibPieces::Stretch& stretch : stretches) {
      const std::size_t end = std::min(stretch.end, data.size());
      for (; begin < end; begin = std::min(end, begin + KZlibPieces::PieceSize)) {
        Piece piece;
        piece.begin = begin;
        piece.end = std::min(end, begin + KZlibPieces::PieceSize);
        piece.level = stretch.level;
        pieces.push_back(std::move(piece));
      }
    }
    if (pieces.empty()) pieces.emplace_back();
    pieces.back().last = true;
  });
}

std::size_t WeightOf(const Piece& piece) {
  const std::size_t size = piece.end - piece.begin;
  return Level(piece.level) == 0 ? size / StoredWeight : size;
}

}  // namespace

KZlibPieces::KZlibPieces(unsigned threads)
    : threads_(threads == 0 ? Threads() : std::min(threads, MostThreads)) {}

unsigned KZlibPieces::Threads() {
  // The processors this program may run on (a program started on some of
  // the machine's has those), else the machine's.
  cpu_set_t set;
  CPU_ZERO(&set);
  const int allowed = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
  const unsigned processors =
      allowed > 0 ? static_cast<unsigned>(allowed) : std::thread::hardware_concurrency();
  return std::clamp(processors, 1u, MostThreads);
}

KZlibPieces::Outcome KZlibPieces::Compress(std::span<const std::uint8_t> data,
                                           std::vector<std::uint8_t>& out) const {
  const Stretch whole[] = {{data.size(), Z_DEFAULT_COMPRESSION}};
  return Compress(data, whole, out);
}

KZlibPieces::Outcome KZlibPieces::Compress(std::span<const std::uint8_t> data,
                                           std::span<const Stretch> stretches,
                                           std::vector<std::uint8_t>& out) const {
  const std::size_t start = out.size();
  std::vector<Piece> pieces;
  if (data.size() > 0xFFFFFFFFu || !Split(data, stretches, pieces)) return Outcome::Failed;
  std::size_t total = 0;
  for (const Piece& piece : pieces) total += WeightOf(piece);

  std::mutex mutex;
  std::condition_variable finished;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  const auto work = [&] {
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= pieces.size() || stop.load()) return;
      Deflate(data, pieces[i]);
      const std::lock_guard<std::mutex> lock(mutex);
      pieces[i].done = true;
      finished.notify_all();
    }
  };
  std::vector<std::thread> helpers;
  const std::size_t wanted = std::min<std::size_t>(threads_, pieces.size() > 1 ? pieces.size() : 0);
  try {
    helpers.reserve(wanted);
    while (helpers.size() < wanted) helpers.emplace_back(work);
  } catch (const std::exception&) {
    // Fewer helpers, or none: the caller deflates what they do not.
  }

  Outcome outcome = Outcome::Done;
  uLong adler = 1;
  std::size_t weight = 0;
  if (!TryAllocate([&] { PutHeader(stretches.empty() ? -1 : stretches.front().level, out); }))
    outcome = Outcome::Failed;
  for (std::size_t i = 0; i < pieces.size() && outcome == Outcome::Done; ++i) {
    Piece& piece = pieces[i];
    if (helpers.empty()) {
      next.store(i + 1);
      Deflate(data, piece);
    } else {
      std::unique_lock<std::mutex> lock(mutex);
      finished.wait(lock, [&] { return piece.done; });
    }
    // The last piece makes room for the checksum after it too: its four
    // bytes would otherwise move the whole stream into a block of twice
    // its size, after the last progress.
    if (!piece.ok || !TryAllocate([&] {
          if (piece.last) out.reserve(out.size() + piece.bytes.size() + 4);
          out.insert(out.end(), piece.bytes.begin(), piece.bytes.end());
        })) {
      outcome = Outcome::Failed;
      break;
    }
    std::vector<std::uint8_t>().swap(piece.bytes);
    adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.end - piece.begin));
    weight += WeightOf(piece);
    if (!KProgress::Step(total == 0 ? 1.0 : static_cast<double>(weight) / total))
      outcome = Outcome::Cancelled;
  }
  stop.store(true);
  for (std::thread& helper : helpers) helper.join();
  if (outcome == Outcome::Done && !TryAllocate([&] {
        for (int shift = 24; shift >= 0; shift -= 8)
          out.push_back(static_cast<std::uint8_t>(adler >> shift));
      }))
    outcome = Outcome::Failed;
  if (outcome != Outcome::Done) out.resize(start);
  return outcome;
}
