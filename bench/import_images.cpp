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
// After the table: the ratio of each file (ours over the reference, real
// time, the median of repetitions where there are any) and the geometric
// mean of each format's ratios. assimp and stb_image are linked into this
// benchmark only, never into the program.

#include <assimp/material.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cctype>
#include <cmath>
#include <cstdio>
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

void Ours(benchmark::State& state, const fs::path& file, bool images) {
  KImportOptions options;
  options.PickAllImages = images;
  const bench::PageFaults faults;
  std::size_t textures = 0;
  for (auto _ : state) {
    KHistory history;
    KScene scene(&history);
    if (!ImportGeometry(&scene, file.string(), &options)) {
      state.SkipWithError("import failed");
      break;
    }
    textures = scene.Objects().Textures().size();
    benchmark::DoNotOptimize(scene.Objects().Resources().size());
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

void Reference(benchmark::State& state, const fs::path& file) {
  Assimp::Importer importer;
  std::vector<fs::path> images;
  if (const aiScene* scene = importer.ReadFile(file.string(), 0)) {
    images = ReferenceImages(*scene, file);
  } else {
    state.SetLabel("assimp cannot read this file");
  }
  importer.FreeScene();
  const bench::PageFaults faults;
  std::vector<unsigned char> bytes;
  for (auto _ : state) {
    const aiScene* scene = importer.ReadFile(file.string(), 0);
    benchmark::DoNotOptimize(scene);
    for (const fs::path& image : images) {
      std::ifstream in(image, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      int width = 0, height = 0, channels = 0;
      unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                    &width, &height, &channels, 0);
      benchmark::DoNotOptimize(pixels);
      stbi_image_free(pixels);
    }
    importer.FreeScene();
  }
  faults.Report(state);
  state.counters["images"] = static_cast<double>(images.size());
}

}  // namespace

int main(int argc, char** argv) {
  SetLogFolder("/dev/null/none");
  std::map<std::string, std::vector<std::string>> names;
  for (const char* format : Formats) {
    for (const fs::path& file : LargestFiles(format)) {
      const std::string name = std::string(format) + "/" + file.filename().string();
      names[format].push_back(name);
      for (auto* b : {benchmark::RegisterBenchmark(("Ours/" + name).c_str(), Ours, file, true),
                      benchmark::RegisterBenchmark(("Reference/" + name).c_str(), Reference, file),
                      benchmark::RegisterBenchmark(("Bare/" + name).c_str(), Ours, file, false)}) {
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
