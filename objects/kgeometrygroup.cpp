/*
 * Builds a group's base layer from a matrix, edits its member list with undo, and writes and reads
 * its record. Members are ids looked up in the scene when needed, so an id may name an instance,
 * another group or nothing. Both readers fill a copy of the parameters and store it only after the
 * last check, while Save fixes the field order that Load must follow. Tracks and the shared
 * transform work come from KTransformNode.
 */
#include "objects/kgeometrygroup.h"

#include <utility>

#include "core/kmemory.h"
#include "core/krecordreader.h"
#include "core/kstreamutils.h"
#include "history/khistory.h"
#include "objects/kgeometryinstance.h"
#include "objects/khistoryitemscenegeometrygroup.h"

KGeometryGroup::KGeometryGroup(KObjectScene* scene, KHistory* history, const std::string& name,
                               unsigned id, const KMatrix& matrix)
    : KTransformNode(scene, history, name, id) {
  KGeometryGroupParameters& p = Parameters;
  // The translation serves as both base position and base pivot: a matrix that moves by (10, 0, 0)
  // gives (10, 0, 0) for each. The base layer is filled before the tracks are started.
  matrix.GetTranslation(p.BasePosition);
  p.BasePivot = p.BasePosition;
  matrix.GetScale(p.BaseScale.x, p.BaseScale.y, p.BaseScale.z);
  matrix.GetRotation(p.BaseRotation);
  StartTracks();
}

KGeometryGroup::~KGeometryGroup() = default;

std::unique_ptr<KHistoryItem> KGeometryGroup::MakeParametersItem(
    KHistoryAction* action, const KGeometryGroupParameters& snapshot) {
  return MakeUniqueOrLog<KHistoryItemSceneGeometryGroup>(nullptr, action, Scene, 2, this,
                                                         &snapshot);
}

void KGeometryGroup::SetChildIds(const std::vector<std::uint32_t>& ids, KHistoryAction* action) {
  if (History != nullptr) {
    // The item is made from Parameters while they still hold the old list; made after the change,
    // it would have nothing to go back to.
    std::unique_ptr<KHistoryItem> item = MakeParametersItem(action, Parameters);
    if (item != nullptr) {
      if (action != nullptr)
        action->AddItem(std::move(item));
      else
        History->AddHistory(std::move(item));
    }
  }
  // A caller may pass the group's own list, which needs no copy. Otherwise the copy is finished
  // aside and moved in, so a failed allocation leaves the old list whole.
  if (&ids != &Parameters.ChildIds) {
    std::vector<std::uint32_t> copy;
    if (!TryAllocate([&] { copy = ids; })) return;
    Parameters.ChildIds = std::move(copy);
  }
  if (action == nullptr) Notify(this, NotifyRedraw | NotifyModified);
}

// Only ids that name an instance count; nested groups and unknown ids are passed over. Pivots (0,
// 0, 0) and (4, 2, 0) give (2, 1, 0). With no instance found the pivot stays as it was, which also
// avoids a division by zero.
void KGeometryGroup::UpdateFromChildren() {
  if (Scene == nullptr) return;
  KPoint sum;
  int count = 0;
  for (std::uint32_t id : Parameters.ChildIds) {
    if (const KGeometryInstance* instance = Scene->GetGeometryInstance(id)) {
      sum += instance->GetPivot();
      ++count;
    }
  }
  if (count > 0) Parameters.Pivot = sum * (1.0f / static_cast<float>(count));
}

void KGeometryGroup::Clone(const KGeometryGroup* source, unsigned flags) {
  if (source == nullptr) return;
  CopyParametersKeepingName(source->Parameters);
  // The parameter copy brings the source's ids along, and an instance belongs to at most one
  // group, so they are dropped after it.
  Parameters.ChildIds.clear();
  CloneTracks(*source, flags);
}

bool KGeometryGroup::Save(std::ostream& out, int& counter) const {
  using S = KStreamUtils;
  // The animated position, scale and rotation, the parent group id and InGroup are not part of
  // this record. The first failing write ends the chain, so the message number tells which field
  // failed.
  const KGeometryGroupParameters& p = Parameters;
  if (!S::Save(out, counter, p.Visible, "KGeometryGroup Error during saving file (1)") ||
      !S::SaveText(out, counter, p.Name, "KGeometryGroup Error during saving file (2)") ||
      !S::Save(out, counter, static_cast<int>(Id), "KGeometryGroup Error during saving file (3)") ||
      !S::Save(out, counter, p.Pivot, "KGeometryGroup Error during saving file (4)") ||
      !S::Save(out, counter, static_cast<int>(p.ChildIds.size()),
               "KGeometryGroup Error during saving file (5)"))
    return false;
  for (std::uint32_t id : p.ChildIds)
    if (!S::Save(out, counter, static_cast<int>(id), "KGeometryGroup Error during saving file (6)"))
      return false;
  return S::Save(out, counter, p.BasePivot, "KGeometryGroup Error during saving file (7)") &&
         S::Save(out, counter, p.BasePosition, "KGeometryGroup Error during saving file (8)") &&
         S::Save(out, counter, p.BaseScale, "KGeometryGroup Error during saving file (9)") &&
         S::Save(out, counter, static_cast<const KPoint&>(p.BaseRotation),
                 "KGeometryGroup Error during saving file (10)");
}

namespace {

// The member ids of a record: a count the record cannot hold is refused
// before anything is allocated for it.
bool ReadChildIds(KRecordReader& reader, std::vector<std::uint32_t>& ids, int countField,
                  int idField, const char* memoryMessage) {
  // The count is signed, and zero or less reads as an empty list. A count of 1000 with 20 bytes
  // left fails before the resize, since it would need 4000.
  std::int32_t count = 0;
  if (!reader.Read(count, countField)) return false;
  ids.clear();
  if (count <= 0) return true;
  if (!reader.Holds(count, 4)) return reader.Fail(idField);
  if (!AllocateOrLog(memoryMessage, [&] { ids.resize(static_cast<std::size_t>(count)); }))
    return reader.Fail(idField);
  for (std::uint32_t& id : ids)
    if (!reader.Read(id, idField)) return false;
  return true;
}

}  // namespace

bool KGeometryGroup::Load(std::istream& in, std::int64_t size) {
  KRecordReader reader(in, size, "KGeometryGroup");
  // Starting from the current parameters means that whatever the record does not hold, such as a
  // base layer left off, keeps the group's present value.
  KGeometryGroupParameters p = Parameters;
  std::uint32_t id = Id;
  if (!reader.Read(p.Visible, 1) || !reader.ReadDocumentText(p.Name, 2) || !reader.Read(id, 3) ||
      !reader.Read(p.Pivot, 4) || !ReadChildIds(reader, p.ChildIds, 5, 6, nullptr))
    return false;
  if (reader.Remaining() != 0 && (!reader.Read(p.BasePivot, 7) || !reader.Read(p.BasePosition, 8) ||
                                  !reader.Read(p.BaseScale, 9) || !reader.Read(p.BaseRotation, 10)))
    return false;
  if (!reader.SkipRest(7)) return false;
  Parameters = std::move(p);
  Id = id;
  return true;
}

bool KGeometryGroup::LoadParameters(std::istream& in, std::int64_t size, int /*version*/) {
  KRecordReader reader(in, size, "KGeometryGroup::LoadParameters");
  KGeometryGroupParameters p = Parameters;
  std::uint32_t id = Id;
  if (!reader.Read(p.Visible, 1) ||
      !reader.ReadDocumentText16(p.Name, 2, 3, "KGeometryGroup::LoadParameters memory error") ||
      !reader.Read(id, 4) || !reader.Read(p.Pivot, 6) ||
      !ReadChildIds(reader, p.ChildIds, 7, 8, "KGeometryGroup::LoadParameters memory error"))
    return false;
  // The fixed 23 bytes are visibility 1, name length 2, id 4, pivot 12 and count 4. A five-byte
  // name and two members make 23 + 5 + 8 = 36, and any other size is refused.
  if (size != 23 + static_cast<std::int64_t>(p.Name.size()) +
                  4 * static_cast<std::int64_t>(p.ChildIds.size()))
    return reader.Fail("KGeometryGroup::LoadParameters file corruption");
  Parameters = std::move(p);
  Id = id;
  return true;
}
