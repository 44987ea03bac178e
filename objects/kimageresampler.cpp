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

// Four pixels, each its four channels in turn, for the passes that take
// four new pixels at a time; a machine with wide vector registers does
// each in one step, and every lane's arithmetic is that of one pixel's.
using Pixels4 = float __attribute__((vector_size(64)));
using Lanes4 = int __attribute__((vector_size(64)));
using Quads4 = unsigned char __attribute__((vector_size(16)));

// The bytes of the channels: each clamped to [0, 1], scaled to 255 and
// rounded half up. A float below 2^23 less its truncation is exact, so the
// rounding is that of the exact value.
// (Wide vectors are handed in and out by reference: by value, their
// registers would depend on the clone.)
template <class Floats, class Ints>
inline __attribute__((always_inline)) void BytesOf(const Floats& in, Ints& out) {
  Floats v = in;
  const Floats zero = v - v;
  const Floats one = zero + 1.0f;
  const Ints below = v < zero;
  v = reinterpret_cast<Floats>(reinterpret_cast<Ints>(v) & ~below);
  const Ints above = v > one;
  v = reinterpret_cast<Floats>((reinterpret_cast<Ints>(v) & ~above) |
                               (reinterpret_cast<Ints>(one) & above));
  const Floats scaled = v * 255.0f;
  const Ints whole = __builtin_convertvector(scaled, Ints);
  // The comparison gives -1 where the fraction is a half or more.
  out = whole - (scaled - __builtin_convertvector(whole, Floats) >= zero + 0.5f);
}

Lanes Bytes(Pixel v) {
  Lanes out;
  BytesOf(v, out);
  return out;
}

inline __attribute__((always_inline)) void Load4(const Pixel* pixels, Pixels4& out) {
  std::memcpy(&out, pixels, sizeof out);
}

inline __attribute__((always_inline)) void Join(Pixel a, Pixel b, Pixel c, Pixel d, Pixels4& out) {
  using Two = float __attribute__((vector_size(32)));
  const Two ab = __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7);
  const Two cd = __builtin_shufflevector(c, d, 0, 1, 2, 3, 4, 5, 6, 7);
  out = __builtin_shufflevector(ab, cd, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

// Each pixel's fourth channel in all four of its lanes.
#define OMBRISK_FOURTHS(v) \
  __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15)
// The first three channels of each pixel of colour and the fourth of
// fourth.
#define OMBRISK_WITH_FOURTHS(colour, fourth) \
  __builtin_shufflevector(colour, fourth, 0, 1, 2, 19, 4, 5, 6, 23, 8, 9, 10, 27, 12, 13, 14, 31)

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
  // The same four new pixels at a time: for the pixels 4g to 4g + 3, the
  // Span weights of each term in turn, the four pixels' side by side.
  std::vector<Pixels4> Grouped;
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
  const std::size_t span = static_cast<std::size_t>(out.Span);
  out.Grouped.resize(count / 4 * span);
  for (std::size_t g = 0; g < count / 4; ++g)
    for (std::size_t t = 0; t < span; ++t) {
      const Pixel* w = out.Weight.data() + 4 * g * span + t;
      Join(w[0], w[span], w[2 * span], w[3 * span], out.Grouped[g * span + t]);
    }
  return out;
}

// The sum of span terms of a run, for spans known when compiling; four new
// pixels at a time, then one at a time.
template <int N>
inline __attribute__((always_inline)) void FilterRow(const Pixel* padded, const RowTaps& taps,
                                                     Pixel* row, std::size_t count) {
  const int span = N > 0 ? N : taps.Span;
  std::size_t x = 0;
  for (const Pixels4* weight = taps.Grouped.data(); x + 4 <= count; x += 4, weight += span) {
    const Pixel* s0 = padded + taps.Start[x];
    const Pixel* s1 = padded + taps.Start[x + 1];
    const Pixel* s2 = padded + taps.Start[x + 2];
    const Pixel* s3 = padded + taps.Start[x + 3];
    Pixels4 total = {};
    for (int t = 0; t < span; ++t) {
      Pixels4 terms;
      Join(s0[t], s1[t], s2[t], s3[t], terms);
      total += terms * weight[t];
    }
    std::memcpy(row + x, &total, sizeof total);
  }
  const Pixel* weight = taps.Weight.data() + x * static_cast<std::size_t>(span);
  for (; x < count; ++x, weight += span) {
    const Pixel* source = padded + taps.Start[x];
    Pixel total = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int t = 0; t < span; ++t) total += source[t] * weight[t];
    row[x] = total;
  }
}

// The bytes of one new row: for each pixel the sum of the terms rows at
// it, each times its weight, in order (N terms where N > 0, known when
// compiling), the colours divided by the opacity where there is one; four
// pixels at a time, then one at a time.
template <int N, bool Opacity>
inline __attribute__((always_inline)) unsigned char* FilterColumns(const Pixel* const* rows,
                                                                   const float* weights,
                                                                   std::size_t terms,
                                                                   unsigned char* to,
                                                                   std::size_t count) {
  const std::size_t n = N > 0 ? static_cast<std::size_t>(N) : terms;
  // The weights and rows held here: the bytes written could otherwise be
  // them, for all the compiler knows, and it would read them again.
  Pixel w[N > 0 ? N : 1];
  Pixels4 w4[N > 0 ? N : 1];
  const Pixel* r[N > 0 ? N : 1];
  if (N > 0) {
    for (std::size_t t = 0; t < n; ++t) {
      w[t] = Pixel{weights[t], weights[t], weights[t], weights[t]};
      Join(w[t], w[t], w[t], w[t], w4[t]);
      r[t] = rows[t];
    }
  }
  constexpr std::size_t Step = Opacity ? 4 : 3;
  std::size_t x = 0;
  for (; x + 4 <= count; x += 4) {
    Pixels4 v = {};
    Pixels4 term;
    if (N > 0) {
      for (std::size_t t = 0; t < n; ++t) {
        Load4(r[t] + x, term);
        v += term * w4[t];
      }
    } else {
      for (std::size_t t = 0; t < n; ++t) {
        Load4(rows[t] + x, term);
        v += term * weights[t];
      }
    }
    if (Opacity) {
      const Pixels4 a = OMBRISK_FOURTHS(v);
      const Lanes4 some = a != 0.0f;
      const Pixels4 reciprocal =
          reinterpret_cast<Pixels4>(reinterpret_cast<Lanes4>(1.0f / a) & some);
      const Pixels4 one = a - a + 1.0f;
      v *= OMBRISK_WITH_FOURTHS(reciprocal, one);
    }
    Lanes4 lanes;
    BytesOf(v, lanes);
    const Quads4 bytes = __builtin_convertvector(lanes, Quads4);
    if (Opacity) {
      std::memcpy(to, &bytes, 16);
    } else {
      const Quads4 packed =
          __builtin_shufflevector(bytes, bytes, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0, 0, 0, 0);
      std::memcpy(to, &packed, 12);
    }
    to += 4 * Step;
  }
  for (; x < count; ++x) {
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

// The passes for the machine's widest vector registers: each one a clone
// for AVX-512, one for AVX2 and one for every other processor, chosen when
// the program starts; the arithmetic is the same in every clone.
#define OMBRISK_WIDEST __attribute__((target_clones("avx512f", "avx2", "default")))

// The bytes of one new row (FilterColumns) for the count of terms.
OMBRISK_WIDEST unsigned char* FilterColumnsOf(bool opacity, const Pixel* const* rows,
                                              const float* weights, std::size_t terms,
                                              unsigned char* to, std::size_t count) {
#define OMBRISK_COLUMNS(N)                                                 \
  return opacity ? FilterColumns<N, true>(rows, weights, terms, to, count) \
                 : FilterColumns<N, false>(rows, weights, terms, to, count)
  switch (terms) {
    case 4:
      OMBRISK_COLUMNS(4);
    case 5:
      OMBRISK_COLUMNS(5);
    case 6:
      OMBRISK_COLUMNS(6);
    case 7:
      OMBRISK_COLUMNS(7);
    case 8:
      OMBRISK_COLUMNS(8);
    case 9:
      OMBRISK_COLUMNS(9);
    case 10:
      OMBRISK_COLUMNS(10);
    default:
      OMBRISK_COLUMNS(0);
  }
#undef OMBRISK_COLUMNS
}

// A source row filtered along its length (FilterRow) for its span.
OMBRISK_WIDEST void FilterRowOf(const Pixel* padded, const RowTaps& taps, Pixel* row,
                                std::size_t count) {
  switch (taps.Span) {
    case 4:
      return FilterRow<4>(padded, taps, row, count);
    case 5:
      return FilterRow<5>(padded, taps, row, count);
    case 6:
      return FilterRow<6>(padded, taps, row, count);
    case 7:
      return FilterRow<7>(padded, taps, row, count);
    case 8:
      return FilterRow<8>(padded, taps, row, count);
    case 9:
      return FilterRow<9>(padded, taps, row, count);
    case 10:
      return FilterRow<10>(padded, taps, row, count);
    case 11:
      return FilterRow<11>(padded, taps, row, count);
    case 12:
      return FilterRow<12>(padded, taps, row, count);
    default:
      return FilterRow<0>(padded, taps, row, count);
  }
}

// The width pixels of a source row as levels from 0 to 1 (each byte over
// 255), the colours of four channels weighted by the opacity; four pixels
// at a time, then one at a time.
OMBRISK_WIDEST void DecodeRow(const unsigned char* p, unsigned width, bool opacity,
                              Pixel* decoded) {
  using Bytes4 = unsigned char __attribute__((vector_size(16)));
  unsigned x = 0;
  if (opacity) {
    for (; x + 4 <= width; x += 4, p += 16) {
      Bytes4 bytes;
      std::memcpy(&bytes, p, 16);
      const Pixels4 level =
          __builtin_convertvector(__builtin_convertvector(bytes, Lanes4), Pixels4) / 255.0f;
      const Pixels4 a = OMBRISK_FOURTHS(level) + OpacityFloor;
      const Pixels4 weighted = level * a;
      const Pixels4 v = OMBRISK_WITH_FOURTHS(weighted, a);
      std::memcpy(decoded + x, &v, sizeof v);
    }
    for (; x < width; ++x, p += 4) {
      const float a = static_cast<float>(p[3]) / 255.0f + OpacityFloor;
      decoded[x] =
          Pixel{static_cast<float>(p[0]) / 255.0f * a, static_cast<float>(p[1]) / 255.0f * a,
                static_cast<float>(p[2]) / 255.0f * a, a};
    }
    return;
  }
  const Bytes4 zero = {};
  // Four pixels take twelve bytes of the sixteen read: the last pixels are
  // read one at a time, so that no read passes the row's end.
  for (; x + 6 <= width; x += 4, p += 12) {
    Bytes4 bytes;
    std::memcpy(&bytes, p, 16);
    bytes =
        __builtin_shufflevector(bytes, zero, 0, 1, 2, 16, 3, 4, 5, 16, 6, 7, 8, 16, 9, 10, 11, 16);
    const Pixels4 v =
        __builtin_convertvector(__builtin_convertvector(bytes, Lanes4), Pixels4) / 255.0f;
    std::memcpy(decoded + x, &v, sizeof v);
  }
  for (; x < width; ++x, p += 3)
    decoded[x] = Pixel{static_cast<float>(p[0]) / 255.0f, static_cast<float>(p[1]) / 255.0f,
                       static_cast<float>(p[2]) / 255.0f, 0.0f};
}

#undef OMBRISK_WIDEST
#undef OMBRISK_FOURTHS
#undef OMBRISK_WITH_FOURTHS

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
        down = SideTaps(height, newHeight);
        // A square picture made square again has the same weights both ways.
        across = LayOut(width == height && newWidth == newHeight ? down : SideTaps(width, newWidth),
                        static_cast<int>(width));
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

  const bool opacity = channels == 4;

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
      Pixel* decoded = padded.data() + across.Pad;
      DecodeRow(in + static_cast<std::size_t>(r) * width * channels, width, opacity, decoded);
      std::fill(padded.begin(), padded.begin() + across.Pad, decoded[0]);
      std::fill(padded.begin() + across.Pad + width, padded.end(), decoded[width - 1]);
      FilterRowOf(padded.data(), across, row, newWidth);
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
      to = FilterColumnsOf(opacity, taken.data(), weights.data(), taken.size(), to, newWidth);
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
