#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/kmatrix.h"
#include "recordingbuilder.h"

// Adds the calls of a reader that shares resources and places instances:
// 'S' a shared instance (its resource is the first instance's), 'P' a
// placement.
class SharingBuilder : public RecordingBuilder {
 public:
  bool CreateSharedInstance(unsigned instanceId, const std::string& name, unsigned& id) override {
    if (failAt_ == calls.size()) return false;
    id = 1000 + static_cast<unsigned>(calls.size());
    KGeometryResource* resource = nullptr;
    for (const Call& call : calls)
      if (call.kind == 'I' && call.id == instanceId) resource = call.resource;
    calls.push_back({'S', name, id, {}, {}, nullptr, resource});
    return resource != nullptr;
  }
  bool PlaceInstance(unsigned id, const KMatrix& matrix) override {
    if (failAt_ == calls.size()) return false;
    calls.push_back({'P', "", id, {}, matrix, nullptr, nullptr});
    return true;
  }
  void FailCall(std::size_t call) {
    failAt_ = call;
    FailAt(call);
  }

 private:
  std::size_t failAt_ = SIZE_MAX;
};
