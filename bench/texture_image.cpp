// Texture pictures from JPEG files: decoding a large JPEG and bringing it to
// its kept side (2048), against djpeg of libjpeg-turbo decoding the same
// file in a process of its own. At the end the ratios to djpeg are printed.
//
//   texture_image_bench [--benchmark_repetitions=5 ...]
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/support/ratioreporter.h"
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

std::string PhotoFile(unsigned side) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("ombrisk_texture_bench_" + std::to_string(side) + ".jpg"))
                               .string();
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

BENCHMARK(BM_DecodeAndResize)->Arg(4096)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullDecodeAndResize)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Convert)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Djpeg)->Arg(4096)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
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
  benchmark::Shutdown();
  return 0;
}
