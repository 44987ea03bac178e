#pragma once

class KAction;
class KControlsContainer;
class KDownImageButton;
struct KCommandEntry;

// The buttons of the tool strip above the pages, which the transform and
// the view parts fill in turn.
class KToolStrip {
 public:
  // A button of the action, named (the object name) name: images from firstImage, four (normal,
  // hover, down, down hover) or three (the hover is the normal one); autoDown keeps it down once
  // pressed.
  static KDownImageButton* AddButton(KControlsContainer* strip, const char* name, KAction* action,
                                     int firstImage, int images, bool autoDown, bool down);
  // The command's button as its entry places it, after the separator
  // picture the entry puts before it.
  static KDownImageButton* AddCommandButton(KControlsContainer* strip, const KCommandEntry& entry,
                                            KAction* action);
  // A separator picture.
  static void AddSeparator(KControlsContainer* strip, int picture);
};
