/*
 * Keeps the keyframes of one animated value, computes the value between them and edits them with
 * undo. Evaluation and key lookup use binary search while the frames strictly increase and fall
 * back to a linear walk otherwise, so code that changes frames must keep the order flag true to
 * the keys. Edits save the old key in a history action before or as they change it, recompute the
 * automatic tangents near it and notify the owner. Interactive edits and moves stay open over
 * several calls: the first call takes the snapshot and a committing call closes the step. Loading
 * builds a new key list aside and swaps it in only when the whole body was read.
 */
#include "objects/kbezierspline.h"

#include <algorithm>
#include <utility>

#include "core/keasing.h"
#include "core/kmemory.h"
#include "core/krecordreader.h"
#include "core/kstreamutils.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "objects/khistoryitembeziercontrolpoint.h"
#include "objects/ksplinecontainer.h"

namespace {

constexpr const char* CorruptionMessage = "KBezierSpline::Load file corruption";

// Compared in double, which holds every float and every 32-bit frame exactly. In float, key frame
// 16777217 would round to 16777216 and no longer count as after that frame.
bool Before(float frame, std::int32_t keyFrame) {
  return static_cast<double>(frame) < static_cast<double>(keyFrame);
}

}  // namespace

// The undo items of one edit: into the caller's action, else into an action
// of the track's own that Finish hands to the history.
class KBezierSpline::Recorder {
 public:
  Recorder(KBezierSpline& track, KHistoryAction* action) : track_(track), given_(action) {}

  // The operation codes used in this document are 0 for a removed key, 1 for an inserted one, 2
  // for a changed one and 3 for a changed selection. For 0, 2 and 3 the key passed is the state
  // before the edit, so call this before overwriting it.
  void Add(int operation, int index, const KBezierControlPoint& key) {
    KHistoryAction* into = given_;
    if (into == nullptr) {
      if (track_.History == nullptr) return;
      // Made on the first item, so an edit that changes nothing creates no action.
      if (own_ == nullptr) own_ = MakeUniqueOrLog<KHistoryAction>(nullptr, track_.History);
      if (own_ == nullptr) return;
      into = own_.get();
    }
    into->AddItem(MakeUniqueOrLog<KHistoryItemBezierControlPoint>(nullptr, into, operation, &track_,
                                                                  index, key));
  }

  // Hands over the track's own action only. Items that went into the caller's action stay there,
  // for the caller to pass on.
  void Finish() {
    if (own_ != nullptr) track_.History->AddActionWithItems(std::move(own_));
  }

 private:
  KBezierSpline& track_;
  KHistoryAction* given_;
  std::unique_ptr<KHistoryAction> own_;
};

KBezierSpline::KBezierSpline(KSplineContainer* owner, KHistory* history, int defaultInterpolation)
    : Owner(owner), History(history), DefaultInterpolation(defaultInterpolation) {}

KBezierSpline::~KBezierSpline() = default;

KBezierSpline& KBezierSpline::operator=(const KBezierSpline& source) {
  CopyFrom(&source);
  return *this;
}

void KBezierSpline::CopyFrom(const KBezierSpline* source) {
  if (source == nullptr) return;
  // Owner, History and any open change stay those of this track; just the default interpolation,
  // the keys and their order flag are taken over.
  DefaultInterpolation = source->DefaultInterpolation;
  if (source == this) return;
  // The flag describes the keys, so it follows them only when the copy succeeded.
  if (TryAllocate([&] { keys_ = source->keys_; })) ordered_ = source->ordered_;
}

void KBezierSpline::Notify(KObject* sender, int flags) {
  if (Owner != nullptr) Owner->Notify(sender, flags);
}

void KBezierSpline::RefreshOrder() {
  // Ordered means strictly increasing: two keys on the same frame already clear the flag. An empty
  // track and a single key count as ordered.
  ordered_ = std::adjacent_find(keys_.begin(), keys_.end(),
                                [](const KBezierControlPoint& a, const KBezierControlPoint& b) {
                                  return a.Frame >= b.Frame;
                                }) == keys_.end();
}

KPoint KBezierSpline::EvaluateSegment(float frame, const KBezierControlPoint& k0,
                                      const KBezierControlPoint& k1) {
  // Subtracted in 64 bits, since two distant 32-bit frames can overflow an int. Both callers pick
  // keys with k0.Frame <= frame < k1.Frame, so the span is at least 1 and u lies from 0 up to but
  // not including 1.
  const double span = static_cast<double>(static_cast<std::int64_t>(k1.Frame) - k0.Frame);
  const double u = (static_cast<double>(frame) - k0.Frame) / span;
  // The segment belongs to its first key: the easing and the interpolation of k0 apply, and those
  // of k1 are not read. Frame 15 between keys at 10 and 20 gives u = 0.5; if the easing returns
  // 0.5 too, a linear segment from 0 to 100 yields 50.
  const double t = EaseValue(k0.EasingType, static_cast<float>(u), k0.EasingParam1, k0.EasingParam2,
                             k0.EasingParam3);
  const float a[3] = {k0.Value.x, k0.Value.y, k0.Value.z};
  const float b[3] = {k1.Value.x, k1.Value.y, k1.Value.z};
  float out[3];
  if (k0.Interpolation == KBezierControlPoint::Linear) {
    for (int c = 0; c < 3; ++c) out[c] = static_cast<float>((1 - t) * a[c] + t * b[c]);
  } else {
    // Tangents are offsets from their key's value, so the inner control points are sums. With both
    // tangents zero they fall on the keys themselves, and the curve starts and ends slowly.
    const KPoint a1 = k0.Value + k0.OutTangent;
    const KPoint b1 = k1.Value + k1.InTangent;
    const float ac[3] = {a1.x, a1.y, a1.z};
    const float bc[3] = {b1.x, b1.y, b1.z};
    const double s = 1 - t;
    for (int c = 0; c < 3; ++c) {
      out[c] = static_cast<float>(s * s * s * a[c] + 3 * t * s * s * ac[c] + 3 * t * t * s * bc[c] +
                                  t * t * t * b[c]);
    }
  }
  return KPoint(out[0], out[1], out[2]);
}

KPoint KBezierSpline::EvaluateByWalk(float frame) const {
  const std::size_t n = keys_.size();
  if (n == 0) return KPoint();
  if (Before(frame, keys_[0].Frame)) return keys_[0].Value;
  // Stops at the first key after the frame, even when later keys go back in time. The keys passed
  // on the way are all at or before the frame, which keeps the span positive on unordered tracks
  // as well.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (Before(frame, keys_[i + 1].Frame)) return EvaluateSegment(frame, keys_[i], keys_[i + 1]);
  }
  return keys_[n - 1].Value;
}

KPoint KBezierSpline::Evaluate(float frame) const {
  if (!ordered_) return EvaluateByWalk(frame);
  if (keys_.empty()) return KPoint();
  if (Before(frame, keys_[0].Frame)) return keys_[0].Value;
  // The walk stops at the first key after the frame: the segment before it.
  const auto next = std::upper_bound(
      keys_.begin(), keys_.end(), frame,
      [](float f, const KBezierControlPoint& key) { return Before(f, key.Frame); });
  // At or after the last key the value holds. When a later key exists, next cannot be the first
  // key because of the test above, so next - 1 is valid.
  if (next == keys_.end()) return keys_.back().Value;
  return EvaluateSegment(frame, *(next - 1), *next);
}

int KBezierSpline::FindKey(int frame) const {
  // Frames are unique in an ordered track, so the lower bound is the one candidate. The walk below
  // returns the first of several keys on the same frame.
  if (ordered_) {
    const auto it =
        std::lower_bound(keys_.begin(), keys_.end(), frame,
                         [](const KBezierControlPoint& key, int f) { return key.Frame < f; });
    return it != keys_.end() && it->Frame == frame ? static_cast<int>(it - keys_.begin()) : -1;
  }
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i].Frame == frame) return static_cast<int>(i);
  }
  return -1;
}

// The index of the first key after the frame, or the key count when there is none. Keys at 1, 5
// and 9 give index 2 for frame 6. In an ordered track, inserting there a frame that no key holds
// keeps the order, so SetControlPoint need not refresh the flag.
int KBezierSpline::InsertionIndex(int frame) const {
  if (keys_.empty() || frame < keys_.front().Frame) return 0;
  if (frame > keys_.back().Frame) return GetKeyCount();
  const auto greater = [frame](const KBezierControlPoint& key) { return key.Frame > frame; };
  if (ordered_) {
    return static_cast<int>(std::partition_point(keys_.begin(), keys_.end(),
                                                 [&](const auto& key) { return !greater(key); }) -
                            keys_.begin());
  }
  return static_cast<int>(std::find_if(keys_.begin(), keys_.end(), greater) - keys_.begin());
}

void KBezierSpline::SetKey(int frame, const KPoint& value, KHistoryAction* action) {
  KBezierControlPoint key;
  key.Frame = frame;
  key.Value = value;
  key.Interpolation = DefaultInterpolation;
  // An existing key is taken as the base, so a new value leaves its tangents, easing and selection
  // alone. DefaultInterpolation reaches only keys that are new.
  const int index = FindKey(frame);
  if (index >= 0) {
    // Only the value changes; the key keeps everything else.
    key = keys_[index];
    key.Value = value;
    // The same value records nothing and stores nothing, but the owner is still notified.
    if (!(keys_[index].Value != value)) {
      Notify(this, NotifyRedraw | NotifyModified | NotifyFrame);
      return;
    }
  }
  SetControlPoint(key, action);
}

void KBezierSpline::SetControlPoint(const KBezierControlPoint& key, KHistoryAction* action) {
  Recorder recorder(*this, action);
  int index = FindKey(key.Frame);
  if (index >= 0) {
    // The comparison ignores Selected, so a key that differs in nothing else is neither stored nor
    // recorded.
    if (keys_[index] != key) {
      recorder.Add(2, index, keys_[index]);
      keys_[index] = key;
      UpdateTangentsAround(index);
    }
  } else {
    const bool wasEmpty = keys_.empty();
    index = InsertionIndex(key.Frame);
    // If the list cannot grow, the edit ends here with the keys unchanged, nothing recorded and
    // nobody notified.
    if (!TryAllocate([&] { keys_.insert(keys_.begin() + index, key); })) return;
    recorder.Add(1, index, key);
    // The first key of a track keeps the tangents it came with; recomputing would clear automatic
    // ones, as it has no neighbours.
    if (!wasEmpty) UpdateTangentsAround(index);
  }
  recorder.Finish();
  Notify(this, NotifyRedraw | NotifyModified | NotifyFrame);
}

bool KBezierSpline::GetKeyFrames(std::vector<int>& frames) const {
  // Appends without clearing, so the frames of several tracks can be gathered in one vector. The
  // result tells whether this track added any.
  for (const KBezierControlPoint& key : keys_) frames.push_back(key.Frame);
  return !keys_.empty();
}

// Looks up an exact key and does not interpolate; Evaluate does that. Without a key the result is
// a default point, so ask HasKeyAtFrame to tell a missing key from one with that value.
KPoint KBezierSpline::GetValueAtFrame(int frame) const {
  const int index = FindKey(frame);
  return index >= 0 ? keys_[index].Value : KPoint();
}

bool KBezierSpline::HasKeyAtFrame(int frame) const { return FindKey(frame) >= 0; }

bool KBezierSpline::IsKeySelectedAtFrame(int frame) const {
  const int index = FindKey(frame);
  return index >= 0 && keys_[index].Selected;
}

KBezierControlPoint KBezierSpline::GetControlPointAtFrame(int frame) const {
  const int index = FindKey(frame);
  return index >= 0 ? keys_[index] : KBezierControlPoint();
}

int KBezierSpline::GetKeyFrame(int index) const {
  // The getters by index accept any index and answer an invalid one with a neutral value: zero
  // here, Linear for the interpolation. The zero easing parameters differ from the 1, -1 and -1 of
  // a newly made key.
  return ValidIndex(index) ? keys_[index].Frame : 0;
}
KPoint KBezierSpline::GetKeyValue(int index) const {
  return ValidIndex(index) ? keys_[index].Value : KPoint();
}
int KBezierSpline::GetKeyInterpolation(int index) const {
  return ValidIndex(index) ? keys_[index].Interpolation : KBezierControlPoint::Linear;
}
int KBezierSpline::GetKeyEasing(int index) const {
  return ValidIndex(index) ? keys_[index].EasingType : 0;
}
float KBezierSpline::GetKeyEasingParam1(int index) const {
  return ValidIndex(index) ? keys_[index].EasingParam1 : 0.0f;
}
float KBezierSpline::GetKeyEasingParam2(int index) const {
  return ValidIndex(index) ? keys_[index].EasingParam2 : 0.0f;
}
float KBezierSpline::GetKeyEasingParam3(int index) const {
  return ValidIndex(index) ? keys_[index].EasingParam3 : 0.0f;
}
bool KBezierSpline::IsKeySelected(int index) const {
  return ValidIndex(index) && keys_[index].Selected;
}

bool KBezierSpline::SetKeySelected(int index, bool selected, KHistoryAction* action) {
  if (!ValidIndex(index)) return false;
  Recorder recorder(*this, action);
  // Recorded before the flag is set, so the item holds the old selection. The owner is not
  // notified.
  if (keys_[index].Selected != selected && History != nullptr) recorder.Add(3, index, keys_[index]);
  keys_[index].Selected = selected;
  recorder.Finish();
  return true;
}

void KBezierSpline::BeginKeyChange(int index) {
  // A change already open keeps its snapshot, so the many calls of one drag end in a single undo
  // item that leads back to the start.
  if (KeyChangePending) return;
  KeyChangePending = true;
  if (!ValidIndex(index)) return;
  KeySnapshotIndex = index;
  KeySnapshot = keys_[index];
  if (History == nullptr) return;
  KeyChangeAction = MakeUniqueOrLog<KHistoryAction>(nullptr, History);
  // The owner's own open change goes into the same action first, so one undo step covers both.
  if (KeyChangeAction != nullptr && Owner != nullptr) Owner->CommitChanges(KeyChangeAction.get());
}

void KBezierSpline::EndKeyChange() {
  if (KeyChangePending && History != nullptr && KeyChangeAction != nullptr) {
    // The index is tested again because keys may have been deleted while the change was open. A
    // key that ended up equal to its snapshot adds no item.
    if (ValidIndex(KeySnapshotIndex) && keys_[KeySnapshotIndex] != KeySnapshot) {
      KHistoryAction* action = KeyChangeAction.get();
      action->AddItem(MakeUniqueOrLog<KHistoryItemBezierControlPoint>(
          nullptr, action, 2, this, KeySnapshotIndex, KeySnapshot));
    }
    History->AddActionWithItems(std::move(KeyChangeAction));
  }
  KeyChangeAction.reset();
  KeyChangePending = false;
}

template <class Store>
bool KBezierSpline::EditKey(int index, bool commit, bool endFirst, bool tangents, Store&& store) {
  if (!ValidIndex(index)) return false;
  // Must come before the store, since it copies the key as the undo state.
  BeginKeyChange(index);
  if (commit && endFirst) EndKeyChange();
  store(keys_[index]);
  if (commit && !endFirst) EndKeyChange();
  // Neighbours are recomputed too, because their automatic tangents depend on this key's value.
  if (tangents) UpdateTangentsAround(index);
  Notify(this, NotifyRedraw | NotifyFrame);
  return true;
}

bool KBezierSpline::SetKeyValue(int index, const KPoint& value, bool commit) {
  return EditKey(index, commit, true, true, [&](KBezierControlPoint& key) { key.Value = value; });
}

bool KBezierSpline::SetKeyTangents(int index, const KVector& inTangent, const KVector& outTangent,
                                   bool commit) {
  return EditKey(index, commit, true, false, [&](KBezierControlPoint& key) {
    key.InTangent = inTangent;
    key.OutTangent = outTangent;
    // Marks the tangents as the user's, so ComputeKeyTangents leaves them alone from now on. No
    // neighbour needs an update, as tangents are computed from values and not from other tangents.
    key.ManualTangents = true;
  });
}

bool KBezierSpline::SetKeyInterpolation(int index, int interpolation, bool commit) {
  // Tangents are recomputed because linear keys are skipped by ComputeKeyTangents: a key turned
  // back to Bezier may hold outdated ones.
  return EditKey(index, commit, false, true,
                 [&](KBezierControlPoint& key) { key.Interpolation = interpolation; });
}

bool KBezierSpline::SetKeyEasing(int index, int easingType, bool commit) {
  return EditKey(index, commit, false, true, [&](KBezierControlPoint& key) {
    key.EasingType = easingType;
    // Each group of types starts from its own parameters. Going from type 4 to type 2 resets
    // EasingParam1 from 5 to 1 and leaves the other two; a type outside 1 to 6 keeps all three.
    if (easingType >= 1 && easingType <= 3) {
      key.EasingParam1 = 1.0f;
    } else if (easingType >= 4 && easingType <= 6) {
      key.EasingParam1 = 5.0f;
      key.EasingParam2 = -1.0f;
      key.EasingParam3 = -1.0f;
    }
  });
}

bool KBezierSpline::SetKeyEasingParam1(int index, float value, bool commit) {
  return EditKey(index, commit, false, true,
                 [&](KBezierControlPoint& key) { key.EasingParam1 = value; });
}
bool KBezierSpline::SetKeyEasingParam2(int index, float value, bool commit) {
  return EditKey(index, commit, false, true,
                 [&](KBezierControlPoint& key) { key.EasingParam2 = value; });
}
bool KBezierSpline::SetKeyEasingParam3(int index, float value, bool commit) {
  return EditKey(index, commit, false, true,
                 [&](KBezierControlPoint& key) { key.EasingParam3 = value; });
}

bool KBezierSpline::DeleteKeys(KHistoryAction* action, bool selectedOnly) {
  Recorder recorder(*this, action);
  if (selectedOnly) {
    // Each removed key is recorded at its index at the time of removal.
    std::size_t kept = 0;
    // Compacts the keys in place, with kept as the index the next survivor gets. With keys A, B,
    // C, D and B and D selected, B is recorded at 1 and D at 2, its place once B is gone. Undo
    // relies on these indices.
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i].Selected)
        recorder.Add(0, static_cast<int>(kept), keys_[i]);
      else
        keys_[kept++] = keys_[i];
    }
    keys_.resize(kept);
    UpdateTangents();
  } else {
    // Removed from the front: every key leaves at index 0.
    for (const KBezierControlPoint& key : keys_) recorder.Add(0, 0, key);
    keys_.clear();
  }
  // Removing keys cannot break an order. An unordered track regains the flag here only when fewer
  // than two keys remain; otherwise it stays on the linear walk, which gives correct lookups in
  // either case.
  ordered_ = ordered_ || keys_.size() < 2;
  if (action != nullptr) {
    Notify(this, NotifyFrame);
  } else {
    recorder.Finish();
    Notify(this, NotifyRedraw | NotifyModified | NotifyFrame);
  }
  return true;
}

bool KBezierSpline::DeleteSelectedKeys(KHistoryAction* action) { return DeleteKeys(action, true); }

bool KBezierSpline::DeleteAllKeys(KHistoryAction* action) { return DeleteKeys(action, false); }

void KBezierSpline::BeginMoveKeys() {
  // MoveAction also marks a move in progress, so the snapshot is taken once, however many calls
  // the move has.
  if (MoveAction != nullptr) return;
  MoveAction = MakeUniqueOrLog<KHistoryAction>(nullptr, History);
  if (MoveAction == nullptr) return;
  if (Owner != nullptr) Owner->CommitChanges(MoveAction.get());
  // The frames before the move; later calls of the same move add nothing,
  // since the move never reorders the keys it holds.
  KHistoryAction* action = MoveAction.get();
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i].Selected)
      action->AddItem(MakeUniqueOrLog<KHistoryItemBezierControlPoint>(
          nullptr, action, 2, this, static_cast<int>(i), keys_[i]));
  }
}

bool KBezierSpline::MoveSelectedKeys(int offset, int lastFrame, KHistoryAction* action,
                                     bool commit) {
  BeginMoveKeys();
  const int n = GetKeyCount();
  // Frames are moved in 64 bits so that no offset overflows.
  auto moved = [offset](const KBezierControlPoint& key) {
    return static_cast<std::int64_t>(key.Frame) + offset;
  };
  // Keys are visited from the side they move towards, so each is limited by a neighbour that is
  // already in place. With offset -4, selected keys at 3 and 5 go to 1, the lowest frame, and then
  // to 2, since 5 - 4 = 1 is taken.
  if (offset <= 0) {
    for (int i = 0; i < n; ++i) {
      KBezierControlPoint& key = keys_[i];
      if (!key.Selected) continue;
      const std::int64_t frame = moved(key);
      if (i == 0)
        key.Frame = static_cast<std::int32_t>(std::max<std::int64_t>(frame, 1));
      else if (frame > keys_[i - 1].Frame)
        key.Frame = static_cast<std::int32_t>(frame);
      else
        key.Frame = static_cast<std::int32_t>(static_cast<std::int64_t>(keys_[i - 1].Frame) + 1);
    }
  } else {
    // The mirror case: with lastFrame 10 and offset 5, selected keys at 8 and 10 are visited last
    // first and go to 9 and 10.
    for (int i = n - 1; i >= 0; --i) {
      KBezierControlPoint& key = keys_[i];
      if (!key.Selected) continue;
      const std::int64_t frame = moved(key);
      if (i == n - 1)
        key.Frame = static_cast<std::int32_t>(frame < lastFrame ? frame : lastFrame);
      else if (frame < keys_[i + 1].Frame)
        key.Frame = static_cast<std::int32_t>(frame);
      else
        key.Frame = static_cast<std::int32_t>(static_cast<std::int64_t>(keys_[i + 1].Frame) - 1);
    }
  }
  UpdateTangents();
  // Frames were rewritten in place, so the flag has to be tested again before Evaluate or FindKey
  // searches by it.
  RefreshOrder();
  // Until a committing call the action stays in MoveAction with the frames from before the move.
  // Clearing it lets the next move take a new snapshot.
  if (commit && MoveAction != nullptr) {
    if (action != nullptr)
      action->MergeFrom(MoveAction.get());
    else if (History != nullptr)
      History->AddActionWithItems(std::move(MoveAction));
    MoveAction.reset();
  }
  Notify(this, NotifyFrame);
  return true;
}

void KBezierSpline::ComputeKeyTangents(const KBezierControlPoint* previous,
                                       KBezierControlPoint& key, const KBezierControlPoint* next) {
  // Linear keys do not use tangents and manual ones belong to the user, so both are left as they
  // are.
  if (key.Interpolation == KBezierControlPoint::Linear || key.ManualTangents) return;
  // The first and last key have a neighbour on one side only and get zero tangents.
  if (previous == nullptr || next == nullptr) {
    key.InTangent = KVector();
    key.OutTangent = KVector();
    return;
  }
  KVector direction;
  // Both tangents lie on the line through the two neighbours, which makes the curve pass the key
  // without a corner. Each is 0.3 of the distance to the neighbour on its side: values 0, 10 and
  // 30 along one axis give an InTangent of length 3 and an OutTangent of length 6.
  direction.Set(next->Value, previous->Value);
  direction.Normalize();
  const double toPrevious = KVector().Set(key.Value, previous->Value).Length();
  const double toNext = KVector().Set(next->Value, key.Value).Length();
  key.InTangent = direction;
  key.InTangent *= static_cast<float>(-0.3 * toPrevious);
  key.OutTangent = direction;
  key.OutTangent *= static_cast<float>(0.3 * toNext);
}

void KBezierSpline::UpdateTangents() {
  const int n = GetKeyCount();
  for (int i = 0; i < n; ++i) {
    ComputeKeyTangents(i > 0 ? &keys_[i - 1] : nullptr, keys_[i],
                       i + 1 < n ? &keys_[i + 1] : nullptr);
  }
}

void KBezierSpline::UpdateTangentsAround(int index) {
  const int n = GetKeyCount();
  // A key's tangents depend on the values of its direct neighbours, so a change at index reaches
  // no further than one key either way. The bounds cut this range at both ends of the track.
  for (int i = std::max(index - 1, 0); i <= index + 1 && i < n; ++i) {
    ComputeKeyTangents(i > 0 ? &keys_[i - 1] : nullptr, keys_[i],
                       i + 1 < n ? &keys_[i + 1] : nullptr);
  }
}

bool KBezierSpline::Save(std::ostream& out, int& counter) const {
  // No key count is written: the reader takes keys until the body ends, so the body size must be
  // stored by the caller. Three keys make 4 + 3 * 61 = 187 bytes.
  if (!KStreamUtils::Save(out, counter, static_cast<int>(DefaultInterpolation),
                          "KBezierSpline Error during saving file (1)"))
    return false;
  for (const KBezierControlPoint& key : keys_) {
    if (!key.Save(out, counter)) return false;
  }
  return true;
}

bool KBezierSpline::ReadKeys(KRecordReader& reader, std::int64_t bodySize, int keyVersion,
                             const char* corruption) {
  std::int32_t interpolation = 0;
  if (!reader.Read(interpolation, 1)) return false;
  // The size limit applies to current documents alone, as Load passes no corruption message.
  if (corruption != nullptr && bodySize > MaxBodyBytes) return reader.Fail(corruption);
  // A negative key version stands for the keys of a current document.
  const bool current = keyVersion < 0;
  const int keyBytes =
      keyVersion == 0 ? KBezierControlPoint::RecordBytesVersion0 : KBezierControlPoint::RecordBytes;
  // Read aside, so that a track that fails keeps its keys.
  std::vector<KBezierControlPoint> keys;
  while (reader.Remaining() > 0) {
    // Tested inside the loop, so a body without keys loads whatever its key version.
    if (!current && keyVersion != 0 && keyVersion != 1) return false;
    // A rest shorter than one key means a damaged body. For version 0, 63 bytes after the
    // interpolation hold one key of 53, and the 10 left over fail here.
    if (reader.Remaining() < keyBytes) return reader.Fail(CorruptionMessage);
    KBezierControlPoint key;
    const bool read = current ? key.LoadData(reader) : key.Load(reader, keyVersion);
    if (!read) return false;
    if (!TryAllocate([&] { keys.push_back(key); }))
      return reader.Fail("KBezierSpline::ReadKeys Memory error");
  }
  // Nothing of the track changes before this point. The keys keep the order of the document,
  // unsorted, so the flag is worked out from them; loading records no undo and notifies nobody.
  DefaultInterpolation = interpolation;
  keys_ = std::move(keys);
  RefreshOrder();
  return true;
}

bool KBezierSpline::LoadData(std::istream& in, std::int64_t bodySize) {
  KRecordReader reader(in, bodySize, "KBezierSpline");
  return ReadKeys(reader, bodySize, -1, CorruptionMessage);
}

bool KBezierSpline::Load(std::istream& in, std::int64_t bodySize, int keyVersion) {
  KRecordReader reader(in, bodySize, "KBezierSpline::Load");
  return ReadKeys(reader, bodySize, keyVersion, nullptr);
}
