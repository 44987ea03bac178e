// The import of model files with their images, as the Import command does
// it (ImportGeometry into a new scene with the import dialog's defaults: the
// read, the build, the shared step, and each image the file names loaded as
// a texture: decoded, brought to the texture sides and kept encoded),
// against Debian's assimp reading the same file (ReadFile without
// post-processing) plus stb_image (Debian's libstb) decoding the same
// images from their files, in the same run. For each format of the shared
// corpus that names images (3ds, lwo, x, dae), the ten largest model files
// of its folder that our import takes (a file it refuses, such as one of a
// layout its reader does not read, is passed over, as it times nothing of
// ours), each timed as "Ours/<format>/<file>" and then
// "Reference/<format>/<file>", and after them "Bare/<format>/<file>", our
// import of the same file with the images left out (the import dialog's
// choice), which is how much of ours is not the images. The images'
// counter is the images each side took in: the textures of our scene, and
// the files of the reference's diffuse maps found beside the model by the
// rule our import finds them by (the name, then .png, .jpg and .bmp in its
// place, then the same ignoring case).
//
// For the files whose images must change (their sides are not the texture
// sides), "Floor/<format>/<file>" does the reference's work and then what
// ours does more, each step by the fastest code at hand: each image brought
// to the texture sides by our resampler (stb_image_resize, whose bytes it
// makes, takes several times as long; Debian has no stb_image_resize2) and
// encoded again, a PNG by zlib at its fastest level in one call (libdeflate
// at its fastest takes about twice as long over these pictures' rows) and
// a JPEG by libjpeg-turbo at quality 90; a JPEG is decoded by
// libjpeg-turbo, which is faster at it than stb_image.
//
// After the table: the ratio of each file (ours over the reference, real
// time, the median of repetitions where there are any, and over the floor
// where there is one) and the geometric mean of each format's ratios.
// assimp and stb_image are linked into this benchmark only, never into the
// program.
//
// What a user waits for is one import in a process: with
//   import_images_bench --once ours|bare|reference|floor <model file>
// the program does that side's work once and ends, to be timed whole from
// outside, the sides in alternate runs (e.g. perf stat -r).

#include <assimp/material.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <libdeflate.h>
#include <stb/stb_image.h>
#include <zlib.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/pagefaults.h"
#include "bench/support/benchruns.h"
#include "bench/support/ratioreporter.h"
#include "core/klog.h"
#include "history/khistory.h"
#include "import/kimport.h"
#include "import/kimportname.h"
#include "import/kimportoptions.h"
#include "objects/kimageresampler.h"
#include "objects/ktextureimage.h"
#include "scene/kscene.h"

namespace {

namespace fs = std::filesystem;

const char* const Formats[] = {"3ds", "lwo", "x", "dae"};
constexpr std::size_t FilesAFormat = 10;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Whether our import takes the file (into a scene of its own).
bool WeImport(const fs::path& file) {
  const KImportOptions options;
  KHistory history;
  KScene scene(&history);
  return ImportGeometry(&scene, file.string(), &options);
}

// The model files of a format's folder that our import takes, the largest
// first, at most ten.
std::vector<fs::path> LargestFiles(const std::string& format) {
  std::vector<fs::path> files;
  std::error_code error;
  const fs::path folder = fs::path(OMBRISK_CORPUS_DIR) / format;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file() && Lower(it->path().extension().string()) == "." + format)
      files.push_back(it->path());
  }
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    const auto sa = fs::file_size(a), sb = fs::file_size(b);
    return sa != sb ? sa > sb : a < b;
  });
  std::vector<fs::path> taken;
  for (const fs::path& file : files) {
    if (taken.size() == FilesAFormat) break;
    if (WeImport(file)) taken.push_back(file);
  }
  return taken;
}

// Our import of the file into a new scene; the textures it made, or -1
// when it failed.
long OursOnce(const fs::path& file, bool images) {
  KImportOptions options;
  options.PickAllImages = images;
  KHistory history;
  KScene scene(&history);
  if (!ImportGeometry(&scene, file.string(), &options)) return -1;
  benchmark::DoNotOptimize(scene.Objects().Resources().size());
  return static_cast<long>(scene.Objects().Textures().size());
}

void Ours(benchmark::State& state, const fs::path& file, bool images) {
  const bench::PageFaults faults;
  long textures = 0;
  for (auto _ : state) {
    textures = OursOnce(file, images);
    if (textures < 0) {
      state.SkipWithError("import failed");
      break;
    }
  }
  faults.Report(state);
  state.counters["images"] = static_cast<double>(textures);
}

// The file in the model's folder that our import takes for an image name.
fs::path FindImage(const fs::path& folder, const std::string& name) {
  const std::string file = ImportFileName(name);
  if (file.empty()) return {};
  const std::string candidates[] = {file, ImportReplaceExtension(file, ".png"),
                                    ImportReplaceExtension(file, ".jpg"),
                                    ImportReplaceExtension(file, ".bmp")};
  for (const std::string& candidate : candidates)
    if (fs::is_regular_file(folder / candidate)) return folder / candidate;
  std::error_code error;
  for (const std::string& candidate : candidates)
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      if (it->is_regular_file() && Lower(it->path().filename().string()) == Lower(candidate))
        return it->path();
  return {};
}

// The distinct image files of the scene's diffuse maps.
std::vector<fs::path> ReferenceImages(const aiScene& scene, const fs::path& model) {
  std::set<fs::path> found;
  for (unsigned m = 0; m < scene.mNumMaterials; ++m) {
    aiString name;
    if (scene.mMaterials[m]->GetTexture(aiTextureType_DIFFUSE, 0, &name) != AI_SUCCESS) continue;
    const fs::path image = FindImage(model.parent_path(), name.C_Str());
    if (!image.empty()) found.insert(image);
  }
  return {found.begin(), found.end()};
}

using Bytes = std::vector<unsigned char>;

Bytes FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A decoded picture of the floor.
struct Picture {
  int width = 0;
  int height = 0;
  int channels = 0;
  Bytes pixels;
};

bool IsJpeg(const Bytes& bytes) { return bytes.size() > 2 && bytes[0] == 0xFF && bytes[1] == 0xD8; }

Picture LibjpegDecoded(const Bytes& bytes) {
  Picture picture;
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  picture = {static_cast<int>(info.output_width), static_cast<int>(info.output_height), 3, {}};
  picture.pixels.resize(std::size_t{info.output_width} * info.output_height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row =
        picture.pixels.data() + std::size_t{info.output_scanline} * info.output_width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return picture;
}

Bytes LibjpegEncoded(const Picture& picture) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(picture.pixels.data()) +
                   std::size_t{info.next_scanline} * static_cast<std::size_t>(picture.width) * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

void PutBig32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(value >> shift));
}

void PutChunk(Bytes& out, const char* name, const unsigned char* data, std::size_t size) {
  PutBig32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.insert(out.end(), name, name + 4);
  out.insert(out.end(), data, data + size);
  PutBig32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

// An 8-bit RGB or RGBA PNG, its rows filtered against the ones above,
// deflated by zlib at its fastest level in one call.
Bytes ZlibPng(const Picture& picture) {
  const std::size_t row = static_cast<std::size_t>(picture.width) * picture.channels;
  Bytes raw((row + 1) * static_cast<std::size_t>(picture.height));
  for (int j = 0; j < picture.height; ++j) {
    unsigned char* to = raw.data() + (row + 1) * static_cast<std::size_t>(j);
    const unsigned char* from = picture.pixels.data() + row * static_cast<std::size_t>(j);
    to[0] = 2;
    if (j == 0) {
      std::copy(from, from + row, to + 1);
      continue;
    }
    const unsigned char* above = from - row;
    for (std::size_t i = 0; i < row; ++i)
      to[i + 1] = static_cast<unsigned char>(from[i] - above[i]);
  }
  Bytes packed(compressBound(static_cast<uLong>(raw.size())));
  uLongf length = static_cast<uLongf>(packed.size());
  compress2(packed.data(), &length, raw.data(), static_cast<uLong>(raw.size()), 1);
  packed.resize(length);
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  PutBig32(header, static_cast<std::uint32_t>(picture.width));
  PutBig32(header, static_cast<std::uint32_t>(picture.height));
  header.insert(header.end(),
                {8, static_cast<unsigned char>(picture.channels == 4 ? 6 : 2), 0, 0, 0});
  PutChunk(png, "IHDR", header.data(), header.size());
  PutChunk(png, "IDAT", packed.data(), packed.size());
  PutChunk(png, "IEND", nullptr, 0);
  return png;
}

// The reference's decoding of an image, and with floor what ours does
// after it where the picture's sides must change; whether they must.
bool DecodedImage(const Bytes& bytes, bool floor) {
  Picture picture;
  const bool jpeg = IsJpeg(bytes);
  if (floor && jpeg) {
    picture = LibjpegDecoded(bytes);
  } else {
    unsigned char* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &picture.width,
                              &picture.height, &picture.channels, 0);
    benchmark::DoNotOptimize(pixels);
    if (pixels != nullptr && floor) {
      const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
      if (picture.channels >= 3) {
        picture.pixels.assign(pixels, pixels + count * picture.channels);
      } else {
        // Grey pictures become RGB or RGBA, as ours makes them.
        const int channels = picture.channels + 2;
        picture.pixels.resize(count * channels);
        for (std::size_t p = 0; p < count; ++p)
          for (int c = 0; c < channels; ++c)
            picture.pixels[p * channels + c] = pixels[p * picture.channels + (c < 3 ? 0 : 1)];
        picture.channels = channels;
      }
    }
    stbi_image_free(pixels);
  }
  const int width = KTextureImage::NewImageSide(picture.width);
  const int height = KTextureImage::NewImageSide(picture.height);
  const bool change = width != picture.width || height != picture.height;
  if (!floor || !change || picture.pixels.empty()) return change;
  Picture resized{width, height, picture.channels, {}};
  resized.pixels.resize(static_cast<std::size_t>(width) * height * picture.channels);
  KImageResampler::Resample(picture.pixels.data(), static_cast<unsigned>(picture.width),
                            static_cast<unsigned>(picture.height),
                            static_cast<unsigned>(picture.channels), resized.pixels.data(),
                            static_cast<unsigned>(width), static_cast<unsigned>(height));
  const Bytes encoded = jpeg ? LibjpegEncoded(resized) : ZlibPng(resized);
  benchmark::DoNotOptimize(encoded.data());
  return change;
}

// The model read by assimp and the images of its diffuse maps, found
// before: each read from its file and decoded (and with floor, brought to
// the texture sides and encoded). Whether any image must change; false
// when assimp cannot read the file.
bool ReferenceOnce(Assimp::Importer& importer, const fs::path& file,
                   const std::vector<fs::path>& images, bool floor) {
  const aiScene* scene = importer.ReadFile(file.string(), 0);
  benchmark::DoNotOptimize(scene);
  bool change = false;
  for (const fs::path& image : images) change = DecodedImage(FileBytes(image), floor) || change;
  importer.FreeScene();
  return change;
}

// The images the reference takes in for the model.
std::vector<fs::path> ReferenceImagesOf(const fs::path& file, bool& readable) {
  Assimp::Importer importer;
  std::vector<fs::path> images;
  const aiScene* scene = importer.ReadFile(file.string(), 0);
  readable = scene != nullptr;
  if (scene != nullptr) images = ReferenceImages(*scene, file);
  importer.FreeScene();
  return images;
}

void Reference(benchmark::State& state, const fs::path& file, bool floor) {
  bool readable = false;
  const std::vector<fs::path> images = ReferenceImagesOf(file, readable);
  if (!readable) state.SetLabel("assimp cannot read this file");
  Assimp::Importer importer;
  const bench::PageFaults faults;
  for (auto _ : state) ReferenceOnce(importer, file, images, floor);
  faults.Report(state);
  state.counters["images"] = static_cast<double>(images.size());
}

// Whether any of the reference's images of the file must change.
bool ImagesChange(const fs::path& file) {
  bool readable = false;
  const std::vector<fs::path> images = ReferenceImagesOf(file, readable);
  return std::any_of(images.begin(), images.end(),
                     [](const fs::path& image) { return DecodedImage(FileBytes(image), false); });
}

// One side's work on the file, once: 0 when it was done.
int Once(const std::string& side, const fs::path& file) {
  SetLogFolder("/dev/null/none");
  if (side == "ours" || side == "bare") return OursOnce(file, side == "ours") < 0 ? 1 : 0;
  if (side != "reference" && side != "floor") return 2;
  bool readable = false;
  const std::vector<fs::path> images = ReferenceImagesOf(file, readable);
  Assimp::Importer importer;
  ReferenceOnce(importer, file, images, side == "floor");
  return readable ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--once") return Once(argv[2], argv[3]);
  SetLogFolder("/dev/null/none");
  std::map<std::string, std::vector<std::string>> names;
  for (const char* format : Formats) {
    for (const fs::path& file : LargestFiles(format)) {
      const std::string name = std::string(format) + "/" + file.filename().string();
      names[format].push_back(name);
      std::vector<benchmark::internal::Benchmark*> runs = {
          benchmark::RegisterBenchmark(("Ours/" + name).c_str(), Ours, file, true),
          benchmark::RegisterBenchmark(("Reference/" + name).c_str(), Reference, file, false),
          benchmark::RegisterBenchmark(("Bare/" + name).c_str(), Ours, file, false)};
      if (ImagesChange(file))
        runs.push_back(
            benchmark::RegisterBenchmark(("Floor/" + name).c_str(), Reference, file, true));
      for (auto* b : runs) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
        if (bench::OnceOver()) b->Iterations(1);
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& [format, files] : names) {
    double logs = 0, bareLogs = 0;
    int count = 0, bareCount = 0;
    for (const std::string& name : files) {
      const double ours = reporter.Time("Ours/" + name);
      const double reference = reporter.Time("Reference/" + name);
      if (ours <= 0 || reference <= 0) continue;
      std::printf("%-48s ours/reference %.2fx", name.c_str(), ours / reference);
      logs += std::log(ours / reference);
      ++count;
      if (const double bare = reporter.Time("Bare/" + name); bare > 0) {
        std::printf(", without images %.2fx", bare / reference);
        bareLogs += std::log(bare / reference);
        ++bareCount;
      }
      if (const double floor = reporter.Time("Floor/" + name); floor > 0)
        std::printf(", floor/reference %.2fx, ours/floor %.2fx", floor / reference, ours / floor);
      std::printf("\n");
    }
    if (count > 0)
      std::printf("%s: geometric mean of %d files %.2fx\n", format.c_str(), count,
                  std::exp(logs / count));
    if (bareCount > 0)
      std::printf("%s: without images, geometric mean of %d files %.2fx\n", format.c_str(),
                  bareCount, std::exp(bareLogs / bareCount));
  }
  benchmark::Shutdown();
  return 0;
}
