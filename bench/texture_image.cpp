// Texture pictures from JPEG files: decoding a large JPEG and bringing it to
// its kept side (2048), against djpeg of libjpeg-turbo decoding the same
// file in a process of its own. At the end the ratios to djpeg are printed.
//
// The resampling alone (KImage::Resized) on the sides textures and
// previews are brought to, beside a plain box filter (each new pixel the
// average of the source area it covers) and Debian's stb_image_resize with
// the same filters (linked into this benchmark only), whose bytes ours
// are; at the end the ratios to both.
//
//   texture_image_bench [--benchmark_repetitions=5 ...]
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stb/stb_image_resize.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/support/benchruns.h"
#include "bench/support/ratioreporter.h"
#include "bench/support/temporaryfolder.h"
#include "objects/kimage.h"
#include "objects/ktextureimage.h"

extern char** environ;

namespace {

using Bytes = std::vector<unsigned char>;

// A photograph-like picture: broad gradients, waves and grain, at quality
// 90 about 1.4 bits a pixel.
const Bytes& Photo(unsigned side) {
  static std::map<unsigned, Bytes> made;
  Bytes& bytes = made[side];
  if (!bytes.empty()) return bytes;
  KImage image(side, side, 3);
  std::mt19937 random(side);
  std::uniform_int_distribution<int> grain(-12, 12);
  for (unsigned j = 0; j < side; ++j)
    for (unsigned i = 0; i < side; ++i) {
      const double x = static_cast<double>(i) / side;
      const double y = static_cast<double>(j) / side;
      const double wave = 40 * std::sin(x * 37 + std::cos(y * 23) * 3) * std::cos(y * 29);
      const int base[3] = {static_cast<int>(60 + 120 * x + wave),
                           static_cast<int>(90 + 80 * y - wave / 2),
                           static_cast<int>(150 - 60 * x * y + wave / 3)};
      unsigned char* p = image.Pixels() + (static_cast<std::size_t>(j) * side + i) * 3;
      for (int c = 0; c < 3; ++c)
        p[c] = static_cast<unsigned char>(std::clamp(base[c] + grain(random), 0, 255));
    }
  bytes = image.EncodeJpeg(90);
  return bytes;
}

// The picture of that side as a JPEG file, written once, in a folder of the
// program's own in the temporary folder, which goes at the program's end.
std::string PhotoFile(unsigned side) {
  static const bench::TemporaryFolder folder("ombrisk-texture-bench");
  const std::string path = (folder.Path() / ("photo_" + std::to_string(side) + ".jpg")).string();
  static std::map<unsigned, bool> written;
  if (!written[side]) {
    const Bytes& bytes = Photo(side);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    written[side] = true;
  }
  return path;
}

constexpr unsigned StoredSide = 2048;

// What the conversion of a file does before it encodes: the declared size,
// the decoder's own reduction towards the kept side, the resampling of the
// rest.
void BM_DecodeAndResize(benchmark::State& state) {
  const auto side = static_cast<unsigned>(state.range(0));
  const Bytes& jpeg = Photo(side);
  for (auto _ : state) {
    unsigned width = 0;
    unsigned height = 0;
    KImage::ReadJpegSize(jpeg.data(), jpeg.size(), KTextureImage::FileLimits, width, height);
    const auto w = static_cast<unsigned>(KTextureImage::NewImageSide(static_cast<int>(width)));
    const auto h = static_cast<unsigned>(KTextureImage::NewImageSide(static_cast<int>(height)));
    KImage image;
    KImage::DecodeJpeg(jpeg.data(), jpeg.size(), KTextureImage::FileLimits, image, w, h);
    if (image.Width() != w || image.Height() != h) image = image.Resized(w, h);
    if (image.Width() != StoredSide) state.SkipWithError("not brought to the kept side");
    benchmark::DoNotOptimize(image.Pixels());
  }
  state.SetLabel(std::to_string(jpeg.size() / 1024) + " KiB");
}

// The same without the decoder's reduction: the whole picture, resampled.
void BM_FullDecodeAndResize(benchmark::State& state) {
  const auto side = static_cast<unsigned>(state.range(0));
  const Bytes& jpeg = Photo(side);
  for (auto _ : state) {
    KImage image;
    KImage::DecodeJpeg(jpeg.data(), jpeg.size(), KTextureImage::FileLimits, image);
    image = image.Resized(StoredSide, StoredSide);
    benchmark::DoNotOptimize(image.Pixels());
  }
}

// The whole conversion of the file's bytes, with the encoding at quality 90.
void BM_Convert(benchmark::State& state) {
  const auto side = static_cast<unsigned>(state.range(0));
  const Bytes& jpeg = Photo(side);
  for (auto _ : state) {
    const auto out = KTextureImage::Convert(jpeg.data(), jpeg.size());
    if (out.Format != 1) state.SkipWithError("not converted");
    benchmark::DoNotOptimize(out.Bytes.data());
  }
}

// djpeg decoding the same file to nothing, its process start included.
void BM_Djpeg(benchmark::State& state) {
  const std::string path = PhotoFile(static_cast<unsigned>(state.range(0)));
  std::string program = "djpeg", out = "-outfile", sink = "/dev/null";
  char* argv[] = {program.data(), out.data(), sink.data(), const_cast<char*>(path.c_str()),
                  nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, argv, environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("djpeg failed (the package libjpeg-turbo-progs has it)");
      break;
    }
  }
}

// The resampling cases: source sides, new sides, channels.
struct ResizeCase {
  unsigned width, height, newWidth, newHeight, channels;
};
constexpr ResizeCase ResizeCases[] = {
    {4096, 4096, 2048, 2048, 3}, {640, 480, 512, 512, 3}, {800, 416, 1024, 512, 3},
    {1024, 1024, 512, 512, 4},   {379, 379, 256, 256, 4},
};
constexpr int Ours = 0;
constexpr int BoxFilter = 1;
constexpr int StbResize = 2;

// Made once for the three forms of each case.
const KImage& PhotoPixels(const ResizeCase& c) {
  static std::map<const ResizeCase*, KImage> made;
  if (auto it = made.find(&c); it != made.end()) return it->second;
  KImage& image = made[&c];
  image = KImage(c.width, c.height, c.channels);
  std::mt19937 random(c.width * 7 + c.channels);
  std::uniform_int_distribution<int> grain(-12, 12);
  for (unsigned j = 0; j < c.height; ++j)
    for (unsigned i = 0; i < c.width; ++i) {
      unsigned char* p = image.Pixels() + (static_cast<std::size_t>(j) * c.width + i) * c.channels;
      const double wave = 40 * std::sin(i * 0.05 + std::cos(j * 0.03) * 3);
      for (unsigned k = 0; k < c.channels; ++k)
        p[k] = static_cast<unsigned char>(
            std::clamp(static_cast<int>(100 + 30 * k + wave) + grain(random), 0, 255));
    }
  return image;
}

// One side of the box filter: for new pixel k, the source pixels its area
// covers with the share of the area each one has.
std::vector<std::vector<std::pair<unsigned, float>>> BoxTaps(unsigned from, unsigned to) {
  std::vector<std::vector<std::pair<unsigned, float>>> taps(to);
  const double step = double(from) / to;
  for (unsigned k = 0; k < to; ++k) {
    const double low = k * step;
    const double high = (k + 1) * step;
    for (auto i = static_cast<unsigned>(low); i < from && i < high; ++i) {
      const double cover = std::min<double>(high, i + 1) - std::max<double>(low, i);
      if (cover > 0) taps[k].emplace_back(i, static_cast<float>(cover / step));
    }
  }
  return taps;
}

// A plain box filter: along the rows, then down the columns, in float.
void BoxResize(const KImage& in, KImage& out) {
  const unsigned ch = in.Channels();
  const auto across = BoxTaps(in.Width(), out.Width());
  const auto down = BoxTaps(in.Height(), out.Height());
  std::vector<float> rows(static_cast<std::size_t>(in.Height()) * out.Width() * ch);
  for (unsigned j = 0; j < in.Height(); ++j) {
    const unsigned char* from = in.Pixels() + in.RowBytes() * j;
    float* to = rows.data() + static_cast<std::size_t>(j) * out.Width() * ch;
    for (unsigned x = 0; x < out.Width(); ++x)
      for (unsigned c = 0; c < ch; ++c) {
        float sum = 0;
        for (const auto& [i, w] : across[x]) sum += from[i * ch + c] * w;
        to[x * ch + c] = sum;
      }
  }
  const std::size_t row = static_cast<std::size_t>(out.Width()) * ch;
  std::vector<float> sum(row);
  for (unsigned y = 0; y < out.Height(); ++y) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (const auto& [j, w] : down[y]) {
      const float* from = rows.data() + j * row;
      for (std::size_t i = 0; i < row; ++i) sum[i] += from[i] * w;
    }
    unsigned char* to = out.Pixels() + out.RowBytes() * y;
    for (std::size_t i = 0; i < row; ++i)
      to[i] = static_cast<unsigned char>(std::clamp(sum[i] + 0.5f, 0.0f, 255.0f));
  }
}

void BM_Resize(benchmark::State& state) {
  const ResizeCase& c = ResizeCases[state.range(0)];
  const int form = static_cast<int>(state.range(1));
  const KImage& picture = PhotoPixels(c);
  KImage box(c.newWidth, c.newHeight, c.channels);
  for (auto _ : state) {
    if (form == Ours) {
      const KImage resized = picture.Resized(c.newWidth, c.newHeight);
      benchmark::DoNotOptimize(resized.Pixels());
    } else if (form == BoxFilter) {
      BoxResize(picture, box);
      benchmark::DoNotOptimize(box.Pixels());
    } else {
      KImage resized(c.newWidth, c.newHeight, c.channels);
      stbir_resize_uint8_generic(
          picture.Pixels(), static_cast<int>(c.width), static_cast<int>(c.height), 0,
          resized.Pixels(), static_cast<int>(c.newWidth), static_cast<int>(c.newHeight), 0,
          static_cast<int>(c.channels), c.channels == 4 ? 3 : STBIR_ALPHA_CHANNEL_NONE, 0,
          STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr);
      benchmark::DoNotOptimize(resized.Pixels());
    }
  }
  state.SetLabel(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " +
                 std::to_string(c.newWidth) + "x" + std::to_string(c.newHeight) + ", " +
                 std::to_string(c.channels) + " channels, " +
                 (form == Ours        ? "ours"
                  : form == BoxFilter ? "box filter"
                                      : "stb_image_resize"));
}

// The resampling benchmarks; the test run's check that they run leaves
// out the largest case, whose box filter takes seconds there.
void RegisterResizes() {
  for (std::size_t c = bench::OnceOver() ? 1 : 0; c < std::size(ResizeCases); ++c)
    for (int form : {Ours, BoxFilter, StbResize}) {
      auto* b = benchmark::RegisterBenchmark("BM_Resize", BM_Resize)
                    ->Args({static_cast<std::int64_t>(c), form})
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
      if (bench::OnceOver()) b->Iterations(1);
    }
}
BENCHMARK(BM_DecodeAndResize)->Arg(4096)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullDecodeAndResize)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Convert)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Djpeg)->Arg(4096)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  RegisterResizes();
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* side : {"4096", "3000"}) {
    const double djpeg = reporter.Time(std::string("BM_Djpeg/") + side);
    if (djpeg <= 0) continue;
    for (const char* name : {"BM_DecodeAndResize", "BM_FullDecodeAndResize", "BM_Convert"}) {
      const double ours = reporter.Time(std::string(name) + "/" + side);
      if (ours > 0) std::printf("%s/%s vs djpeg: %.2fx\n", name, side, ours / djpeg);
    }
  }
  for (std::size_t c = 0; c < std::size(ResizeCases); ++c) {
    const std::string name = "BM_Resize/" + std::to_string(c) + "/";
    const double ours = reporter.Time(name + std::to_string(Ours));
    const double box = reporter.Time(name + std::to_string(BoxFilter));
    const double stb = reporter.Time(name + std::to_string(StbResize));
    if (ours > 0 && box > 0 && stb > 0)
      std::printf("BM_Resize/%zu: ours vs box filter %.2fx, vs stb_image_resize %.2fx\n", c,
                  ours / box, ours / stb);
  }
  benchmark::Shutdown();
  return 0;
}
