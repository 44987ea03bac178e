#pragma once

#include <iosfwd>
#include <vector>

#include "core/kobject.h"
#include "primitives/kshape2point.h"

class KRecordReader;
class KShape2;

// One contour of a 2D profile: its points in order. The last point joins the
// first when the profile is closed.
class KShape2Layer : public KObject {
 public:
  explicit KShape2Layer(KShape2* owner) : Owner(owner) {}

  // Passes the flags on to the owning profile, with this layer as sender,
  // unless the profile is the sender.
  void Notify(KObject* sender, int flags) override;

  // The layer record: int32 point count, then x and y of each point as
  // 32-bit two's complement values.
  bool SaveData(std::ostream& out, int& size) const;
  // Reads a layer record into the layer with the reader of the creator's
  // body. A point count that is negative or that the rest of the body (or of
  // the stream) cannot hold fails at once with the count's message, before
  // anything is allocated. The points come back unselected, their start at
  // (0, 0).
  bool LoadData(KRecordReader& reader);
  // The same layer in a version-0 stream: the point count is bounded by
  // what the stream still holds.
  bool Load(std::istream& in);

  KShape2* Owner;
  std::vector<KShape2Point> Points;
};
