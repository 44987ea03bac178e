// Opening a document of a million triangles in the real main window, the
// way the user does (the Open command, its file dialog answered by a
// prompter that chooses the document), until every shown view has put its
// first frame of the opened scene on the screen; against reading the
// document's bytes whole (the read the load itself starts with), in the
// same run. The document, a lit sphere of 999,996 triangles shown in the
// four views, is built once and saved into a temporary folder. Counters: "load_ms", the part of the
// open before the views paint (the command's own time); "vs_read", the
// open's time over the median of the reads. Needs a display (xvfb-run).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/benchruns.h"
#include "bench/support/guibench.h"
#include "bench/support/mainwindowbench.h"
#include "bench/support/roundratios.h"
#include "core/kregularfile.h"
#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kgeometryinstance.h"
#include "objects/kmaterial.h"
#include "platform/kaction.h"
#include "platform/kglwindow.h"
#include "platform/kprompter.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"
#include "ui/mainwindow/kdocumentcommands.h"
#include "ui/mainwindow/kviewspanel.h"
#include "ui/tfrmombrisk3d.h"

namespace {

// 1002 x 500 cells, less the triangle at each pole whose two pole corners
// are one point: 999,996 triangles, under the document's budget.
constexpr int Sides = 1002;
constexpr int Bands = 500;
constexpr int TimeoutMs = 60000;

// Writes the sphere's document; its path, empty when the save failed.
std::string WriteDocument(const std::filesystem::path& folder) {
  KHistory history;
  KScene scene(&history);
  KGeometryInstance* instance = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeGeometry, "Sphere", "", nullptr, nullptr);
  if (instance == nullptr) return std::string();
  KGeometryResource* mesh = scene.GetGeometryResource(instance->ResourceId);
  mesh->CreateVertices((Bands + 1) * Sides);
  for (int b = 0; b <= Bands; ++b) {
    const double theta = M_PI * b / Bands;
    for (int s = 0; s < Sides; ++s) {
      const double phi = 2.0 * M_PI * s / Sides;
      mesh->Vertices[static_cast<std::size_t>(b * Sides + s)].Position = KPoint(
          static_cast<float>(std::sin(theta) * std::cos(phi)),
          static_cast<float>(std::sin(theta) * std::sin(phi)), static_cast<float>(std::cos(theta)));
    }
  }
  KGeometrySurface* surface =
      mesh->Surfaces.empty() ? mesh->CreateSurface() : mesh->Surfaces.front().get();
  surface->Faces.clear();
  surface->Faces.reserve(static_cast<std::size_t>(2 * Sides * Bands));
  for (int b = 0; b < Bands; ++b) {
    for (int s = 0; s < Sides; ++s) {
      const int a = b * Sides + s;
      const int next = b * Sides + (s + 1) % Sides;
      KFace face;
      face.ShadingFlags = KFace::SmoothFace;
      face.a = a, face.b = a + Sides, face.c = next;
      if (b != 0) surface->Faces.push_back(face);
      face.a = next, face.b = a + Sides, face.c = next + Sides;
      if (b != Bands - 1) surface->Faces.push_back(face);
    }
  }
  mesh->UpdateNormals();
  if (KMaterial* material = scene.GetMaterial(surface->MaterialId)) {
    material->Parameters.FillShader = 1;
    material->Parameters.Shading = 1;
    material->Parameters.SurfaceLines = false;
    material->Parameters.SurfacePoints = false;
  }
  // Saved as the window saves a new scene: the four views shown.
  scene.SetActiveViewport(0, 1);
  const std::string path = (folder / "sphere.omb").string();
  return scene.SaveAs(path) ? path : std::string();
}

// The file dialog of every Open chooses the document; a message box (a
// load error) is answered with its first button and remembered.
class ChooseDocumentPrompter : public KPrompter {
 public:
  explicit ChooseDocumentPrompter(std::string path)
      : path_(std::move(path)), previous_(SetPrompter(this)) {}
  ChooseDocumentPrompter(const ChooseDocumentPrompter&) = delete;
  ChooseDocumentPrompter& operator=(const ChooseDocumentPrompter&) = delete;
  ~ChooseDocumentPrompter() override { SetPrompter(previous_); }

  int ShowMessage(const Message& message, QWidget*) override {
    std::fprintf(stderr, "message: %s\n", message.text.c_str());
    messages_ = true;
    return (message.buttons & No) ? No : Ok;
  }
  bool ChooseFile(const FileRequest&, QWidget*, std::string& fileName) override {
    fileName = path_;
    return true;
  }
  bool Messages() const { return messages_; }

 private:
  std::string path_;
  KPrompter* previous_;
  bool messages_ = false;
};

class Open {
 public:
  Open() {
    folder_ = std::filesystem::temp_directory_path() / "ombrisk_open_bench";
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    path_ = WriteDocument(folder_);
    if (path_.empty()) return;
    bytes_ = std::filesystem::file_size(path_, error);
    prompter_ = std::make_unique<ChooseDocumentPrompter>(path_);
    window_ = ShownMainWindow(TimeoutMs);
    if (!window_) return;
    swaps_.assign(window_->ViewsPanel().Windows().size(), 0);
    for (std::size_t i = 0; i < window_->ViewsPanel().Windows().size(); ++i) {
      QObject::connect(window_->ViewsPanel().Windows()[i], &KGLWindow::frameSwapped,
                       [this, i] { ++swaps_[i]; });
    }
    QApplication::processEvents();
    // The first open, untimed: the views' shaders and the like are made.
    ready_ = OpenAndPaint();
  }
  ~Open() {
    window_.reset();
    prompter_.reset();
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }

  bool Ready() const { return ready_; }
  const std::string& Path() const { return path_; }
  std::uintmax_t Bytes() const { return bytes_; }
  int Triangles() const {
    int faces = 0;
    for (const auto& [id, resource] : window_->Host().Scene()->Objects().Resources()) {
      for (const auto& surface : resource->Surfaces)
        faces += static_cast<int>(surface->Faces.size());
    }
    return faces;
  }
  int ShownViews() const {
    return static_cast<int>(std::count_if(window_->ViewsPanel().Windows().begin(),
                                          window_->ViewsPanel().Windows().end(),
                                          [](KGLWindow* view) { return view->isVisible(); }));
  }
  // Seconds the last open's command took, before the views painted.
  double LoadSeconds() const { return loadSeconds_; }

  // The Open command on the document, and the events run until every shown
  // view has swapped a frame after it; false when the open failed or a view
  // did not paint in time.
  bool OpenAndPaint() {
    const std::vector<int> before = swaps_;
    const auto start = std::chrono::steady_clock::now();
    window_->Host().Action("actionOpen")->Execute();
    loadSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (prompter_->Messages() || window_->Host().Scene()->GetPath() != path_) return false;
    QElapsedTimer clock;
    clock.start();
    auto painted = [&] {
      for (std::size_t i = 0; i < swaps_.size(); ++i) {
        if (window_->ViewsPanel().Windows()[i]->isVisible() && swaps_[i] == before[i]) return false;
      }
      return true;
    };
    while (!painted()) {
      if (clock.elapsed() > TimeoutMs) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
  }

 private:
  std::filesystem::path folder_;
  std::string path_;
  std::uintmax_t bytes_ = 0;
  std::unique_ptr<ChooseDocumentPrompter> prompter_;
  std::unique_ptr<TfrmOmbrisk3D> window_;
  std::vector<int> swaps_;
  double loadSeconds_ = 0;
  bool ready_ = false;
};

std::unique_ptr<Open> shared;

Open& Shared() {
  if (shared == nullptr) shared = std::make_unique<Open>();
  return *shared;
}

// Seconds per read of each run of the reference, for the ratio.
std::vector<double> reads;

void BM_ReadDocumentBytes(benchmark::State& state) {
  Open* open = ReadyOrSkip(state, Shared(), "the document could not be opened in a window");
  if (open == nullptr) return;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::string bytes;
    if (!ReadRegularFile(open->Path(), bytes, "")) {
      state.SkipWithError("the document cannot be read");
      return;
    }
    benchmark::DoNotOptimize(bytes.data());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  reads.push_back(total / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * open->Bytes()));
}
BENCHMARK(BM_ReadDocumentBytes)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::MinTime<1000>)
    ->UseRealTime();

void BM_OpenToFirstDrawnFrame(benchmark::State& state) {
  Open* open = ReadyOrSkip(state, Shared(), "the document could not be opened in a window");
  if (open == nullptr) return;
  double total = 0;
  double load = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!open->OpenAndPaint()) {
      state.SkipWithError("the open failed or the views did not paint");
      return;
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    load += open->LoadSeconds();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["load_ms"] = 1000 * load / iterations;
  state.counters["triangles"] = open->Triangles();
  state.counters["views"] = open->ShownViews();
  const double reference = bench::Median(reads);
  if (reference > 0) state.counters["vs_read"] = total / iterations / reference;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * open->Bytes()));
}
BENCHMARK(BM_OpenToFirstDrawnFrame)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::Iterations<5>)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunGuiBenchmarks(argc, argv, true, [] { shared.reset(); });
}
