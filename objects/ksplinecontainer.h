#pragma once

#include "core/kmatrix.h"
#include "core/kobject.h"

class KHistoryAction;

// The base of every animated object (camera, light, geometry instance,
// geometry group). Each holds its own keyframe tracks and one parameters
// record whose animated part (the pose) the tracks set at every frame
// change.
class KSplineContainer : public KObject {
 public:
  ~KSplineContainer() override;

  // Records an open pose change into the action (or as a step of its own)
  // when the pose differs from what the tracks gave at the last SetFrame,
  // then puts the tracks' values back into the pose. True when it recorded.
  virtual bool CommitChanges(KHistoryAction* action) = 0;
  // The transform that places the values of the position track in the
  // world at a frame.
  virtual KMatrix GetMatrix(int frame) = 0;
};
