#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "core/kboundbox.h"
#include "core/kmatrix.h"
#include "objects/kgeometrygroupparameters.h"
#include "objects/ktransformnode.h"

class KHistory;
class KHistoryAction;
class KHistoryItem;
class KObjectScene;

// A node that moves instances and other groups as one: the transform layers
// of KTransformNode and the ids of its members. It owns its tracks only;
// members are kept by id and belong to the scene.
class KGeometryGroup : public KTransformNode<KGeometryGroup, KGeometryGroupParameters> {
 public:
  // The base layer comes from the matrix (translation, column lengths,
  // Euler angles); first keys and evaluation as for an instance.
  KGeometryGroup(KObjectScene* scene, KHistory* history, const std::string& name, unsigned id,
                 const KMatrix& matrix);
  ~KGeometryGroup() override;

  KGeometryGroup(const KGeometryGroup&) = delete;
  KGeometryGroup& operator=(const KGeometryGroup&) = delete;

  // Replaces the member list, recording the whole record before the change
  // (into the action, else as its own step); notifies 1|2 without an action.
  void SetChildIds(const std::vector<std::uint32_t>& ids, KHistoryAction* action);
  // Pivot = the mean pivot point of the member instances (no undo item).
  void UpdateFromChildren();

  // As the instance's Clone; the copy has no members.
  void Clone(const KGeometryGroup* source, unsigned flags);

  // The record of a current document (73 bytes, the name and 4 bytes a
  // member; the base layer may be left off): Save ("KGeometryGroup Error
  // during saving file (n)") and Load. LoadParameters reads the record of an
  // older document (23 bytes, the name and 4 a member). A record that fails
  // leaves the group as it was.
  bool Save(std::ostream& out, int& counter) const;
  bool Load(std::istream& in, std::int64_t size);
  bool LoadParameters(std::istream& in, std::int64_t size, int version);

  // The union of the members' boxes under matrix x the base layer, each
  // member under its animated layer (kgeometrygroupdrawing.cpp); the zero
  // box without a scene or members, and for a member the scene lacks. A
  // member list that leads back into a group already being bounded, or
  // deeper than MaxGroupDepth, adds the zero box there.
  KBoundBox GetBoundBox(KMatrix matrix) const;

 private:
  // GetBoundBox below the groups of path, the outermost first.
  KBoundBox BoundBoxWithin(KMatrix matrix, std::vector<const KGeometryGroup*>& path) const;

  friend class KEditableParameters<KGeometryGroup, KGeometryGroupParameters>;
  KHistory* ParametersHistory() const { return History; }
  std::unique_ptr<KHistoryItem> MakeParametersItem(KHistoryAction* action,
                                                   const KGeometryGroupParameters& snapshot);
};
