#pragma once

#include "ui/pages/kpropertypage.h"

class KGroupBox;

// The scene page: the settings of the whole document (the movie's frame
// size and offsets, antialiasing, the ambient and background colours, the
// clipping distances, the frame rate, the number of frames and the
// playback switches), each row bound to the scene's settings. Each entry is
// one undo step of the scene's settings;
// the frame size and the clipping distances go to the four views, the
// total frames to the timeline page.
class KScenePage : public KPropertyPage {
 public:
  using KPropertyPage::KPropertyPage;

  // The antialiasing choices: the item ids of the list (the samples the
  // movie asks for) and the level the scene stores for each.
  struct Antialiasing {
    int id;
    const char* caption;
  };
  static constexpr Antialiasing AntialiasingItems[4] = {
      {0, "Disabled"}, {2, "Minimal"}, {4, "High"}, {16, "Very high"}};
  // The stored level of an item id, and back (an unknown value: 0).
  static int LevelOfItem(int id);
  static int ItemOfLevel(int level);

  bool Build() override;
  void Refresh() override;

  KGroupBox* GeneralGroup() const { return general_; }
  KGroupBox* AdvancedGroup() const { return advanced_; }
  KGroupBox* FramesGroup() const { return frames_; }

 private:
  void ShowFrameSize();
  void ShowClipPlanes();

  KGroupBox* general_ = nullptr;
  KGroupBox* advanced_ = nullptr;
  KGroupBox* frames_ = nullptr;
};
