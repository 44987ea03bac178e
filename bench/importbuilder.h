#pragma once

// The scene builder of the model readers' benchmarks: it does the scene's
// share of an import without a scene, making real materials and real filled
// resources and keeping them until it goes. And the rounds of a reader's
// import through it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/pagefaults.h"
#include "core/klog.h"
#include "core/klogrepeats.h"
#include "import/kimportscenebuilder.h"
#include "mesh/kgeometryresource.h"
#include "objects/kmaterial.h"
#include "primitives/kgeometryresourcebasecreator.h"

namespace bench {

class ImportBuilder : public KImportSceneBuilder {
 public:
  KMaterial* CreateMaterial(const std::string& name,
                            const std::function<void(KMaterialParameters&)>& apply) override {
    materials_.push_back(std::make_unique<KMaterial>(nullptr, nullptr, 1, name));
    apply(materials_.back()->Parameters);
    return materials_.back().get();
  }
  void AddTextureName(KMaterial*, const std::string&) override {}
  bool CreateMeshInstance(const std::string& name,
                          const std::function<bool(KGeometryResource&)>& fill, KMaterial*,
                          unsigned& id) override {
    resources_.push_back(
        std::make_unique<KGeometryResource>(nullptr, nullptr, 1, 0, CreatorTypeGeometry, name, ""));
    id = ++ids_;
    return fill(*resources_.back());
  }
  bool CreateSharedInstance(unsigned, const std::string&, unsigned& id) override {
    id = ++ids_;
    return true;
  }
  bool PlaceInstance(unsigned, const KMatrix&) override { return true; }
  bool CreateGroup(const std::string&, const std::vector<unsigned>&, const KMatrix&,
                   unsigned& id) override {
    id = ++ids_;
    return true;
  }

 private:
  std::vector<std::unique_ptr<KMaterial>> materials_;
  std::vector<std::unique_ptr<KGeometryResource>> resources_;
  unsigned ids_ = 0;
};

// Rounds of a reader's whole import of file (the read, then the build into
// an ImportBuilder); readerOf() gives each round's reader, the same one again
// or a new one. As in the Import command, the log counts the repeats of a
// round's complaints instead of writing each one. Reports the page faults a
// round meets and the file's bytes a second; a missing file skips the
// benchmark.
template <class ReaderOf>
void ImportRounds(benchmark::State& state, const std::string& file, ReaderOf readerOf) {
  SetLogFolder("/dev/null/none");
  if (!std::filesystem::is_regular_file(file)) {
    state.SkipWithError("no corpus");
    return;
  }
  const PageFaults faults;
  for (auto _ : state) {
    KLogRepeats repeats;
    auto&& reader = readerOf();
    ImportBuilder builder;
    std::vector<unsigned> ids;
    if (!reader.Read(file))
      state.SkipWithError("read failed");
    else if (!reader.BuildScene(builder, ids))
      state.SkipWithError("build failed");
    benchmark::DoNotOptimize(ids.data());
  }
  faults.Report(state);
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(file)));
}

}  // namespace bench
