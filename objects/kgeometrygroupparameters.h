#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/kpoint.h"
#include "core/krotate.h"

// Every editable setting of a geometry group: the transform layers of an
// instance, the ids of its members and its own group.
struct KGeometryGroupParameters {
  std::string Name;
  bool Visible = true;
  KPoint Pivot;
  KPoint Position;
  KPoint Scale;
  KRotate Rotation;
  KPoint BasePivot;
  KPoint BasePosition;
  KPoint BaseScale{1.0f, 1.0f, 1.0f};
  KRotate BaseRotation;
  std::vector<std::uint32_t> ChildIds;
  std::uint32_t ParentGroupId = 0;
  bool InGroup = false;
};
