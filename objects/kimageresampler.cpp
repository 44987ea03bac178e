#include "objects/kimageresampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <thread>

#include "core/kmemory.h"

// Every product and sum below is rounded on its own: a fused multiply-add
// would round once and change the bytes from one build to another.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace {

// Pictures of at least this many pixels, old and new together, are made in
// bands on up to MostBands threads.
constexpr std::uint64_t BandedPixels = std::uint64_t{1} << 19;
constexpr unsigned MostBands = 4;

// Four channels of a pixel in single precision; a picture of three
// channels leaves the fourth at 0.
using Pixel = float __attribute__((vector_size(16)));

using Lanes = int __attribute__((vector_size(16)));
using Quad = unsigned char __attribute__((vector_size(4)));

// The bytes of four channels: each clamped to [0, 1], scaled to 255 and
// rounded half up. A float below 2^23 less its truncation is exact, so the
// rounding is that of the exact value.
Lanes Bytes(Pixel v) {
  const Pixel zero = {0.0f, 0.0f, 0.0f, 0.0f};
  const Pixel one = {1.0f, 1.0f, 1.0f, 1.0f};
  const Lanes below = v < zero;
  v = reinterpret_cast<Pixel>(reinterpret_cast<Lanes>(v) & ~below);
  const Lanes above = v > one;
  v = reinterpret_cast<Pixel>((reinterpret_cast<Lanes>(v) & ~above) |
                              (reinterpret_cast<Lanes>(one) & above));
  const Pixel scaled = v * 255.0f;
  const Lanes whole = __builtin_convertvector(scaled, Lanes);
  const Pixel half = {0.5f, 0.5f, 0.5f, 0.5f};
  // The comparison gives -1 where the fraction is a half or more.
  return whole - (scaled - __builtin_convertvector(whole, Pixel) >= half);
}

// The filters' support is two pixels of the side they are measured on.
constexpr float Support = 2.0f;
// The weights a new or source pixel has room for before its neighbour's.
constexpr int Width = 4;
// Added to every opacity before it weights the colours, so that a fully
// transparent pixel still carries its colour (which the division by the
// opacity at the end gives back).
constexpr float OpacityFloor = 0x1p-80f;

float CatmullRom(float x) {
  x = std::fabs(x);
  if (x < 1.0f) return 1 - x * x * (2.5f - 1.5f * x);
  if (x < 2.0f) return 2 - x * (4 + x * (0.5f * x - 2.5f));
  return 0.0f;
}

float Mitchell(float x) {
  x = std::fabs(x);
  if (x < 1.0f) return (16 + x * x * (21 * x - 36)) / 18;
  if (x < 2.0f) return (32 + x * (-60 + x * (36 - 7 * x))) / 18;
  return 0.0f;
}

struct Span {
  int n0;
  int n1;
};

int Clamp(int n, int size) { return n < 0 ? 0 : n >= size ? size - 1 : n; }

// The weights of a growing side, one group of up to Width (a fifth spills
// into the next group, which overwrites it) for each new pixel: the
// Catmull-Rom spline around the new pixel's centre in source pixels, the
// leading zero weights dropped, the rest made to add up to one, the
// trailing zeros dropped.
KImageResampler::Taps GrowingTaps(int from, int to) {
  const float scale = static_cast<float>(to) / static_cast<float>(from);
  const float radius = Support * scale;
  std::vector<float> weights(static_cast<std::size_t>(to) * Width + Width + 1, 0.0f);
  std::vector<Span> spans(static_cast<std::size_t>(to));
  for (int n = 0; n < to; ++n) {
    const float centre = static_cast<float>(n) + 0.5f;
    const float low = (centre - radius) / scale;
    const float high = (centre + radius) / scale;
    const float sourceCentre = centre / scale;
    int first = static_cast<int>(std::floor(double(low) + 0.5));
    const int last = static_cast<int>(std::floor(double(high) - 0.5));
    float* group = &weights[static_cast<std::size_t>(n) * Width];
    Span& span = spans[static_cast<std::size_t>(n)];
    span = {first, last};
    float total = 0.0f;
    for (int i = 0; i <= last - first; ++i) {
      const float pixelCentre = static_cast<float>(i + first) + 0.5f;
      group[i] = CatmullRom(sourceCentre - pixelCentre);
      if (i == 0 && group[i] == 0.0f) {
        span.n0 = ++first;
        --i;
        continue;
      }
      total += group[i];
    }
    const float factor = 1 / total;
    for (int i = 0; i <= last - first; ++i) group[i] *= factor;
    for (int i = last - first; i >= 0; --i) {
      if (group[i] != 0.0f) break;
      span.n1 = span.n0 + i - 1;
    }
  }
  KImageResampler::Taps taps;
  taps.First.reserve(static_cast<std::size_t>(to) + 1);
  for (int n = 0; n < to; ++n) {
    taps.First.push_back(taps.Source.size());
    const Span& span = spans[static_cast<std::size_t>(n)];
    for (int k = span.n0; k <= span.n1; ++k) {
      taps.Source.push_back(k);
      taps.Weight.push_back(weights[static_cast<std::size_t>(n) * Width + (k - span.n0)]);
    }
  }
  taps.First.push_back(taps.Source.size());
  return taps;
}

// The weights of a side that shrinks or keeps its length, one group for
// each source pixel (with margins beyond both ends, which repeat the edge
// pixels): the Mitchell filter around the source pixel's centre in new
// pixels, the trailing zeros dropped; then for each new pixel the weights
// it takes made to add up to one; then each group's leading zeros and new
// pixels before the first dropped.
KImageResampler::Taps ShrinkingTaps(int from, int to) {
  const float scale = static_cast<float>(to) / static_cast<float>(from);
  const float radius = Support / scale;
  const int margin = static_cast<int>(std::ceil(double(Support * 2 / scale))) / 2;
  const int count = from + 2 * margin;
  std::vector<float> weights(static_cast<std::size_t>(count) * Width + Width + 1, 0.0f);
  std::vector<Span> spans(static_cast<std::size_t>(count));
  auto weight = [&](int j, int i) -> float& {
    return weights[static_cast<std::size_t>(j) * Width + static_cast<std::size_t>(i)];
  };
  for (int n = 0; n < count; ++n) {
    const float centre = static_cast<float>(n - margin) + 0.5f;
    const float low = (centre - radius) * scale;
    const float high = (centre + radius) * scale;
    const float newCentre = centre * scale;
    const int first = static_cast<int>(std::floor(double(low) + 0.5));
    const int last = static_cast<int>(std::floor(double(high) - 0.5));
    Span& span = spans[static_cast<std::size_t>(n)];
    span = {first, last};
    for (int i = 0; i <= last - first; ++i) {
      const float pixelCentre = static_cast<float>(i + first) + 0.5f;
      weight(n, i) = Mitchell(pixelCentre - newCentre) * scale;
    }
    for (int i = last - first; i >= 0; --i) {
      if (weight(n, i) != 0.0f) break;
      span.n1 = span.n0 + i - 1;
    }
  }
  // A group's span is at most Width + 1 long, so the groups that can hold
  // new pixel i start at i - Width or later; the earlier ones are passed
  // once for all.
  int from0 = 0;
  for (int i = 0; i < to; ++i) {
    while (from0 < count && spans[static_cast<std::size_t>(from0)].n0 < i - Width) ++from0;
    float total = 0.0f;
    for (int j = from0; j < count; ++j) {
      const Span& span = spans[static_cast<std::size_t>(j)];
      if (i >= span.n0 && i <= span.n1)
        total += weight(j, i - span.n0);
      else if (i < span.n0)
        break;
    }
    const float factor = 1 / total;
    for (int j = from0; j < count; ++j) {
      const Span& span = spans[static_cast<std::size_t>(j)];
      if (i >= span.n0 && i <= span.n1)
        weight(j, i - span.n0) *= factor;
      else if (i < span.n0)
        break;
    }
  }
  const std::size_t end = weights.size();
  for (int j = 0; j < count; ++j) {
    Span& span = spans[static_cast<std::size_t>(j)];
    int skip = 0;
    while (static_cast<std::size_t>(j) * Width + skip < end && weight(j, skip) == 0.0f) ++skip;
    span.n0 += skip;
    while (span.n0 < 0) {
      ++span.n0;
      ++skip;
    }
    const int kept = std::min(Width, span.n1 - span.n0 + 1);
    for (int i = 0; i < kept && i + skip < Width; ++i) weight(j, i) = weight(j, i + skip);
  }
  for (Span& span : spans) span.n1 = std::min(span.n1, to - 1);

  // The sums of new pixel k take the groups in source order.
  KImageResampler::Taps taps;
  taps.First.assign(static_cast<std::size_t>(to) + 1, 0);
  for (const Span& span : spans)
    for (int k = span.n0; k <= span.n1; ++k) ++taps.First[static_cast<std::size_t>(k) + 1];
  for (int k = 0; k < to; ++k) taps.First[k + 1] += taps.First[k];
  taps.Source.resize(taps.First.back());
  taps.Weight.resize(taps.First.back());
  std::vector<std::size_t> at(taps.First.begin(), taps.First.end() - 1);
  for (int j = 0; j < count; ++j) {
    const Span& span = spans[static_cast<std::size_t>(j)];
    for (int k = span.n0; k <= span.n1; ++k) {
      const std::size_t t = at[static_cast<std::size_t>(k)]++;
      taps.Source[t] = j - margin;
      taps.Weight[t] = weight(j, k - span.n0);
    }
  }
  return taps;
}

// The source rows filtered along their length, in a window of slots that
// the rows needed by a new row take in turn.
struct RowWindow {
  std::vector<Pixel> rows;
  std::vector<long> held;  // the source row in each slot, or -1
  std::size_t slots = 1;
  std::size_t width = 0;
};

// The weights along the rows laid out for the filtering: new pixel x sums
// the Span source pixels from Start[x] on (in a row padded with copies of
// the edge pixels by Pad on the left), with weights Weight[x * Span ...],
// 0 where a pixel of the run has none. A term of weight 0 adds 0, which
// leaves the sum as it is, so the sums are those of the taps.
struct RowTaps {
  std::vector<int> Start;
  // Each weight in all four lanes.
  std::vector<Pixel> Weight;
  int Span = 1;
  int Pad = 0;
  int PaddedWidth = 0;
};

RowTaps LayOut(const KImageResampler::Taps& taps, int width) {
  RowTaps out;
  const std::size_t count = taps.First.size() - 1;
  int low = 0;
  int high = width - 1;
  for (std::size_t x = 0; x < count; ++x) {
    const std::size_t a = taps.First[x];
    const std::size_t b = taps.First[x + 1];
    if (a == b) continue;
    out.Span = std::max(out.Span, taps.Source[b - 1] - taps.Source[a] + 1);
    low = std::min(low, taps.Source[a]);
  }
  out.Pad = -low;
  out.Start.assign(count, out.Pad);
  out.Weight.assign(count * static_cast<std::size_t>(out.Span), Pixel{0.0f, 0.0f, 0.0f, 0.0f});
  for (std::size_t x = 0; x < count; ++x) {
    const std::size_t a = taps.First[x];
    const std::size_t b = taps.First[x + 1];
    if (a == b) continue;
    const int first = taps.Source[a];
    out.Start[x] = first + out.Pad;
    high = std::max(high, first + out.Span - 1);
    for (std::size_t t = a; t < b; ++t)
      out.Weight[x * static_cast<std::size_t>(out.Span) +
                 static_cast<std::size_t>(taps.Source[t] - first)] =
          Pixel{taps.Weight[t], taps.Weight[t], taps.Weight[t], taps.Weight[t]};
  }
  out.PaddedWidth = out.Pad + high + 1;
  return out;
}

// The sum of span terms of a run, for spans known when compiling.
template <int N>
void FilterRow(const Pixel* padded, const RowTaps& taps, Pixel* row, std::size_t count) {
  const int span = N > 0 ? N : taps.Span;
  const Pixel* weight = taps.Weight.data();
  for (std::size_t x = 0; x < count; ++x, weight += span) {
    const Pixel* source = padded + taps.Start[x];
    Pixel total = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int t = 0; t < span; ++t) total += source[t] * weight[t];
    row[x] = total;
  }
}

// The bytes of one new row: for each pixel the sum of the terms rows at
// it, each times its weight, in order (N terms where N > 0, known when
// compiling), the colours divided by the opacity where there is one.
template <int N, bool Opacity>
unsigned char* FilterColumns(const Pixel* const* rows, const float* weights, std::size_t terms,
                             unsigned char* to, std::size_t count) {
  const std::size_t n = N > 0 ? static_cast<std::size_t>(N) : terms;
  // The weights and rows held here: the bytes written could otherwise be
  // them, for all the compiler knows, and it would read them again.
  Pixel w[N > 0 ? N : 1];
  const Pixel* r[N > 0 ? N : 1];
  if (N > 0) {
    for (std::size_t t = 0; t < n; ++t) {
      w[t] = Pixel{weights[t], weights[t], weights[t], weights[t]};
      r[t] = rows[t];
    }
  }
  constexpr std::size_t Step = Opacity ? 4 : 3;
  for (std::size_t x = 0; x < count; ++x) {
    Pixel v = {0.0f, 0.0f, 0.0f, 0.0f};
    if (N > 0) {
      for (std::size_t t = 0; t < n; ++t) v += r[t][x] * w[t];
    } else {
      for (std::size_t t = 0; t < n; ++t) v += rows[t][x] * weights[t];
    }
    if (Opacity) {
      const float a = v[3];
      const float reciprocal = a != 0.0f ? 1.0f / a : 0.0f;
      v *= Pixel{reciprocal, reciprocal, reciprocal, 1.0f};
    }
    const Quad bytes = __builtin_convertvector(Bytes(v), Quad);
    // Three channels are stored four bytes at a time, the fourth taken by
    // the next pixel, but at the end of the row.
    if (Opacity || x + 1 < count)
      std::memcpy(to, &bytes, 4);
    else
      std::memcpy(to, &bytes, 3);
    to += Step;
  }
  return to;
}

using ColumnFilter = unsigned char* (*)(const Pixel* const*, const float*, std::size_t,
                                        unsigned char*, std::size_t);

template <bool Opacity>
ColumnFilter ColumnFilterOf(std::size_t terms) {
  switch (terms) {
    case 4:
      return FilterColumns<4, Opacity>;
    case 5:
      return FilterColumns<5, Opacity>;
    case 6:
      return FilterColumns<6, Opacity>;
    case 7:
      return FilterColumns<7, Opacity>;
    case 8:
      return FilterColumns<8, Opacity>;
    case 9:
      return FilterColumns<9, Opacity>;
    case 10:
      return FilterColumns<10, Opacity>;
    default:
      return FilterColumns<0, Opacity>;
  }
}

using RowFilter = void (*)(const Pixel*, const RowTaps&, Pixel*, std::size_t);

RowFilter RowFilterFor(int span) {
  switch (span) {
    case 4:
      return FilterRow<4>;
    case 5:
      return FilterRow<5>;
    case 6:
      return FilterRow<6>;
    case 7:
      return FilterRow<7>;
    case 8:
      return FilterRow<8>;
    case 9:
      return FilterRow<9>;
    case 10:
      return FilterRow<10>;
    case 11:
      return FilterRow<11>;
    case 12:
      return FilterRow<12>;
    default:
      return FilterRow<0>;
  }
}

}  // namespace

KImageResampler::Taps KImageResampler::SideTaps(unsigned from, unsigned to) {
  const int f = static_cast<int>(from);
  const int t = static_cast<int>(to);
  return static_cast<float>(t) / static_cast<float>(f) > 1 ? GrowingTaps(f, t)
                                                           : ShrinkingTaps(f, t);
}

bool KImageResampler::Resample(const unsigned char* in, unsigned width, unsigned height,
                               unsigned channels, unsigned char* out, unsigned newWidth,
                               unsigned newHeight) {
  if (width == 0 || height == 0 || newWidth == 0 || newHeight == 0) return false;
  if (channels != 3 && channels != 4) return false;
  RowTaps across;
  Taps down;
  std::size_t slots = 1;  // the most source rows one new row takes
  std::size_t mostTerms = 0;
  const int rows = static_cast<int>(height);
  if (!TryAllocate([&] {
        across = LayOut(SideTaps(width, newWidth), static_cast<int>(width));
        down = SideTaps(height, newHeight);
        for (unsigned y = 0; y < newHeight; ++y) {
          const std::size_t a = down.First[y];
          const std::size_t b = down.First[y + 1];
          if (a == b) continue;
          const auto span = Clamp(down.Source[b - 1], rows) - Clamp(down.Source[a], rows) + 1;
          slots = std::max(slots, static_cast<std::size_t>(span));
          mostTerms = std::max(mostTerms, b - a);
        }
      }))
    return false;

  float level[256];
  for (int b = 0; b < 256; ++b) level[b] = static_cast<float>(b) / 255.0f;
  const bool opacity = channels == 4;
  const RowFilter filter = RowFilterFor(across.Span);

  // New rows [first, end) into out: a band of the picture, with a window of
  // filtered rows of its own. Each new row's bytes are the same whichever
  // band makes it. False when memory runs out.
  auto band = [&](unsigned first, unsigned end) {
    RowWindow window;
    std::vector<Pixel> padded;
    std::vector<const Pixel*> taken;
    std::vector<float> weights;
    if (!TryAllocate([&] {
          window.slots = slots;
          window.width = newWidth;
          window.rows.resize(window.slots * newWidth);
          window.held.assign(window.slots, -1);
          padded.resize(static_cast<std::size_t>(across.PaddedWidth));
          taken.reserve(mostTerms);
          weights.reserve(mostTerms);
        }))
      return false;

    // Source row r decoded (opacity weighting the colours), padded and
    // filtered along its length into its slot.
    auto filterRow = [&](unsigned r) -> const Pixel* {
      const std::size_t slot = r % window.slots;
      Pixel* row = window.rows.data() + slot * window.width;
      if (window.held[slot] == static_cast<long>(r)) return row;
      const unsigned char* p = in + static_cast<std::size_t>(r) * width * channels;
      Pixel* decoded = padded.data() + across.Pad;
      if (opacity) {
        for (unsigned x = 0; x < width; ++x, p += 4) {
          const float a = level[p[3]] + OpacityFloor;
          decoded[x] = Pixel{level[p[0]] * a, level[p[1]] * a, level[p[2]] * a, a};
        }
      } else {
        for (unsigned x = 0; x < width; ++x, p += 3)
          decoded[x] = Pixel{level[p[0]], level[p[1]], level[p[2]], 0.0f};
      }
      std::fill(padded.begin(), padded.begin() + across.Pad, decoded[0]);
      std::fill(padded.begin() + across.Pad + width, padded.end(), decoded[width - 1]);
      filter(padded.data(), across, row, newWidth);
      window.held[slot] = r;
      return row;
    };

    // Each new row: the sum down the filtered rows it takes, pixel by
    // pixel, the terms in the order of the taps; its bytes written as it
    // goes.
    unsigned char* to = out + static_cast<std::size_t>(first) * newWidth * channels;
    for (unsigned y = first; y < end; ++y) {
      taken.clear();
      weights.clear();
      for (std::size_t t = down.First[y], e = down.First[y + 1]; t < e; ++t) {
        taken.push_back(filterRow(static_cast<unsigned>(Clamp(down.Source[t], rows))));
        weights.push_back(down.Weight[t]);
      }
      const ColumnFilter column =
          opacity ? ColumnFilterOf<true>(taken.size()) : ColumnFilterOf<false>(taken.size());
      to = column(taken.data(), weights.data(), taken.size(), to, newWidth);
    }
    return true;
  };

  // A large picture is made in bands of new rows, each but the first on a
  // thread of its own; a band whose thread cannot be started is made here.
  unsigned bands = 1;
  if (std::uint64_t{width} * height + std::uint64_t{newWidth} * newHeight >= BandedPixels)
    bands = std::clamp(std::thread::hardware_concurrency(), 1u, MostBands);
  bands = std::min(bands, newHeight);
  bool made[MostBands] = {};
  auto run = [&](unsigned b) {
    made[b] = band(static_cast<unsigned>(std::uint64_t{newHeight} * b / bands),
                   static_cast<unsigned>(std::uint64_t{newHeight} * (b + 1) / bands));
  };
  std::vector<std::thread> helpers;
  unsigned started = 1;
  if (bands > 1) {
    try {
      helpers.reserve(bands - 1);
      for (; started < bands; ++started) helpers.emplace_back(run, started);
    } catch (const std::exception&) {
      // This band and those after it are made here.
    }
  }
  run(0);
  for (std::thread& helper : helpers) helper.join();
  for (unsigned b = started; b < bands; ++b) run(b);
  return std::all_of(made, made + bands, [](bool m) { return m; });
}
