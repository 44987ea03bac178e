#include "ui/controls/kframemodeler.h"

#include <QApplication>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <memory>

#include "core/kmemory.h"
#include "core/kobject.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "objects/kbezierspline.h"
#include "platform/kbitmap.h"
#include "platform/kcanvas.h"
#include "platform/kcursor.h"
#include "platform/kunicodetext.h"
#include "scene/kscene.h"
#include "ui/controls/kimagetreeview.h"
#include "ui/controls/kkeyvalueeditor.h"
#include "ui/controls/kpictureset.h"
#include "ui/controls/ktimelinerows.h"

namespace {

using Rows = KTimelineRows;

constexpr std::uint32_t Background = 0x454545;
constexpr std::uint32_t GridBackground = 0x2D2D2D;
constexpr std::uint32_t SelectedRow = 0x202020;
constexpr std::uint32_t CurrentColumn = 0x505050;
constexpr std::uint32_t BrightLine = 0x8E8E8E;
constexpr std::uint32_t DarkLine = 0x414141;
constexpr std::uint32_t InstanceCell = 0x696969;

// An undo step for a gesture, on the scene's history (none without one).
std::unique_ptr<KHistoryAction> NewAction(const KScene* scene) {
  KHistory* history = scene != nullptr ? scene->GetHistory() : nullptr;
  if (history == nullptr) return nullptr;
  return MakeUniqueOrLog<KHistoryAction>(nullptr, history);
}

// Hands the step to the history when it got items; else it is dropped.
void FinishAction(const KScene* scene, std::unique_ptr<KHistoryAction> action) {
  if (action != nullptr && !action->IsEmpty()) scene->GetHistory()->AddAction(std::move(action));
}

void Box(KCanvas& canvas, int left, int top, int width, int height, std::uint32_t color) {
  canvas.SetBrushColor(color);
  canvas.FillRect(KRect{left, top, left + width, top + height});
}

// A horizontal run of pixels from x1 up to x2 (excluded).
void Span(KCanvas& canvas, int x1, int x2, int y, std::uint32_t color) {
  if (x2 > x1) Box(canvas, x1, y, x2 - x1, 1, color);
}

// A black dashed line along one axis, dashes of 18 pixels 6 apart.
void DashedLine(KCanvas& canvas, int x1, int y1, int x2, int y2) {
  const bool horizontal = y1 == y2;
  const int from = horizontal ? std::min(x1, x2) : std::min(y1, y2);
  const int to = horizontal ? std::max(x1, x2) : std::max(y1, y2);
  for (int p = from; p < to; p += 24) {
    const int length = std::min(18, to - p);
    if (horizontal)
      Box(canvas, p, y1, length, 1, 0x000000);
    else
      Box(canvas, x1, p, 1, length, 0x000000);
  }
}

}  // namespace

KPictureSet& KFrameModeler::Marks() {
  static KPictureSet marks({21024, 21025, 21109});
  return marks;
}

KFrameModeler::KFrameModeler(QObject* owner) : KControl(owner) {
  Marks().Load();
  SetBounds(Left(), Top(), 100, 36);
  SetTabStop(false);

  tree_ = new KImageTreeView(this);
  tree_->SetBounds(0, RowHeight, TreeWidth, Height() - RowHeight);
  tree_->OnChange = [this](KControl*) { Invalidate(); };
  tree_->OnScrollBarChange = [this](KControl*) { Invalidate(); };
  tree_->OnSelectionChange = [this](KControl*, int id) { TreeSelectionChange(id); };
  tree_->OnAddMultiSelect = [this](KControl*, int id) { TreeAddMultiSelect(id); };
  tree_->OnRemoveMultiSelect = [this](KControl*, int id) { TreeRemoveMultiSelect(id); };
  tree_->OnDblClick = [this](KControl*) {
    if (OnDblClick) OnDblClick(this);
  };
  tree_->SetDrawSeparator(false);
  tree_->SetSelectOnlyRootItems(true);
  tree_->SetEnableMultiSelect(true);

  hintTimer_.setInterval(HintInterval);
  QObject::connect(&hintTimer_, &QTimer::timeout, this, [this] { HintTimerTick(); });

  keyEditor_ = new KKeyValueEditor(this);
  keyEditor_->OnKeyChange = [this] { Invalidate(); };
}

KFrameModeler::~KFrameModeler() = default;

void KFrameModeler::SetScene(KScene* scene) {
  keyEditor_->Close();
  scene_ = scene;
  Refresh(NotifyRedraw | NotifyModified);
}

void KFrameModeler::Refresh(int flags) {
  if ((flags & NotifyModified) != 0) RebuildTracks();
  if ((flags & NotifyRedraw) != 0) Invalidate();
}

void KFrameModeler::RebuildTracks() {
  // The editor's key may be gone with whatever changed the scene.
  keyEditor_->Close();
  tree_->BeginUpdate();
  if (scene_ == nullptr) {
    tree_->Clear();
    tree_->EndUpdate();
    return;
  }
  std::vector<int> expanded;
  tree_->GetExpandedIDs(expanded);
  std::vector<int> selected;
  if (scene_->Selection().HasSingle()) {
    selected.push_back(static_cast<int>(scene_->Selection().GetId()));
  } else if (scene_->Selection().HasMulti()) {
    for (unsigned id : scene_->Selection().GetIds()) selected.push_back(static_cast<int>(id));
  }
  tree_->Clear();
  std::vector<KImageTreeViewItem*> parents;
  for (const Rows::Row& row : Rows::Build(*scene_, expanded, selected)) {
    tree_->SetAutoExpand(row.expanded);
    const QString caption = KUnicodeText::ToQString(row.caption);
    KImageTreeViewItem* item =
        row.level == 0 || static_cast<std::size_t>(row.level) > parents.size()
            ? tree_->AddItem(row.image, row.image, caption, row.selected, row.id,
                             row.multiSelectable)
            : tree_->AddChildItem(parents[row.level - 1], row.image, row.image, caption,
                                  row.selected, row.id, row.multiSelectable);
    parents.resize(row.level);
    parents.push_back(item);
  }
  tree_->EndUpdate();
}

void KFrameModeler::SetMax(int max) {
  if (max == max_) return;
  max_ = max;
  update();
}

void KFrameModeler::SetPos(int frame) {
  if (frame == pos_) return;
  ScrollToPos(frame);
  update();
}

void KFrameModeler::ScrollToPos(int frame) {
  pos_ = frame;
  const int c = VisibleColumns() - 1;
  if (frame > first_ + c)
    first_ = frame - c;
  else if (frame < first_)
    first_ = frame;
}

void KFrameModeler::SetFirstVisibleFrame(int frame) {
  first_ = frame;
  const int last = max_ - VisibleColumns() + 1;
  if (frame > last) first_ = last;
  if (first_ < 1) first_ = 1;
}

void KFrameModeler::HitTest(int x, int y, int& column, int& row) const {
  column = x < TreeWidth ? -1 : (x - TreeWidth) / ColumnWidth;
  row = y / RowHeight;
}

void KFrameModeler::SetObjectTypeImages(const KImageList* images) {
  if (images != nullptr) tree_->SetImages(images);
}

void KFrameModeler::SyncSelection() {
  if (scene_ == nullptr) return;
  if (scene_->Selection().HasSingle()) {
    tree_->SelectID(static_cast<int>(scene_->Selection().GetId()));
  } else if (scene_->Selection().HasMulti()) {
    std::vector<int> ids;
    for (unsigned id : scene_->Selection().GetIds()) ids.push_back(static_cast<int>(id));
    tree_->SelectIDs(ids);
  }
  update();
}

// Rows ---------------------------------------------------------------------

void KFrameModeler::ForShownRows(
    const std::function<bool(int, const KImageTreeViewItem*)>& fn) const {
  int number = 1;
  for (const KImageTreeViewItem* item = tree_->FirstVisibleItem(); item != nullptr;
       item = KImageTreeView::NextVisibleItem(item), ++number) {
    if (!fn(number, item)) return;
  }
}

void KFrameModeler::ForAllRows(const std::function<void(const KImageTreeViewItem*)>& fn) const {
  for (const KImageTreeViewItem* item = tree_->FirstRootItem(); item != nullptr;
       item = KImageTreeView::NextItem(item))
    fn(item);
}

const KImageTreeViewItem* KFrameModeler::ShownRow(int row) const {
  const KImageTreeViewItem* found = nullptr;
  if (row < 1) return nullptr;
  ForShownRows([&](int number, const KImageTreeViewItem* item) {
    if (number < row) return true;
    found = item;
    return false;
  });
  return found;
}

KBezierSpline* KFrameModeler::TrackOf(const KImageTreeViewItem* item) const {
  if (item == nullptr || !Rows::IsTrackRow(item->ID()) || item->Parent() == nullptr) return nullptr;
  return Rows::FindTrack(scene_, item->Parent()->ID(), item->ID());
}

KBezierSpline* KFrameModeler::GetTrackAtRow(int row, int* rowId) const {
  if (scene_ == nullptr) return nullptr;
  const KImageTreeViewItem* item = ShownRow(row);
  KBezierSpline* track = TrackOf(item);
  if (track != nullptr && rowId != nullptr) *rowId = item->ID();
  return track;
}

void KFrameModeler::GetObjectKeyFramesAtRow(int row, std::vector<int>& frames) const {
  frames.clear();
  if (scene_ == nullptr) return;
  const KImageTreeViewItem* item = ShownRow(row);
  if (item == nullptr || Rows::IsTrackRow(item->ID())) return;
  frames = Rows::ObjectKeyFrames(scene_, item->ID());
}

int KFrameModeler::GetSelectedKeyCount() const {
  if (scene_ == nullptr) return 0;
  int count = 0;
  ForAllRows([&](const KImageTreeViewItem* item) {
    if (const KBezierSpline* track = TrackOf(item)) {
      for (int j = 0; j < track->GetKeyCount(); ++j) count += track->IsKeySelected(j) ? 1 : 0;
    }
  });
  return count;
}

int KFrameModeler::SelectedObjectId() const {
  return scene_->Selection().HasSingle() ? static_cast<int>(scene_->Selection().GetId()) : -1;
}

void KFrameModeler::Changed(int flags) {
  if (scene_ != nullptr) scene_->Notify(nullptr, flags);
}

// Clipboards ------------------------------------------------------------------

void KFrameModeler::CopyKeyValues() {
  keyValues_.Clear();
  if (scene_ == nullptr) return;
  if (takenKey_.row == -1) {
    keyValues_.Copy(scene_, SelectedObjectId(), pos_,
                    KKeyClipboard::Filter::ByEditMode(OperationOf(scene_->GetEditMode())));
  } else {
    const KImageTreeViewItem* item = ShownRow(takenKey_.row);
    if (item != nullptr && Rows::IsTrackRow(item->ID()) && item->Parent() != nullptr) {
      keyValues_.Copy(scene_, item->Parent()->ID(), takenKey_.frame,
                      KKeyClipboard::Filter::ByRow(keyRowId_));
    }
    takenKey_.row = -1;
  }
  Changed(NotifyModified);
}

void KFrameModeler::PasteKeyValues() {
  if (scene_ == nullptr) return;
  if (takenKey_.row == -1) {
    keyValues_.Paste(scene_, SelectedObjectId(), pos_,
                     KKeyClipboard::Filter::ByEditMode(OperationOf(scene_->GetEditMode())));
  } else {
    const KImageTreeViewItem* item = ShownRow(takenKey_.row);
    if (item != nullptr && Rows::IsTrackRow(item->ID()) && item->Parent() != nullptr) {
      keyValues_.Paste(scene_, item->Parent()->ID(), takenKey_.frame,
                       KKeyClipboard::Filter::ByRow(keyRowId_));
    }
    takenKey_.row = -1;
  }
  Changed(NotifyModified);
}

void KFrameModeler::CopyAllKeys() {
  keyGroup_.Clear();
  if (scene_ == nullptr) return;
  if (takenGroup_.row == -1) {
    keyGroup_.Copy(scene_, SelectedObjectId(), pos_, KKeyClipboard::Filter::AllTracks());
  } else {
    const KImageTreeViewItem* item = ShownRow(takenGroup_.row);
    if (item != nullptr && !Rows::IsTrackRow(item->ID()))
      keyGroup_.Copy(scene_, item->ID(), takenGroup_.frame, KKeyClipboard::Filter::AllTracks());
    takenGroup_.row = -1;
  }
  Changed(NotifyModified);
}

void KFrameModeler::PasteAllKeys() {
  if (scene_ == nullptr) return;
  if (takenGroup_.row == -1) {
    keyGroup_.Paste(scene_, SelectedObjectId(), pos_, KKeyClipboard::Filter::AllTracks());
  } else {
    const KImageTreeViewItem* item = ShownRow(takenGroup_.row);
    if (item != nullptr && !Rows::IsTrackRow(item->ID()))
      keyGroup_.Paste(scene_, item->ID(), takenGroup_.frame, KKeyClipboard::Filter::AllTracks());
    takenGroup_.row = -1;
  }
  Changed(NotifyModified);
}

// Key edits ---------------------------------------------------------------------

void KFrameModeler::SelectKeyAt(int row, int column, bool keepOthers, bool select) {
  if (row == 0 || scene_ == nullptr) return;
  std::unique_ptr<KHistoryAction> action = NewAction(scene_);
  const int frame = first_ + column;
  ForShownRows([&](int number, const KImageTreeViewItem* item) {
    KBezierSpline* track = TrackOf(item);
    if (track == nullptr) return true;
    for (int j = 0; j < track->GetKeyCount(); ++j) {
      if (number == row && track->GetKeyFrame(j) == frame)
        track->SetKeySelected(j, select, action.get());
      else if (!keepOthers)
        track->SetKeySelected(j, false, action.get());
    }
    return true;
  });
  FinishAction(scene_, std::move(action));
  Refresh(NotifyRedraw);
  Changed(NotifyRedraw | NotifyModified);
}

void KFrameModeler::MoveSelectedKeys(int offset, bool commit) {
  if (scene_ == nullptr) return;
  if (offset == 0 && (!commit || !keysMoved_)) return;
  if (offset != 0) keysMoved_ = true;
  std::unique_ptr<KHistoryAction> action = commit ? NewAction(scene_) : nullptr;
  ForAllRows([&](const KImageTreeViewItem* item) {
    if (item->Parent() == nullptr || Rows::IsFixedCamera(scene_, item->Parent()->ID())) return;
    if (KBezierSpline* track = TrackOf(item))
      track->MoveSelectedKeys(offset, max_, action.get(), commit);
  });
  if (commit && keysMoved_) FinishAction(scene_, std::move(action));
  hintShown_ = false;
  Changed(NotifyRedraw | NotifyModified);
}

void KFrameModeler::DeleteSelectedKeys() {
  if (scene_ == nullptr) return;
  std::unique_ptr<KHistoryAction> action = NewAction(scene_);
  ForAllRows([&](const KImageTreeViewItem* item) {
    if (KBezierSpline* track = TrackOf(item)) track->DeleteSelectedKeys(action.get());
  });
  FinishAction(scene_, std::move(action));
  hintShown_ = false;
  Changed(NotifyRedraw | NotifyModified);
}

void KFrameModeler::OpenKeyEditor(int x, int y, int column, int row) {
  const KImageTreeViewItem* item = scene_ != nullptr ? ShownRow(row) : nullptr;
  if (TrackOf(item) == nullptr) {
    // No track under the pointer: whatever the editor held is let go.
    if (keyEditor_->isVisible()) keyEditor_->Open(nullptr, -1, 0, 0, x, y);
    return;
  }
  keyEditor_->Open(scene_, item->Parent()->ID(), item->ID(), first_ + column, x, y);
}

// Tree events ---------------------------------------------------------------

void KFrameModeler::TreeSelectionChange(int id) {
  if (scene_ != nullptr && !scene_->SelectObject(static_cast<unsigned>(id), nullptr))
    RebuildTracks();
}

void KFrameModeler::TreeAddMultiSelect(int id) {
  if (scene_ != nullptr && !scene_->AddToSelection(static_cast<unsigned>(id), nullptr))
    RebuildTracks();
}

void KFrameModeler::TreeRemoveMultiSelect(int id) {
  if (scene_ != nullptr && !scene_->RemoveFromSelection(static_cast<unsigned>(id), nullptr))
    RebuildTracks();
}

// Mouse and keys ----------------------------------------------------------------

void KFrameModeler::MouseDown(KMouseButton button, int shift, int x, int y) {
  int column = 0;
  int row = 0;
  HitTest(x, y, column, row);
  dragColumn_ = column;
  clickedOnKey_ = false;
  panning_ = false;
  setFocus(Qt::MouseFocusReason);

  if ((shift & KShiftState::Double) != 0) {
    OpenKeyEditor(x, y, column, row);
    return;
  }
  const int frame = first_ + column;
  if (button == KMouseButton::Left) {
    if (row > 0) {
      if (const KBezierSpline* track = GetTrackAtRow(row, nullptr)) {
        for (int j = 0; j < track->GetKeyCount(); ++j) {
          if (track->GetKeyFrame(j) != frame) continue;
          clickedOnKey_ = true;
          if (track->IsKeySelected(j)) {
            keyDrag_ = true;
            keysMoved_ = false;
          }
        }
      }
    }
    if (frame != pos_ && frame >= 1 && frame <= max_) {
      ScrollToPos(frame);
      Invalidate();
      if (OnChange) OnChange(this);
    }
    panColumn_ = column;
    panning_ = true;
  } else if (button == KMouseButton::Right) {
    int rowId = 0;
    const KBezierSpline* track = GetTrackAtRow(row, &rowId);
    if (track != nullptr && track->HasKeyAtFrame(frame)) {
      lastKeyClick_ = {row, frame};
      keyRowId_ = rowId;
      if (keyPopupMenu_ != nullptr) keyPopupMenu_->popup(mapToGlobal(QPoint(x, y)));
      return;
    }
    std::vector<int> frames;
    GetObjectKeyFramesAtRow(row, frames);
    if (std::find(frames.begin(), frames.end(), frame) != frames.end()) {
      lastGroupClick_ = {row, frame};
      if (allKeyPopupMenu_ != nullptr) {
        allKeyPopupMenu_->popup(mapToGlobal(QPoint(x, y)));
        return;
      }
    }
    rubberBand_ = true;
    bandStart_ = bandEnd_ = KPoint2(x, y);
  }
}

void KFrameModeler::MouseMove(int shift, int x, int y) {
  if (!Enabled()) return;
  int column = 0;
  int row = 0;
  HitTest(x, y, column, row);
  if (rubberBand_) {
    if ((shift & KShiftState::Right) != 0) {
      bandEnd_ = KPoint2(x, y);
      if (bandEnd_.x >= Width()) bandEnd_.x = Width() - 1;
      if (bandEnd_.x < TreeWidth) bandEnd_.x = TreeWidth;
      if (bandEnd_.y >= Height()) bandEnd_.y = Height() - 1;
      if (bandEnd_.y < RowHeight + 1) bandEnd_.y = RowHeight + 1;
    } else {
      rubberBand_ = false;
    }
    update();
    return;
  }
  if (keyDrag_) {
    // While keys are dragged the grid only moves by the edge scrolling.
    if (column == dragColumn_) return;
    const int offset = column - dragColumn_;
    MoveSelectedKeys(offset, false);
    const int n = VisibleColumns();
    int cursorShift = 0;
    if ((column < 5 && offset < 0) || (column > n - 6 && offset > 0)) {
      SetFirstVisibleFrame(first_ + offset);
      const bool atEnd = offset < 0 ? first_ == 1 : first_ + n - 1 == max_;
      if (atEnd)
        dragColumn_ = column;
      else
        cursorShift = -offset * ColumnWidth;
    } else {
      dragColumn_ = column;
    }
    update();
    if (cursorShift != 0) {
      const KPoint2 cursor = GetCursorPosition();
      SetCursorPosition(cursor.x + cursorShift, cursor.y);
    }
    return;
  }
  if (panning_) {
    SetFirstVisibleFrame(first_ + panColumn_ - column);
    panColumn_ = column;
    update();
  }
  RestartHint(x, y);
}

void KFrameModeler::MouseUp(KMouseButton, int shift, int x, int y) {
  panning_ = false;
  if (!Enabled()) return;
  const bool keepOthers = (shift & (KShiftState::Shift | KShiftState::Alt)) != 0;
  const bool alt = (shift & KShiftState::Alt) != 0;
  if (rubberBand_) {
    if (bandStart_.x != bandEnd_.x && bandStart_.y != bandEnd_.y) {
      SelectInRubberBand(shift);
      return;
    }
    rubberBand_ = false;
  }
  int column = 0;
  int row = 0;
  HitTest(x, y, column, row);
  if (keyDrag_) {
    MoveSelectedKeys(column - dragColumn_, true);
    keyDrag_ = false;
    if (keysMoved_) {
      Refresh(NotifyRedraw);
      Changed(NotifyRedraw | NotifyModified);
      return;
    }
  }
  if (clickedOnKey_) SelectKeyAt(row, column, keepOthers, !alt);
}

void KFrameModeler::SelectInRubberBand(int shift) {
  const bool keepOthers = (shift & (KShiftState::Shift | KShiftState::Alt)) != 0;
  const bool alt = (shift & KShiftState::Alt) != 0;
  int c1 = 0;
  int r1 = 0;
  int c2 = 0;
  int r2 = 0;
  HitTest(bandStart_.x, bandStart_.y, c1, r1);
  HitTest(bandEnd_.x, bandEnd_.y, c2, r2);
  const int f1 = first_ + std::min(c1, c2);
  const int f2 = first_ + std::max(c1, c2);
  if (r1 > r2) std::swap(r1, r2);
  std::unique_ptr<KHistoryAction> action = NewAction(scene_);
  if (scene_ != nullptr) {
    ForShownRows([&](int number, const KImageTreeViewItem* item) {
      KBezierSpline* track = TrackOf(item);
      if (track == nullptr) return true;
      for (int j = 0; j < track->GetKeyCount(); ++j) {
        const int frame = track->GetKeyFrame(j);
        if (number >= r1 && number <= r2 && frame >= f1 && frame <= f2)
          track->SetKeySelected(j, !alt, action.get());
        else if (!keepOthers)
          track->SetKeySelected(j, false, action.get());
      }
      return true;
    });
  }
  FinishAction(scene_, std::move(action));
  rubberBand_ = false;
  Refresh(NotifyRedraw);
  Changed(NotifyRedraw | NotifyModified);
}

bool KFrameModeler::MouseWheel(int delta, int, int, int) {
  QWheelEvent event(QPointF(1, 1), tree_->mapToGlobal(QPointF(1, 1)), QPoint(), QPoint(0, delta),
                    QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers(),
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(tree_, &event);
  return true;
}

void KFrameModeler::KeyDown(int key, int) {
  if (key == Qt::Key_Delete) DeleteSelectedKeys();
}

void KFrameModeler::MouseLeave() {
  if (hintShown_) Invalidate();
  hintShown_ = false;
  hintTimer_.stop();
}

void KFrameModeler::resizeEvent(QResizeEvent* event) {
  KControl::resizeEvent(event);
  // The resize of the construction comes before there is a tree.
  if (tree_ != nullptr)
    tree_->SetBounds(0, RowHeight, TreeWidth, std::max(0, Height() - RowHeight));
  ScrollToPos(pos_);
  Invalidate();
}

// The value hint ----------------------------------------------------------------

void KFrameModeler::RestartHint(int x, int y) {
  if (x == lastMouseX_ || y == lastMouseY_) return;
  lastMouseX_ = x;
  lastMouseY_ = y;
  if (hintShown_) Invalidate();
  hintShown_ = false;
  hintTimer_.stop();
  hintTimer_.start();
}

void KFrameModeler::HintTimerTick() {
  if (scene_ == nullptr) return;
  int column = 0;
  int row = 0;
  HitTest(lastMouseX_, lastMouseY_, column, row);
  hintShown_ = false;
  const int frame = first_ + column;
  ForShownRows([&](int number, const KImageTreeViewItem* item) {
    if (number * RowHeight > Height()) return false;
    if (number != row) return true;
    if (const KBezierSpline* track = TrackOf(item);
        track != nullptr && track->HasKeyAtFrame(frame)) {
      const KPoint v = track->GetValueAtFrame(frame);
      hintText_ = QString::asprintf("X: %.3f    Y: %.3f    Z: %.3f", static_cast<double>(v.x),
                                    static_cast<double>(v.y), static_cast<double>(v.z));
      hintShown_ = true;
    }
    return false;
  });
  if (hintShown_) Invalidate();
}

// Painting ---------------------------------------------------------------------

void KFrameModeler::Paint(KCanvas& canvas) {
  const int w = Width();
  const int h = Height();
  canvas.SetBrushStyle(KCanvas::BrushStyle::Solid);
  canvas.SetBrushColor(Background);
  canvas.FillRect(KRect{0, 0, w, h});

  canvas.SetBrushColor(GridBackground);
  canvas.FillRect(KRect{TreeWidth, RowHeight, w, h});
  PaintSelectedObjectRows(canvas);

  const int current = TreeWidth + (pos_ - first_) * ColumnWidth;
  canvas.SetBrushColor(CurrentColumn);
  canvas.FillRect(KRect{current, RowHeight, current + ColumnWidth, h});

  for (int x = TreeWidth, f = first_; x <= w; x += ColumnWidth, ++f) {
    canvas.SetPenColor(f % 10 == 0 || f == 1 ? BrightLine : DarkLine);
    canvas.MoveTo(x, RowHeight);
    canvas.LineTo(x, h);
  }
  canvas.SetPenColor(DarkLine);
  for (int y = RowHeight; y <= h; y += RowHeight) {
    canvas.MoveTo(w, y);
    canvas.LineTo(TreeWidth, y);
  }

  for (int x = TreeWidth, f = first_; x <= w; x += ColumnWidth, ++f) {
    if (f % 5 == 0 || f == 1) {
      canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
      canvas.SetFontColor(BrightLine);
      if (f % 10 == 0 || f == 1) {
        canvas.TextOut(x + 3, 8, QString::number(f));
        canvas.SetPenColor(BrightLine);
        canvas.MoveTo(x, RowHeight);
        canvas.LineTo(x, 8);
      } else {
        canvas.SetPenColor(DarkLine);
        canvas.MoveTo(x, RowHeight);
        canvas.LineTo(x, 18);
      }
    }
    if (f == pos_) {
      canvas.SetBrushColor(0xFFFFFF);
      canvas.FrameRect(KRect{x, 8, x + ColumnWidth, RowHeight});
    }
    if (f == max_) break;
  }
  canvas.SetBrushStyle(KCanvas::BrushStyle::Solid);
  PaintKeys(canvas);

  if (rubberBand_) PaintRubberBand(canvas);
  if (hintShown_) PaintHint(canvas);
}

void KFrameModeler::PaintSelectedObjectRows(KCanvas& canvas) {
  if (scene_ == nullptr || !scene_->Selection().HasSingle()) return;
  const int selected = static_cast<int>(scene_->Selection().GetId());
  canvas.SetBrushColor(SelectedRow);
  ForShownRows([&](int number, const KImageTreeViewItem* item) {
    const int y = number * RowHeight;
    if (y > Height()) return false;
    const bool marked = Rows::IsTrackRow(item->ID())
                            ? item->Parent() != nullptr && item->Parent()->ID() == selected
                            : item->ID() == selected;
    if (marked) canvas.FillRect(KRect{TreeWidth + 1, y + 1, Width(), y + RowHeight});
    return true;
  });
}

void KFrameModeler::PaintKeys(KCanvas& canvas) {
  if (scene_ == nullptr) return;
  const int w = Width();
  ForShownRows([&](int number, const KImageTreeViewItem* item) {
    const int y = number * RowHeight;
    if (y > Height()) return false;
    if (Rows::IsTrackRow(item->ID())) {
      const KBezierSpline* track = TrackOf(item);
      if (track == nullptr) return true;
      const int count = track->GetKeyCount();
      for (int i = 0; i < count; ++i) {
        const int k = track->GetKeyFrame(i);
        const int x = KeyX(k);
        if (x > w) break;
        if (x >= TreeWidth) canvas.Draw(x, y + 1, Marks()[track->IsKeySelectedAtFrame(k) ? 1 : 0]);
        if (i + 1 >= count) continue;
        const int k2 = track->GetKeyFrame(i + 1);
        const int x2 = KeyX(k2);
        if (x2 < TreeWidth) continue;
        const int from = std::max(x + 12, TreeWidth);
        if (track->GetValueAtFrame(k) != track->GetValueAtFrame(k2)) {
          Span(canvas, from, x2, y + 9, 0x201D1D);
          for (int line = 10; line <= 12; ++line) Span(canvas, from, x2, y + line, 0x767676);
          Span(canvas, from, x2, y + 13, 0x201D1D);
        } else {
          Span(canvas, from, x2, y + 10, 0x000000);
          Span(canvas, from, x2, y + 11, 0x4C4C4C);
          Span(canvas, from, x2, y + 12, 0x000000);
        }
      }
      return true;
    }
    const std::vector<int> frames = Rows::ObjectKeyFrames(scene_, item->ID());
    if (scene_->GetGeometryInstance(static_cast<unsigned>(item->ID())) != nullptr) {
      const int last = VisibleColumns();
      int from = 0;
      int to = last;  // inclusive
      if (frames.size() == 1) {
        from = frames.front() - first_;
      } else if (frames.size() > 1) {
        from = frames.front() - first_;
        to = frames.back() - first_ - 1;
      }
      canvas.SetBrushColor(InstanceCell);
      for (int c = std::max(from, -1); c <= to; ++c) {
        const int x = TreeWidth + ColumnWidth * c + 1;
        canvas.FillRect(KRect{x, y + 1, x + 12, y + RowHeight});
      }
    }
    for (int k : frames) {
      const int x = KeyX(k);
      if (x > w) break;
      if (x >= TreeWidth) canvas.Draw(x, y + 1, Marks()[2]);
    }
    return true;
  });
}

void KFrameModeler::PaintRubberBand(KCanvas& canvas) {
  static const KBitmap shade = [] {
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.setPixel(0, 0, KCanvas::ToRgb(0xE0E0E0));
    return KBitmap(pixel);
  }();
  const KRect band{std::min(bandStart_.x, bandEnd_.x), std::min(bandStart_.y, bandEnd_.y),
                   std::max(bandStart_.x, bandEnd_.x), std::max(bandStart_.y, bandEnd_.y)};
  canvas.SetCopyMode(KCanvas::CopyMode::And);
  canvas.StretchDraw(band, shade);
  canvas.SetCopyMode(KCanvas::CopyMode::Source);
  DashedLine(canvas, bandStart_.x, bandStart_.y, bandEnd_.x, bandStart_.y);
  DashedLine(canvas, bandStart_.x, bandStart_.y, bandStart_.x, bandEnd_.y);
  DashedLine(canvas, bandEnd_.x, bandStart_.y, bandEnd_.x, bandEnd_.y);
  DashedLine(canvas, bandStart_.x, bandEnd_.y, bandEnd_.x, bandEnd_.y);
}

void KFrameModeler::PaintHint(KCanvas& canvas) {
  const int textWidth = canvas.TextWidth(hintText_);
  const int textHeight = canvas.TextHeight(hintText_);
  const int w = textWidth + 20;
  int left = lastMouseX_ + 20;
  int top = lastMouseY_ - 20;
  if (left + w >= Width()) left = lastMouseX_ - w - 20;
  if (top < 0) top += 60;
  const KRect box{left, top, left + w, top + textHeight + 20};
  canvas.SetBrushStyle(KCanvas::BrushStyle::Solid);
  canvas.SetBrushColor(0x000000);
  canvas.FillRect(box);
  canvas.SetBrushColor(0x5F5F5F);
  canvas.FrameRect(box);
  canvas.SetBrushColor(0x000000);
  canvas.SetFontColor(0xB0B0B0);
  canvas.TextOut(left + 10, top + 10, hintText_);
}
