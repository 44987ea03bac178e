#pragma once

#include <cstdint>
#include <string>

#include "core/kcolor.h"
#include "core/kpoint.h"
#include "core/krotate.h"

// Every editable setting of a geometry instance: its name and visibility,
// the animated layer (pivot, position, rotation, scale), the base layer, the
// mouse click and mouse-over settings of the published movie, and its group.
struct KGeometryInstanceParameters {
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
  std::int32_t MouseClickEvent = 0;
  std::int32_t LinkTarget = 1;
  std::string LinkURL = "http://www.example.com";
  std::uint32_t MouseClickTransition = 10;
  std::uint32_t MouseClickCamera = 0;
  std::int32_t MouseOverEvent = 0;
  std::uint32_t MouseOverTransition = 10;
  std::int32_t TweenType = 0;
  float TweenParameter = 1.0f;
  float TweenParameter1 = -1.0f;
  float TweenParameter2 = -1.0f;
  KColor FillColor{1.0f, 1.0f, 1.0f};
  KColor LinesColor{1.0f, 0.0f, 0.0f};
  KPoint MouseOverMove;
  KPoint MouseOverScale{1.0f, 1.0f, 1.0f};
  KPoint MouseOverRotate;
  std::uint32_t ParentGroupId = 0;
  bool InGroup = false;
};
