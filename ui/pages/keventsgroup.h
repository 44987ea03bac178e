#pragma once

class KGeometryInstance;
class KGroupBox;
class KGroupBoxContainer;
class KPropertyPage;

// The "Events" group of the geometry pages: what a click on the instance
// and the mouse over it do in the published movie. Each geometry page
// builds its own copy (the last of its common groups) and refreshes it from
// the selected instance.
class KEventsGroup {
 public:
  static KGroupBox* Create(KPropertyPage& page, KGroupBoxContainer* container);
  // Nothing when the instance or the group is null.
  static void Refresh(KPropertyPage& page, const KGeometryInstance* instance, KGroupBox* group);
};
