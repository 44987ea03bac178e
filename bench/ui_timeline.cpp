// The keyframe timeline over 1,000 animated instances with every object
// expanded (4,000 rows): a refresh that rebuilds its tree from the scene
// and paints, a paint alone, and as the reference the same number of rows
// painted as plain filled rectangles with QPainter on a picture of the
// timeline's size.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "bench/support/benchruns.h"
#include "bench/support/guibench.h"
#include "core/kobject.h"
#include "core/kpoint.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "objects/kbezierspline.h"
#include "objects/kgeometryinstance.h"
#include "platform/kbitmap.h"
#include "platform/kcanvas.h"
#include "scene/kscene.h"
#include "ui/controls/kframemodeler.h"
#include "ui/controls/kimagelist.h"
#include "ui/controls/kimagetreeview.h"
#include "ui/controls/ktimelinerows.h"

namespace {

constexpr int Objects = 1000;
constexpr int Width = 1200;
constexpr int Height = 900;

class Timeline {
 public:
  Timeline() : scene_(&history_) {
    for (int i = 0; i < Objects; ++i) {
      KGeometryInstance* instance = scene_.CreateGeometryInstanceWithGeometryResourceArray(
          CreatorTypeBox, "Box", "", nullptr, nullptr);
      if (instance == nullptr) return;
      KHistoryAction scratch(nullptr);
      for (int k = 0; k < 8; ++k) {
        const auto v = static_cast<float>((i + k) % 5);
        instance->PositionSpline->SetKey(1 + 12 * k + i % 7, KPoint(v, 0, 0), &scratch);
        instance->RotationSpline->SetKey(4 + 12 * k, KPoint(0, v, 0), &scratch);
        instance->ScaleSpline->SetKey(7 + 12 * k, KPoint(1, 1, 1), &scratch);
      }
    }
    history_.Clear();
    images_.AddPictures(KTimelineRows::ImagePictures, KTimelineRows::ImageCount);
    timeline_ = std::make_unique<KFrameModeler>(nullptr);
    timeline_->SetBounds(0, 0, Width, Height);
    timeline_->SetObjectTypeImages(&images_);
    timeline_->SetMax(500);
    timeline_->SetScene(&scene_);
    KImageTreeView* tree = timeline_->Tree();
    for (KImageTreeViewItem* item = tree->FirstRootItem(); item != nullptr;
         item = KImageTreeView::NextItem(item))
      if (item->HasChildren()) item->SetExpanded(true);
    timeline_->RebuildTracks();
    ready_ = true;
  }
  ~Timeline() { timeline_.reset(); }

  bool Ready() const { return ready_; }
  int Rows() const {
    int rows = 0;
    for (const KImageTreeViewItem* item = timeline_->Tree()->FirstRootItem(); item != nullptr;
         item = KImageTreeView::NextVisibleItem(item))
      ++rows;
    return rows;
  }
  void Refresh() {
    timeline_->Refresh(NotifyRedraw | NotifyModified);
    Paint();
  }
  void Paint() { benchmark::DoNotOptimize(timeline_->PaintPicture(1).constBits()); }

 private:
  KHistory history_;
  KScene scene_;
  KImageList images_{26, 23};
  std::unique_ptr<KFrameModeler> timeline_;
  bool ready_ = false;
};

std::unique_ptr<Timeline> shared;

Timeline& Shared() {
  if (shared == nullptr) shared = std::make_unique<Timeline>();
  return *shared;
}

void BM_TimelineRefreshAndPaint(benchmark::State& state) {
  Timeline* t = ReadyOrSkip(state, Shared(), "the scene could not be built");
  if (t == nullptr) return;
  for (auto _ : state) t->Refresh();
  state.counters["rows"] = t->Rows();
}
BENCHMARK(BM_TimelineRefreshAndPaint)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<2000>);

void BM_TimelinePaint(benchmark::State& state) {
  Timeline* t = ReadyOrSkip(state, Shared(), "the scene could not be built");
  if (t == nullptr) return;
  for (auto _ : state) t->Paint();
  state.counters["rows"] = t->Rows();
}
BENCHMARK(BM_TimelinePaint)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<2000>);

// Every row of the expanded tree as one filled rectangle, the rows that do
// not fit wrapping to the top again.
void BM_PlainRectangleRows(benchmark::State& state) {
  Timeline& t = Shared();
  const int rows = t.Ready() ? t.Rows() : 4 * Objects;
  QImage picture(Width, Height, QImage::Format_RGB32);
  const int shown = Height / 23;
  for (auto _ : state) {
    QPainter painter(&picture);
    for (int i = 0; i < rows; ++i)
      painter.fillRect(0, (i % shown) * 23, Width, 23, QColor::fromRgb(0x45, 0x45, 0x45 + i % 2));
    painter.end();
    benchmark::DoNotOptimize(picture.constBits());
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_PlainRectangleRows)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<2000>);

}  // namespace

int main(int argc, char** argv) {
  return RunGuiBenchmarks(argc, argv, false, [] { shared.reset(); });
}
