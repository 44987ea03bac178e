#pragma once

#include <cstddef>
#include <vector>

// Resamples 8-bit pictures of 3 (RGB) or 4 (RGBA) channels to new sides
// with a separable cubic filter, in linear light: along a side that grows,
// the Catmull-Rom spline; along one that shrinks or keeps its length, the
// Mitchell-Netravali filter, its weights over the picture's pixels made to
// add up to one for each new pixel. The pixels at the edges are repeated
// beyond the picture; a fourth channel is opacity, which weights the colours
// (a transparent pixel's colour does not bleed into its neighbours).
//
// Each side's weights are worked out once as a list of (source pixel,
// weight) for every new pixel, in the order the sums take them; each row of
// the picture is filtered along its length once, into a window of rows
// that the filtering across them reads. The arithmetic is single precision
// with each product and sum rounded on its own, so the bytes depend on the
// picture and the sides alone. A large picture is made in bands of new rows
// on several threads, the same bytes as one band.
class KImageResampler {
 public:
  // From width x height pixels (rows from the top, tightly packed) to
  // newWidth x newHeight into out, of the same channels. False, with out
  // untouched, for sides of 0, channels other than 3 or 4, or when memory
  // runs out.
  static bool Resample(const unsigned char* in, unsigned width, unsigned height, unsigned channels,
                       unsigned char* out, unsigned newWidth, unsigned newHeight);

  // The weights along one side: for new pixel k, the source pixels
  // Source[First[k]] .. Source[First[k + 1] - 1] with their weights, in the
  // order of the sum. A source pixel before the first or after the last
  // stands for the edge pixel.
  struct Taps {
    std::vector<std::size_t> First;
    std::vector<int> Source;
    std::vector<float> Weight;
  };
  static Taps SideTaps(unsigned from, unsigned to);
};
