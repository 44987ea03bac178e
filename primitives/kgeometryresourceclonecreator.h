#pragma once

#include <cstdint>

#include "primitives/kgeometryresourcebasecreator.h"

// The values a clone creator carries; Assign copies them and nothing else
// reads them.
struct KGeometryResourceCloneCreatorParameters {
  std::int32_t First = 0;
  std::int32_t Second = 0;
};

// A creator without behaviour of its own (type 202): it builds nothing,
// handles no notification and is never saved.
class KGeometryResourceCloneCreator : public KGeometryResourceBaseCreator {
 public:
  KGeometryResourceCloneCreator(KHistory* history, KGeometryResource* resource, int materialId)
      : KGeometryResourceBaseCreator(history, resource, materialId) {}

  void Notify(KObject*, int) override {}
  bool SaveData(std::ostream&, int&) override { return false; }
  bool LoadData(std::istream&, int) override { return false; }
  bool LoadParameters(std::istream&) override { return false; }
  bool Create() override { return false; }
  KGeometryResourceCreatorType GetType() override { return CreatorTypeClone; }
  KGeometryResourceCloneCreator* Assign(KGeometryResourceCreator* other) override {
    return AssignOwnBlock(other, &KGeometryResourceCloneCreator::CreatorParameters);
  }

  KGeometryResourceCloneCreatorParameters CreatorParameters;
};
