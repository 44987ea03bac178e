/*
 * Edits a 2D profile made of layers of points and records the edits for undo. A press goes through
 * SelectPoint, which picks the drag kind and stores the start positions and a pending action;
 * DragTo then works out new positions from those starts, and EndDrag commits the pending action or
 * puts the starts back. Edits such as adding, deleting or aligning points run inside
 * RefuseOutOfMemory, which holds their undo steps until the creator's mesh is rebuilt and restores
 * points and flags if memory runs out. Changes are passed on to the creator and the attached
 * editor.
 */
#include "primitives/kshape2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <istream>
#include <limits>
#include <new>
#include <ostream>

#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kmessages.h"
#include "core/krecordreader.h"
#include "core/kstreamutils.h"
#include "core/kvector2.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/khistoryitemshape2.h"
#include "primitives/khistoryitemshape2layerpoint.h"
#include "primitives/kshape2editor.h"
#include "primitives/kshape2layer.h"

namespace {

// Whether p lies within the square radius r of q.
bool Within(const KPoint2& p, const KPoint2& q, int r) {
  // The difference is taken in 64 bits because two int coordinates of opposite sign can lie
  // further apart than an int can hold.
  return std::llabs(static_cast<long long>(p.x) - q.x) <= r &&
         std::llabs(static_cast<long long>(p.y) - q.y) <= r;
}

// The midpoint of two points, each coordinate truncated.
KPoint2 Midpoint(const KPoint2& a, const KPoint2& b) {
  // Adding as double keeps two large coordinates from overflowing an int; 0 and 5 give 2.5 and so
  // 2.
  return KPoint2(KPoint2::Truncate((static_cast<double>(a.x) + b.x) * 0.5),
                 KPoint2::Truncate((static_cast<double>(a.y) + b.y) * 0.5));
}

constexpr int GeometryFlags = NotifyRedraw | NotifyRebuild;
// A changed selection leaves the outline as it was, so no rebuild is asked for.
constexpr int SelectionFlags = NotifyRedraw | NotifyModified;
constexpr int PointsFlags = NotifyRedraw | NotifyRebuild | NotifyModified;

}  // namespace

KShape2::KShape2(KHistory* history, KGeometryResourceExtrudeCreator* creator)
    : Creator(creator), History(history) {}

// The shape's pointer is cleared only while it still names this editor, since another one may have
// been attached to the shape in the meantime.
KShape2Editor::~KShape2Editor() {
  if (attached_ != nullptr && attached_->Modeler == this) attached_->Modeler = nullptr;
}

// Keeps the two pointers in step: the previous editor forgets this shape before the new one is
// linked. Null just detaches.
void KShape2::SetModeler(KShape2Editor* modeler) {
  if (Modeler != nullptr && Modeler->attached_ == this) Modeler->attached_ = nullptr;
  Modeler = modeler;
  if (Modeler != nullptr) Modeler->attached_ = this;
}

KShape2::~KShape2() {
  // The link is cut before the editor is told, so while ShapeDestroyed runs neither side still
  // points at the other.
  if (KShape2Editor* editor = Modeler) {
    SetModeler(nullptr);
    editor->ShapeDestroyed(this);
  }
  DeleteLayers();
  DeletePendingAction();
}

void KShape2::DeleteLayers() { Layers.clear(); }

void KShape2::DeletePendingAction() { PendingAction.reset(); }

// The move empties PendingAction, so a second commit in a row records nothing.
void KShape2::CommitPendingAction() {
  if (History != nullptr && PendingAction != nullptr) Record(std::move(PendingAction));
}

// Takes over a finished action. While RefuseOutOfMemory runs a change, heldSteps_ points to its
// local list and the action waits there; at other times it goes straight into the history. A null
// action is ignored, which lets callers pass one that was never needed.
void KShape2::Record(std::unique_ptr<KHistoryAction> action) {
  if (action == nullptr || History == nullptr) return;
  if (heldSteps_ == nullptr) {
    History->AddAction(std::move(action));
    return;
  }
  AllocateOrLog("KShape2::Record Memory error", [&] { heldSteps_->push_back(std::move(action)); });
}

// Outside a held change the item goes to the history as it is. Inside one it is wrapped in an
// action of its own, because the held list stores whole actions only.
void KShape2::RecordItem(std::unique_ptr<KHistoryItem> item) {
  if (item == nullptr || History == nullptr) return;
  if (heldSteps_ == nullptr) {
    History->AddHistory(std::move(item));
    return;
  }
  std::unique_ptr<KHistoryAction> action =
      MakeUniqueOrLog<KHistoryAction>("KShape2::RecordItem Memory error", History);
  if (action != nullptr && action->AddItem(std::move(item))) Record(std::move(action));
}

// Runs change as all or nothing: it copies the flags and points, runs change with its undo steps
// held back, rebuilds the mesh when flags ask for it, and only then hands the steps to the
// history. A refused change therefore leaves no undo step behind. The points are put back by layer
// index, so change must not add, remove or reorder layers.
template <class Change>
bool KShape2::RefuseOutOfMemory(Change&& change, int flags) {
  const KShape2Flags before = Flags;
  std::vector<std::vector<KShape2Point>> points;
  // Without room for the copy nothing is changed.
  if (!AllocateOrLog("KShape2::RefuseOutOfMemory Memory error", [&] {
        points.reserve(Layers.size());
        for (const std::unique_ptr<KShape2Layer>& layer : Layers) points.push_back(layer->Points);
      }))
    return false;
  std::vector<std::unique_ptr<KHistoryAction>> steps;
  heldSteps_ = &steps;
  bool refused = RanOutOfMemory(std::forward<Change>(change));
  // Reset at once, because steps is a local list and a later Record must not reach it.
  heldSteps_ = nullptr;
  // A rebuild that runs out of memory keeps the mesh it had, the one built
  // from the points put back.
  if (!refused && (flags & NotifyRebuild) != 0 && Creator != nullptr)
    refused = !Creator->RebuildMesh();
  if (refused) {
    Flags = before;
    for (size_t i = 0; i < Layers.size() && i < points.size(); ++i)
      Layers[i]->Points = std::move(points[i]);
    DeletePendingAction();
    // A redraw is enough here, as the mesh in place already belongs to the restored points.
    Notify(this, NotifyRedraw);
    return false;
  }
  for (std::unique_ptr<KHistoryAction>& step : steps) History->AddAction(std::move(step));
  // The creator has rebuilt already; the editor hears the whole change.
  UpdateSelectionBox();
  if (Creator != nullptr) Creator->Notify(this, flags & ~NotifyRebuild);
  if (Modeler != nullptr) Modeler->ShapeChanged(this, flags);
  return true;
}

// The box is recomputed first, so that whoever is told finds handles that match the points. A
// message that came from the creator is not sent back to it.
void KShape2::Notify(KObject* sender, int flags) {
  UpdateSelectionBox();
  if (Creator != nullptr && sender != Creator) Creator->Notify(this, flags);
  if (Modeler != nullptr) Modeler->ShapeChanged(this, flags);
}

bool KShape2::AddLayer() {
  std::unique_ptr<KShape2Layer> layer =
      MakeUniqueOrLog<KShape2Layer>("KShape2::AddLayer Memory allocation error", this);
  if (layer == nullptr || !AllocateOrLog("KShape2::AddLayer Memory allocation error",
                                         [&] { Layers.push_back(std::move(layer)); }))
    return false;
  // The new layer becomes the current one only once it is stored; a failed allocation leaves the
  // index as it was.
  CurrentLayer = static_cast<int>(Layers.size()) - 1;
  return true;
}

void KShape2::AddPoint(const KPoint2& p) {
  if (Layers.empty() || Flags.Closed) return;
  // Clone takes over CurrentLayer before it copies the layers and may stop short when memory runs
  // out, so the index can lie beyond the list.
  if (CurrentLayer < 0 || CurrentLayer >= static_cast<int>(Layers.size())) return;
  KShape2Layer* layer = Layers[static_cast<size_t>(CurrentLayer)].get();
  RefuseOutOfMemory(
      [&] {
        KShape2Point point;
        point.Position = p;
        int index = 0;
        // EndAtLast names the end that grows: with three points the new one gets index 3 when it
        // is set, otherwise index 0, and the others move up by one.
        if (Flags.EndAtLast) {
          layer->Points.push_back(point);
          index = static_cast<int>(layer->Points.size()) - 1;
        } else {
          layer->Points.insert(layer->Points.begin(), point);
        }
        // The point is already in the layer, hence operation 1: the first execution of the item
        // erases it.
        if (History != nullptr)
          RecordItem(MakeUniqueOrLog<KHistoryItemShape2LayerPoint>(nullptr, nullptr, 1, layer,
                                                                   index, point));
      },
      PointsFlags);
}

// On equal heights the first point found wins, as the comparison is strict. Without any point the
// result is false and top is left untouched.
bool KShape2::GetTopPoint(KPoint2& top) const {
  bool found = false;
  for (const std::unique_ptr<KShape2Layer>& layer : Layers) {
    for (const KShape2Point& point : layer->Points) {
      if (!found || point.Position.y > top.y) {
        top = point.Position;
        found = true;
      }
    }
  }
  return found;
}

// A true result also means that Creator is set, which HitsHeightHandle, DragTo and EndDrag rely on
// before they use it.
bool KShape2::HasHeightHandle() const {
  if (Creator == nullptr) return false;
  const int type = Creator->GetParameters().Type;
  return type == 0 || type == 1;
}

bool KShape2::HitsHeightHandle(const KPoint2& p, int r) const {
  KPoint2 top;
  if (!HasHeightHandle() || !GetTopPoint(top)) return false;
  if (std::llabs(static_cast<long long>(p.x) - top.x) > r) return false;
  // The handle floats above the highest point by the creator's height times 1000: a top at y 200
  // and a height of 0.5 put it at 700. DragTo does the reverse with the factor 0.001.
  const double handle = top.y + static_cast<double>(Creator->GetParameters().Height) * 1000.0;
  return p.y >= handle - r && p.y <= handle + r;
}

// Compares with the smallest corner, 0, and the largest, 2, so it needs a valid box whose sides
// are parallel to the axes. A point on the border counts as inside.
bool KShape2::OutsideBox(const KPoint2& p) const {
  return p.x < Corners[0].x || p.x > Corners[2].x || p.y < Corners[0].y || p.y > Corners[2].y;
}

// The quadrant is numbered like the corner that lies in it, which makes a rotation use the same
// drag kinds as the corner handles. A point exactly on a centre line goes to the side of the
// larger coordinate.
int KShape2::RotationQuadrant(const KPoint2& p) const {
  const KPoint2 m = Midpoint(Corners[0], Corners[2]);
  if (p.x < m.x) return p.y < m.y ? Shape2DragCorner0 : Shape2DragCorner0 + 1;
  return p.y < m.y ? Shape2DragCorner0 + 3 : Shape2DragCorner0 + 2;
}

// Handles 0 to 3 are the corners; 4 to 7 are the middles of the sides, each between two successive
// corners. Handle 7 joins corner 3 with corner (7 - 3) % 4 = 0.
KPoint2 KShape2::GetBoxHandle(int i) const {
  if (i >= 0 && i < 4) return Corners[i];
  if (i >= 4 && i < 8) return Midpoint(Corners[i - 4], Corners[(i - 3) % 4]);
  return KPoint2();
}

// Answers what a press would grab without changing the profile. kind is written only when the
// result is true, and selected can become true only for a point. The order matters: a handle
// reaches up to r beyond the box, so the handles must be tried before the rotation area.
bool KShape2::HitTest(const KPoint2& p, int r, int flagBits, bool& selected, int& kind) {
  selected = false;
  if ((flagBits & Shape2HitBoxHandles) && BoxValid) {
    for (int i = 0; i < 8; ++i) {
      if (Within(p, GetBoxHandle(i), r)) {
        kind = Shape2DragCorner0 + i;
        return true;
      }
    }
  }
  // Every position outside the box counts as rotation, so with this bit set a point lying out
  // there is not reached.
  if ((flagBits & Shape2HitRotation) && BoxValid && OutsideBox(p)) {
    kind = RotationQuadrant(p);
    return true;
  }
  if (flagBits & Shape2HitPoints) {
    for (const std::unique_ptr<KShape2Layer>& layer : Layers) {
      for (const KShape2Point& point : layer->Points) {
        if (Within(p, point.Position, r)) {
          kind = Shape2DragPoints;
          selected = point.Selected;
          return true;
        }
      }
    }
  }
  if ((flagBits & Shape2HitHeight) && HitsHeightHandle(p, r)) {
    kind = Shape2DragHeight;
    return true;
  }
  return false;
}

// Asks newSelected about each point and touches only those whose state differs. The undo action is
// made at the first difference, so a selection that stays the same leaves no step. If an item
// cannot be made the walk stops and the result is false.
template <class Rule>
bool KShape2::ChangeSelection(Rule&& newSelected, const char* actionMessage,
                              const char* itemMessage) {
  std::unique_ptr<KHistoryAction> action;
  bool ok = true;
  for (const std::unique_ptr<KShape2Layer>& layer : Layers) {
    for (size_t i = 0; i < layer->Points.size() && ok; ++i) {
      KShape2Point& point = layer->Points[i];
      const bool selected = newSelected(layer.get(), static_cast<int>(i), point);
      if (selected == point.Selected) continue;
      if (History != nullptr) {
        if (action == nullptr) {
          action = MakeUniqueOrLog<KHistoryAction>(actionMessage, History);
          if (action == nullptr) {
            ok = false;
            break;
          }
        }
        // The item copies the point with its old selection, so it has to be made before Selected
        // is assigned; if it fails, this point stays unchanged.
        if (!action->AddItem(MakeUniqueOrLog<KHistoryItemShape2LayerPoint>(
                itemMessage, action.get(), 3, layer.get(), static_cast<int>(i), point))) {
          ok = false;
          break;
        }
      }
      point.Selected = selected;
    }
    if (!ok) break;
  }
  // The changes made so far are done; their undo step is kept.
  Record(std::move(action));
  return ok;
}

// Tries box handles, rotation, points and the height handle in that order and returns whether a
// drag may follow. For box and point drags the start positions and the pending action are both
// prepared here, before anything moves; DragTo and EndDrag depend on them.
bool KShape2::SelectPoint(const KPoint2& p, int r, int flagBits, int mode) {
  if (mode < Shape2SelectReplace || mode > Shape2SelectRemove) return false;
  DragKind = Shape2DragNone;
  // A failure noted in an earlier drag must not take back the one starting now.
  dragOutOfMemory_ = false;

  if ((flagBits & Shape2HitBoxHandles) && BoxValid) {
    for (int i = 0; i < 8; ++i) {
      const KPoint2 handle = GetBoxHandle(i);
      if (Within(p, handle, r)) {
        DragKind = Shape2DragCorner0 + i;
        // Taking the handle's own position instead of p makes the handle land on the pointer: with
        // the pivot at 0 and the handle at 100, a target of 150 scales by 1.5 and puts the handle
        // at 150.
        GrabPoint = handle;
        Pivot = BoxCentre;
        StoreStartPositions();
        CreateHistoryActionFromSelected();
        return true;
      }
    }
  }
  if ((flagBits & Shape2HitRotation) && BoxValid && OutsideBox(p)) {
    DragKind = RotationQuadrant(p);
    // Here the pressed position itself is the reference, so the angle is zero until the pointer
    // moves.
    GrabPoint = p;
    Pivot = BoxCentre;
    StoreStartPositions();
    CreateHistoryActionFromSelected();
    return true;
  }

  bool pointHit = false;
  if (flagBits & Shape2HitPoints) {
    bool declined = false;
    if (!Flags.Closed) {
      for (const std::unique_ptr<KShape2Layer>& layer : Layers) {
        // A layer of fewer than three points encloses nothing and is not offered for closing.
        if (layer->Points.size() < 3) continue;
        // The closing point is at the end opposite to the one that grows: the first point when new
        // points are appended, the last one otherwise.
        const KShape2Point& closing =
            Flags.EndAtLast ? layer->Points.front() : layer->Points.back();
        if (!Within(p, closing.Position, r)) continue;
        // The question is asked only while the closing point is unselected. After a no, the point
        // is still selected below (unless the mode removes it) but the press reports no drag; the
        // next press then skips the question and can move the point.
        if (!closing.Selected) {
          if (ShowQuestion("Close shape?")) {
            RefuseOutOfMemory(
                [this] {
                  if (History != nullptr)
                    RecordItem(MakeUniqueOrLog<KHistoryItemShape2>(nullptr, nullptr, 1, this));
                  Flags.Closed = true;
                },
                GeometryFlags);
            return false;
          }
          declined = true;
        }
        break;
      }
    }

    // The first point within reach is the hit; a replace click elsewhere
    // deselects everything.
    const KShape2Layer* hitLayer = nullptr;
    int hitIndex = -1;
    for (size_t l = 0; l < Layers.size() && hitLayer == nullptr; ++l) {
      const auto& points = Layers[l]->Points;
      for (size_t i = 0; i < points.size(); ++i) {
        if (Within(p, points[i].Position, r)) {
          hitLayer = Layers[l].get();
          hitIndex = static_cast<int>(i);
          HitLayer = static_cast<int>(l);
          HitPoint = hitIndex;
          // Kept so that EndDrag can tell a real move from a mere click by comparing positions.
          HitPointCopy = points[i];
          DragKind = Shape2DragPoints;
          break;
        }
      }
    }
    pointHit = hitLayer != nullptr;
    const bool ok = ChangeSelection(
        [&](const KShape2Layer* layer, int index, const KShape2Point& point) {
          // The hit point ends up cleared in remove mode and selected in the others. The remaining
          // points lose their selection only in replace mode, so a replace press on one of several
          // selected points drags that one alone.
          if (layer == hitLayer && index == hitIndex) return mode != Shape2SelectRemove;
          return mode == Shape2SelectReplace ? false : point.Selected;
        },
        "KShape2::SelectPoint Memory error", "KShape2::SelectPoint Memory error 2");
    if (!ok) return false;

    if (pointHit) {
      // This has to follow the selection change, because the action covers the points that are
      // selected now.
      CreateHistoryActionFromSelected();
      Notify(this, SelectionFlags);
      if (mode == Shape2SelectRemove) return false;
      StoreStartPositions();
      return !declined;
    }
  }

  // A point within reach takes precedence over the height handle, and the modes that add or remove
  // never grab it.
  if ((flagBits & Shape2HitHeight) && mode == Shape2SelectReplace && !pointHit &&
      HitsHeightHandle(p, r)) {
    DragKind = Shape2DragHeight;
    return true;
  }
  return false;
}

// Moves the grabbed thing to target. Point and box drags compute from Start on each call rather
// than from the last position, so neither moves nor rounding add up: a point that began at 100 and
// is dragged by 30 and then by 50 in total ends at 150, not 180.
void KShape2::DragTo(const KPoint2& target, int dragBits) {
  if (DragKind == Shape2DragPoints) {
    if (HitLayer < 0 || HitLayer >= static_cast<int>(Layers.size())) return;
    const auto& grabbedLayer = Layers[static_cast<size_t>(HitLayer)]->Points;
    if (HitPoint < 0 || HitPoint >= static_cast<int>(grabbedLayer.size())) return;
    // The offset is measured from the grabbed point's start, so that point follows the pointer and
    // the other selected points keep their distance to it.
    const KPoint2 anchor = grabbedLayer[static_cast<size_t>(HitPoint)].Start;
    const KPoint2 p = (dragBits & Shape2DragConstrain) ? SnapDirection(anchor, target) : target;
    const long long dx = static_cast<long long>(p.x) - anchor.x;
    const long long dy = static_cast<long long>(p.y) - anchor.y;
    for (const std::unique_ptr<KShape2Layer>& layer : Layers) {
      for (KShape2Point& point : layer->Points) {
        if (!point.Selected) continue;
        point.Position = KPoint2(KPoint2::Truncate(static_cast<double>(point.Start.x + dx)),
                                 KPoint2::Truncate(static_cast<double>(point.Start.y + dy)));
      }
    }
    // Running out of memory is only noted here; the drag goes on and EndDrag takes it back as a
    // whole.
    if (RanOutOfMemory([this] { Notify(this, GeometryFlags); })) dragOutOfMemory_ = true;
    return;
  }

  if (DragKind == Shape2DragHeight) {
    KPoint2 top;
    if (!HasHeightHandle() || !GetTopPoint(top)) return;
    // With the top at 200, a target of 700 gives a height of 0.5; a target below the top gives a
    // negative one.
    const float height = static_cast<float>((static_cast<double>(target.y) - top.y) * 0.001);
    if (RanOutOfMemory([&] { Creator->SetHeight(height, false); })) dragOutOfMemory_ = true;
    return;
  }

  if (DragKind < Shape2DragCorner0 || DragKind > Shape2DragSide0 + 3) return;
  if (dragBits & Shape2DragScale) {
    // An axis on which the grab point is level with the pivot (a box of no
    // width or height) has no factor of its own: it is left unscaled, and a
    // corner then scales both axes by the factor of the other one.
    auto factor = [](int p, int pivot, int grab, bool& defined) {
      defined = grab != pivot;
      if (!defined) return 1.0f;
      // With the pivot at 100 and the grab point at 200, a target of 250 gives 1.5. A target of
      // 50, on the far side of the pivot, gives -0.5 and so mirrors the points.
      return static_cast<float>((static_cast<double>(p) - pivot) /
                                (static_cast<double>(grab) - pivot));
    };
    bool hasX = false;
    bool hasY = false;
    float sx = factor(target.x, Pivot.x, GrabPoint.x, hasX);
    float sy = factor(target.y, Pivot.y, GrabPoint.y, hasY);
    // Sides 0 and 2 are those of smallest and largest x and change only the width; sides 1 and 3
    // change only the height.
    if (DragKind == Shape2DragSide0 || DragKind == Shape2DragSide0 + 2) {
      sy = 1.0f;
    } else if (DragKind == Shape2DragSide0 + 1 || DragKind == Shape2DragSide0 + 3) {
      sx = 1.0f;
    } else {
      // A corner keeps the proportions by using the smaller factor for both axes: 1.5 and 1.2
      // become 1.2.
      const float both = hasX && hasY ? std::min(sx, sy) : (hasX ? sx : sy);
      sx = hasX ? both : 1.0f;
      sy = hasY ? both : 1.0f;
    }
    for (const std::unique_ptr<KShape2Layer>& layer : Layers) {
      for (KShape2Point& point : layer->Points) {
        if (!point.Selected) continue;
        // The distance from the pivot is scaled, not the coordinate: a start of 150 with pivot 100
        // and factor 1.5 goes to 175.
        point.Position = KPoint2(
            KPoint2::Truncate((static_cast<double>(point.Start.x) - Pivot.x) * sx + Pivot.x),
            KPoint2::Truncate((static_cast<double>(point.Start.y) - Pivot.y) * sy + Pivot.y));
      }
    }
    // Scaling leaves the box parallel to the axes, so it can be recomputed from the points. Pivot
    // is a separate copy and stays where the press put it.
    UpdateSelectionBox();
  } else if (dragBits & Shape2DragRotate) {
    KVector2 grab;
    grab.Set(GrabPoint, Pivot);
    KVector2 now;
    now.Set(target, Pivot);
    const float angle = grab.GetAngle() - now.GetAngle();
    // The box is turned from its saved corners on every call, as the points are from their starts,
    // so the whole angle since the press is applied just once.
    for (int i = 0; i < 4; ++i) {
      Corners[i] = SavedCorners[i];
      Corners[i].Rotate(Pivot, angle);
    }
    for (const std::unique_ptr<KShape2Layer>& layer : Layers) {
      for (KShape2Point& point : layer->Points) {
        if (!point.Selected) continue;
        point.Position = point.Start;
        point.Position.Rotate(Pivot, angle);
      }
    }
  } else {
    return;
  }
  // Told directly rather than through Notify, which would recompute the
  // turned box before the drag ends.
  if (Creator != nullptr && RanOutOfMemory([this] { Creator->Notify(this, GeometryFlags); }))
    dragOutOfMemory_ = true;
  if (Modeler != nullptr) Modeler->ShapeChanged(this, GeometryFlags);
}

// Ends the drag begun by SelectPoint and settles whether it is kept. A kept point or box drag is
// reported by RefuseOutOfMemory and returns early; a height drag, a refused drag and a press that
// grabbed nothing run on to the Notify at the end.
void KShape2::EndDrag() {
  const bool box = DragKind >= Shape2DragCorner0 && DragKind <= Shape2DragSide0 + 3;
  if (DragKind == Shape2DragHeight) {
    if (HasHeightHandle()) {
      // DragTo has left the dragged height in the creator, so it is read back from there and set
      // once more, this time with true.
      const float height = Creator->GetParameters().Height;
      if (dragOutOfMemory_ || RanOutOfMemory([&] { Creator->SetHeight(height, true); })) {
        // Taken back whole: the height the drag found, and its mesh.
        Creator->SetHeight(Creator->CreatorSnapshot.Height, false);
        Creator->CancelChange();
      }
    }
    dragOutOfMemory_ = false;
  } else if (DragKind == Shape2DragPoints || box) {
    // A box drag always counts as moved, whereas a point drag counts only if the grabbed point has
    // left its old position; a simple click on a point thus adds no undo step for a move.
    bool moved = box;
    if (!box && HitLayer >= 0 && HitLayer < static_cast<int>(Layers.size())) {
      const auto& points = Layers[static_cast<size_t>(HitLayer)]->Points;
      if (HitPoint >= 0 && HitPoint < static_cast<int>(points.size()))
        moved = points[static_cast<size_t>(HitPoint)].Position != HitPointCopy.Position;
    }
    // Cleared before the creator and the editor are told, so they find no drag in progress.
    DragKind = Shape2DragNone;
    // The copy made inside RefuseOutOfMemory already holds the dragged positions, so its own
    // restoring cannot undo the drag; that is why the starts are put back further down. After a
    // failure noted during the drag it is not run at all.
    const bool kept = !dragOutOfMemory_ && RefuseOutOfMemory(
                                               [&] {
                                                 if (moved) CommitPendingAction();
                                               },
                                               GeometryFlags);
    dragOutOfMemory_ = false;
    if (kept) return;
    // The drag is taken back whole: the points go back where it found them,
    // and the mesh is built from them again.
    DeletePendingAction();
    for (const std::unique_ptr<KShape2Layer>& layer : Layers)
      for (KShape2Point& point : layer->Points) point.Position = point.Start;
  }
  DragKind = Shape2DragNone;
  Notify(this, GeometryFlags);
}

// The two corners may come in any order, and points on the border count as inside. Unlike a press
// on a point, this prepares no drag.
void KShape2::SelectPoints(int x1, int y1, int x2, int y2, int mode) {
  if (mode < Shape2SelectReplace || mode > Shape2SelectRemove) return;
  const int minX = std::min(x1, x2);
  const int maxX = std::max(x1, x2);
  const int minY = std::min(y1, y2);
  const int maxY = std::max(y1, y2);
  ChangeSelection(
      [&](const KShape2Layer*, int, const KShape2Point& point) {
        const KPoint2& q = point.Position;
        const bool inside = q.x >= minX && q.x <= maxX && q.y >= minY && q.y <= maxY;
        if (inside) return mode != Shape2SelectRemove;
        return mode == Shape2SelectReplace ? false : point.Selected;
      },
      "KShape2::SelectPoints Memory error 1", "KShape2::SelectPoints Memory error 2");
  Notify(this, SelectionFlags);
}

void KShape2::DeselectAllPoints() {
  ChangeSelection([](const KShape2Layer*, int, const KShape2Point&) { return false; },
                  "KShape2::DeselectAllPoints Memory error 3",
                  "KShape2::DeselectAllPoints Memory error 4");
  Notify(this, SelectionFlags);
}

bool KShape2::DeleteSelectePoints() {
  bool done = false;
  // The change can succeed in memory terms and still stop early inside DeleteSelected, so both
  // results must be true.
  return RefuseOutOfMemory([&] { done = DeleteSelected(); }, PointsFlags) && done;
}

// Opens a closed profile first if needed, then rebuilds each layer from its unselected points. All
// steps go into one action, so they are undone together.
bool KShape2::DeleteSelected() {
  std::unique_ptr<KHistoryAction> action;
  // Hands over what was done so far (an action is only made with a
  // history).
  auto finish = [&](bool result) {
    Record(std::move(action));
    return result;
  };
  auto ensureAction = [&](const char* message) {
    if (action != nullptr || History == nullptr) return true;
    action = MakeUniqueOrLog<KHistoryAction>(message, History);
    return action != nullptr;
  };
  auto record = [&](int operation, KShape2Layer* layer, int index, const KShape2Point& point,
                    const char* message) {
    // Without a history there is no action, and the deletion goes ahead unrecorded.
    if (action == nullptr) return true;
    return action->AddItem(MakeUniqueOrLog<KHistoryItemShape2LayerPoint>(
        message, action.get(), operation, layer, index, point));
  };

  bool opening = false;
  if (Flags.Closed) {
    const int selected = GetSelectedPointCount();
    const int all = GetPointCount();
    // A contour left with two points or fewer cannot stay closed, so it is opened without asking:
    // 5 points with 3 selected leave 2. With 6 points and 2 selected, 4 remain and the user
    // decides; a no still deletes the points but keeps the contour closed.
    if (selected > 0) opening = all - selected <= 2 || ShowQuestion("Open shape?");
  }
  if (opening) {
    if (!ensureAction("KShape2::DeleteSelectePoints Memory error 7")) return false;
    // The item copies the flags while Closed is still set, so it must be made before the flag is
    // cleared.
    if (action != nullptr &&
        !action->AddItem(MakeUniqueOrLog<KHistoryItemShape2>(
            "KShape2::DeleteSelectePoints Memory error 1", action.get(), 1, this)))
      return finish(false);
    Flags.Closed = false;
  }

  for (const std::unique_ptr<KShape2Layer>& owned : Layers) {
    KShape2Layer* layer = owned.get();
    std::vector<KShape2Point>& points = layer->Points;
    if (opening) {
      // Cut the contour at its first selected point: the points before it
      // move to the end, in their order.
      size_t leading = 0;
      while (leading < points.size() && !points[leading].Selected) ++leading;
      // With C selected, A B C D becomes C D A B, and removing C leaves D A B, whose ends lie on
      // both sides of the gap. A layer without a selected point is turned all the way round and
      // ends in its old order.
      for (size_t k = 0; k < leading; ++k) {
        // Taken by value, since the erase that follows shifts the next point into the place a
        // reference would name.
        const KShape2Point point = points.front();
        points.erase(points.begin());
        // Each moved point is recorded as a removal at index 0 and an insertion at the last index;
        // played in reverse, the pair takes it off the end and puts it back in front.
        if (!record(0, layer, 0, point, "KShape2::DeleteSelectePoints Memory error 2"))
          return finish(false);
        points.push_back(point);
        if (!record(1, layer, static_cast<int>(points.size()) - 1, point,
                    "KShape2::DeleteSelectePoints Memory error 4"))
          return finish(false);
      }
    }
    std::vector<KShape2Point> kept;
    kept.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      const KShape2Point& point = points[i];
      if (!point.Selected) {
        kept.push_back(point);
        continue;
      }
      // The recorded index is the place in the layer after the earlier removals, not i. Deleting B
      // and C from A B C D records index 1 twice; in reverse, C goes in at 1 to give A C D, then B
      // at 1 to give A B C D.
      bool ok = ensureAction("KShape2::DeleteSelectePoints Memory error 5") &&
                record(0, layer, static_cast<int>(kept.size()), point,
                       "KShape2::DeleteSelectePoints Memory error 6");
      if (!ok) {
        // The points not yet looked at stay, after the ones kept.
        kept.insert(kept.end(), points.begin() + static_cast<long>(i), points.end());
        points = std::move(kept);
        return finish(false);
      }
    }
    points = std::move(kept);
  }
  return finish(true);
}

// Switches which end AddPoint extends, and with it which end SelectPoint offers for closing. The
// points keep their order, so an item holding the old flags is enough for undo.
void KShape2::ChangeEndPoint() {
  RefuseOutOfMemory(
      [this] {
        if (History != nullptr)
          RecordItem(MakeUniqueOrLog<KHistoryItemShape2>(nullptr, nullptr, 1, this));
        Flags.EndAtLast = !Flags.EndAtLast;
      },
      GeometryFlags);
}

// Reverses every layer and flips EndAtLast with it, so that the same point remains the growing
// end: A B C growing at C becomes C B A growing at the front. Both items share one action, since
// undoing only one of them would move the growing end.
void KShape2::InvertNormals() {
  RefuseOutOfMemory(
      [this] {
        if (History != nullptr) {
          std::unique_ptr<KHistoryAction> action =
              MakeUniqueOrLog<KHistoryAction>(nullptr, History);
          if (action != nullptr) {
            // Made before the flip below, while the flags still have their old value.
            action->AddItem(MakeUniqueOrLog<KHistoryItemShape2>(nullptr, action.get(), 1, this));
            action->AddItem(MakeUniqueOrLog<KHistoryItemShape2>(nullptr, action.get(), 0, this));
            Record(std::move(action));
          }
        }
        Flags.EndAtLast = !Flags.EndAtLast;
        for (const std::unique_ptr<KShape2Layer>& layer : Layers)
          std::reverse(layer->Points.begin(), layer->Points.end());
      },
      GeometryFlags);
}

// Gives the selected points of all layers a common x (vertical) or y, namely their mean. Fewer
// than two selected points have nothing to be aligned with, so no undo step is made for them.
void KShape2::AlignSelected(bool vertical) {
  long long sum = 0;
  int count = 0;
  for (const std::unique_ptr<KShape2Layer>& layer : Layers) {
    for (const KShape2Point& point : layer->Points) {
      if (!point.Selected) continue;
      sum += vertical ? point.Position.x : point.Position.y;
      ++count;
    }
  }
  if (count < 2) return;
  // Integer division drops the fraction towards zero: 10, 20 and 25 sum to 55 and give 18. The sum
  // is 64-bit so that many large coordinates do not overflow it.
  const int mean = static_cast<int>(sum / count);
  RefuseOutOfMemory(
      [&] {
        // Must run before the coordinates are overwritten, as the items copy the old points. It
        // also replaces any action still pending from a drag.
        CreateHistoryActionFromSelected();
        for (const std::unique_ptr<KShape2Layer>& layer : Layers) {
          for (KShape2Point& point : layer->Points) {
            if (!point.Selected) continue;
            (vertical ? point.Position.x : point.Position.y) = mean;
          }
        }
        CommitPendingAction();
      },
      GeometryFlags);
}

void KShape2::AlignSelectedPointsVertically() { AlignSelected(true); }

void KShape2::AlignSelectedPointsHorizontally() { AlignSelected(false); }

// Builds PendingAction from copies of the selected points as they are now, for exchange on undo;
// callers run it before they move anything. Any earlier pending action is dropped, and with no
// selected point or no history none remains.
void KShape2::CreateHistoryActionFromSelected() {
  DeletePendingAction();
  if (History == nullptr) return;
  for (const std::unique_ptr<KShape2Layer>& layer : Layers) {
    for (size_t i = 0; i < layer->Points.size(); ++i) {
      const KShape2Point& point = layer->Points[i];
      if (!point.Selected) continue;
      if (PendingAction == nullptr) {
        PendingAction = MakeUniqueOrLog<KHistoryAction>(
            "KShape2::CreateHistoryActionFromSelected Memory error 1", History);
        if (PendingAction == nullptr) return;
      }
      if (!PendingAction->AddItem(MakeUniqueOrLog<KHistoryItemShape2LayerPoint>(
              "KShape2::CreateHistoryActionFromSelected Memory error 2", PendingAction.get(), 2,
              layer.get(), static_cast<int>(i), point)))
        return;
    }
  }
}

// Covers the unselected points too, because EndDrag puts every point back to its start when a drag
// is refused.
void KShape2::StoreStartPositions() {
  for (const std::unique_ptr<KShape2Layer>& layer : Layers)
    for (KShape2Point& point : layer->Points) point.Start = point.Position;
}

// Recomputes the box around the selected points of all layers. Fewer than two of them give no box,
// and BoxValid then stays false, which switches off the handles and the rotation area.
void KShape2::UpdateSelectionBox() {
  BoxValid = false;
  int count = 0;
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (const std::unique_ptr<KShape2Layer>& layer : Layers) {
    for (const KShape2Point& point : layer->Points) {
      if (!point.Selected) continue;
      const KPoint2& q = point.Position;
      if (count == 0) {
        minX = maxX = q.x;
        minY = maxY = q.y;
      } else {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
      }
      ++count;
    }
  }
  if (count < 2) return;
  // The corner order is relied on by OutsideBox, RotationQuadrant and GetBoxHandle. Points (10,
  // 20) and (50, 80) give (10, 20), (10, 80), (50, 80), (50, 20) and the centre (30, 50).
  Corners[0] = KPoint2(minX, minY);
  Corners[1] = KPoint2(minX, maxY);
  Corners[2] = KPoint2(maxX, maxY);
  Corners[3] = KPoint2(maxX, minY);
  // A rotation turns Corners but always starts from this unturned copy.
  for (int i = 0; i < 4; ++i) SavedCorners[i] = Corners[i];
  BoxValid = true;
  BoxCentre = Midpoint(Corners[0], Corners[2]);
}

// Moves b onto the nearest of four lines through a: the two diagonals, the vertical and the
// horizontal. From a (0, 0) and b (10, 7), d is 17 >> 1 = 8 and g is -3 >> 1 = -2, so the
// candidates are (8, 8), (2, -2), (0, 7) and (10, 0). Their distances to b are 2, 12, 10 and 7,
// and (8, 8) wins.
KPoint2 KShape2::SnapDirection(const KPoint2& a, const KPoint2& b) {
  // 64-bit sums: the editor's coordinates are small, stored ones need not be.
  auto distance = [&b](long long cx, long long cy) {
    const double dx = static_cast<double>(cx - b.x);
    const double dy = static_cast<double>(cy - b.y);
    return static_cast<long long>(std::sqrt(dx * dx + dy * dy));
  };
  auto clampInt = [](long long v) { return KPoint2::Truncate(static_cast<double>(v)); };

  const long long d = (static_cast<long long>(b.x) + b.y - a.x - a.y) >> 1;
  const long long g = (static_cast<long long>(b.y) + a.x - b.x - a.y) >> 1;
  const long long candidates[4][2] = {
      {a.x + d, a.y + d},
      {a.x - g, a.y + g},
      {a.x, b.y},
      {b.x, a.y},
  };
  const long long distances[4] = {
      distance(candidates[0][0], candidates[0][1]),
      distance(candidates[1][0], candidates[1][1]),
      std::llabs(static_cast<long long>(b.x) - a.x),
      std::llabs(static_cast<long long>(b.y) - a.y),
  };
  // Distances are cut to whole numbers, so ties are common for short moves; the strict comparison
  // then keeps the earlier candidate, a diagonal before an axis.
  int best = 0;
  for (int k = 1; k < 4; ++k)
    if (distances[k] < distances[best]) best = k;
  return KPoint2(clampInt(candidates[best][0]), clampInt(candidates[best][1]));
}

int KShape2::GetPointCount() const {
  int count = 0;
  for (const std::unique_ptr<KShape2Layer>& layer : Layers)
    count += static_cast<int>(layer->Points.size());
  return count;
}

int KShape2::GetSelectedPointCount() const {
  int count = 0;
  for (const std::unique_ptr<KShape2Layer>& layer : Layers)
    for (const KShape2Point& point : layer->Points) count += point.Selected ? 1 : 0;
  return count;
}

// The order of flags, layer count and layers is the one LoadData and Load read, so all three have
// to change together. The selection box and the drag state are not written.
bool KShape2::SaveData(std::ostream& out, int& size) const {
  if (!KStreamUtils::Save(out, size, Flags.EndAtLast, "KShape2 Error during saving file (1)"))
    return false;
  if (!KStreamUtils::Save(out, size, Flags.Closed, "KShape2 Error during saving file (2)"))
    return false;
  if (!KStreamUtils::Save(out, size, static_cast<int>(Layers.size()),
                          "KShape2 Error during saving file (3)"))
    return false;
  for (const std::unique_ptr<KShape2Layer>& layer : Layers)
    if (!layer->SaveData(out, size)) return false;
  return true;
}

// Fills the layer that Clear left and adds more as the count requires. A false result can leave
// the profile partly read, with the layers loaded up to that point.
bool KShape2::LoadData(KRecordReader& reader) {
  // The record is the whole profile: what the shape held before goes, so
  // that a record of fewer layers leaves none of the old ones behind.
  Clear();
  const char* const countMessage = "KShape2 Error during loading file (3)";
  std::int32_t layers = 0;
  if (!reader.Read(Flags.EndAtLast, "KShape2 Error during loading file (1)") ||
      !reader.Read(Flags.Closed, "KShape2 Error during loading file (2)") ||
      !reader.Read(layers, countMessage))
    return false;
  // Every layer record takes at least its four-byte point count.
  if (!reader.Holds(layers, 4)) return reader.Fail(countMessage);
  // A count of 0 leaves the one empty layer from Clear; with several layers, AddLayer makes the
  // last one current.
  for (int i = 0; i < layers; ++i) {
    // Clear leaves one layer, unless memory ran out there.
    if (static_cast<size_t>(i) >= Layers.size() && !AddLayer()) return false;
    if (!Layers[static_cast<size_t>(i)]->LoadData(reader)) return false;
  }
  // Gives the loaded points a valid start position, the one a refused drag would return them to.
  StoreStartPositions();
  return true;
}

bool KShape2::Load(std::istream& in) {
  Clear();
  KRecordReader reader(in, "KShape2::Load");
  std::int32_t layers = 0;
  if (!reader.Read(Flags.EndAtLast, 1) || !reader.Read(Flags.Closed, 2) || !reader.Read(layers, 3))
    return false;
  if (!reader.Holds(layers, 4)) return reader.Fail(3);
  for (std::int32_t i = 0; i < layers; ++i) {
    // The first record goes into the layer Clear left, and each later one gets a new layer. The
    // second check adds the first layer only if Clear could not make it.
    if (i > 0 && !AddLayer()) return false;
    if (static_cast<size_t>(i) >= Layers.size() && !AddLayer()) return false;
    if (!Layers[static_cast<size_t>(i)]->Load(in)) return false;
  }
  StoreStartPositions();
  return true;
}

// Leaves one empty layer, so that AddPoint has somewhere to put a point. EndAtLast keeps its
// value, and neither the creator nor the editor is told.
void KShape2::Clear() {
  DeleteLayers();
  // The pending items point to layers that have just been deleted, so they must not be committed
  // later.
  DeletePendingAction();
  Flags.Closed = false;
  AddLayer();
}

// Takes over points, flags, selection box and drag state, but keeps its own creator, history and
// editor and drops its pending action. The caller has to send any notification. If memory runs
// out, the layers copied so far stay.
void KShape2::Clone(const KShape2* other) {
  if (other == nullptr || other == this) return;
  DeleteLayers();
  DeletePendingAction();
  Flags = other->Flags;
  CurrentLayer = other->CurrentLayer;
  HitLayer = other->HitLayer;
  HitPoint = other->HitPoint;
  DragKind = other->DragKind;
  HitPointCopy = other->HitPointCopy;
  BoxCentre = other->BoxCentre;
  Pivot = other->Pivot;
  GrabPoint = other->GrabPoint;
  for (int i = 0; i < 4; ++i) {
    SavedCorners[i] = other->SavedCorners[i];
    Corners[i] = other->Corners[i];
  }
  BoxValid = other->BoxValid;
  for (const std::unique_ptr<KShape2Layer>& source : other->Layers) {
    // Each layer is made anew with this shape as its parent, since the source's layers belong to
    // the other profile.
    std::unique_ptr<KShape2Layer> layer =
        MakeUniqueOrLog<KShape2Layer>("KShape2::Clone Memory allocation error", this);
    if (layer == nullptr || !AllocateOrLog("KShape2::Clone Memory allocation error", [&] {
          // The points are copied before the move, after which layer no longer owns anything.
          layer->Points = source->Points;
          Layers.push_back(std::move(layer));
        }))
      return;
  }
}
