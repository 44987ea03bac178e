#pragma once

class KGroupBox;
class KGroupBoxContainer;
class KPropertyPage;

// The "Properties" group of the light and camera pages: the object's kind,
// its name (renamed live, one undo step when the edit is left) and its
// visible flag.
class KObjectPropertiesGroup {
 public:
  static constexpr int Width = 167;
  static KGroupBox* Create(KPropertyPage& page, KGroupBoxContainer* container, const char* kind);
};
