// The main window's refreshes over large scenes, in the real window on a
// display (xvfb-run):
// - a selection change in a scene of 2,000 instances: the scene's
//   notification rebuilds the object list, the pages and the timeline's
//   rows, and the four views repaint (the events are run until they have);
// - a full rebuild of the object list of 10,000 objects, against filling a
//   QTreeWidget with the same 10,000 rows (caption and picture) in the same
//   run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/benchruns.h"
#include "bench/support/guibench.h"
#include "bench/support/mainwindowbench.h"
#include "bench/support/temporaryfolder.h"
#include "history/khistory.h"
#include "objects/kgeometryinstance.h"
#include "scene/kscene.h"
#include "ui/mainwindow/kdocumentcommands.h"
#include "ui/mainwindow/kobjectlistpanel.h"
#include "ui/mainwindow/kplaybackcommands.h"
#include "ui/mainwindow/kviewspanel.h"
#include "ui/tfrmombrisk3d.h"

namespace {

// A document of that many boxes, written in a folder of the program's own
// in the temporary folder, which goes at the program's end.
std::string Document(int instances) {
  static const bench::TemporaryFolder folder("ombrisk-refresh-bench");
  const std::string path =
      (folder.Path() / ("boxes_" + std::to_string(instances) + ".omb")).string();
  KHistory history;
  KScene scene(&history);
  for (int i = 0; i < instances; ++i) {
    scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                          nullptr);
  }
  scene.SaveAs(path);
  return path;
}

std::unique_ptr<TfrmOmbrisk3D> Window(int instances) {
  auto window = ShownMainWindow();
  if (!window || !window->Documents().OpenScene(Document(instances))) {
    return nullptr;
  }
  QApplication::processEvents();
  return window;
}

void BM_SelectionChange2000(benchmark::State& state) {
  auto window = Window(2000);
  if (!window) {
    state.SkipWithError("no window");
    return;
  }
  KScene* scene = window->Host().Scene();
  const unsigned first = scene->Objects().Instances().begin()->first;
  const unsigned last = scene->Objects().Instances().rbegin()->first;
  bool flip = false;
  for (auto _ : state) {
    scene->SelectObject(flip ? first : last, nullptr);
    flip = !flip;
    QApplication::processEvents();
  }
  state.counters["instances"] = static_cast<double>(scene->Objects().Instances().size());
  window->Host().Scene()->ClearModified();
}
BENCHMARK(BM_SelectionChange2000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::MinTime<3000>)
    ->UseRealTime();

void BM_ObjectListRebuild10000(benchmark::State& state) {
  auto window = Window(10000);
  if (!window) {
    state.SkipWithError("no window");
    return;
  }
  for (auto _ : state) {
    window->ObjectList().RebuildObjectList();
  }
  state.counters["rows"] =
      static_cast<double>(window->Host().Scene()->Objects().Instances().size());
  window->Host().Scene()->ClearModified();
}
BENCHMARK(BM_ObjectListRebuild10000)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<3000>);

void BM_QTreeWidgetFill10000(benchmark::State& state) {
  KHistory history;
  KScene scene(&history);
  scene.Load(Document(10000));
  QTreeWidget tree;
  tree.resize(200, 600);
  tree.show();
  QPixmap eye(27, 23);
  eye.fill(Qt::darkGray);
  const QIcon icon(eye);
  for (auto _ : state) {
    tree.clear();
    for (const auto& [id, instance] : scene.Objects().Instances()) {
      auto* item = new QTreeWidgetItem(
          &tree, QStringList{QString::fromLatin1(instance->Parameters.Name.c_str())});
      item->setIcon(0, icon);
      item->setData(0, Qt::UserRole, id);
    }
  }
  state.counters["rows"] = tree.topLevelItemCount();
}
BENCHMARK(BM_QTreeWidgetFill10000)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<3000>);

}  // namespace

int main(int argc, char** argv) { return RunGuiBenchmarks(argc, argv, true); }
