// The first click after a drop-down list or a dialog closes does what it is
// for: on the surface page the Texture list opens at the first click after
// a shader was chosen from the Shader list, again after a texture was
// chosen from the Texture list itself, and after the texture manager was
// closed by a click on its Ok button. A pop-up takes the keyboard when it
// opens: the name typed into the rename pop-up of a double-clicked row,
// and Enter, rename the object. The numerical transform pop-up (F8) closed
// without a change changes nothing, and a minus sign typed into it over the
// selected value is kept.
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "journeys/journeydocument.h"
#include "journeys/journeyfixture.h"
#include "journeys/mainwindowplaces.h"

namespace {

class PopupJourney : public JourneyTest {
 protected:
  static constexpr QPoint kBoxButton{174, 813};
  static constexpr QPoint kSurfaceTab{160, 773};
  static constexpr QPoint kShaderList{711, 814};
  static constexpr QPoint kTextureShader{690, 876};  // "Texture" in the open Shader list
  static constexpr QPoint kTextureList{725, 839};
  static constexpr QPoint kNoTexture{700, 862};  // "None" in the open Texture list
  // Where the Texture list opens, under its bar: over the "Texture manager"
  // button, below the bar's own edge, which the pointer over the bar
  // lights up whether or not the list opens.
  static inline const QRect kTextureDropDown{668, 856, 120, 18};
  static inline const QRect kPage{0, 700, 1280, 320};
  static constexpr QPoint kManagerOk{444, 330};  // in the texture manager
  static constexpr QPoint kBoxInList{28, 84};    // the box's row in the object list

  // Clicks the Texture list once and expects its drop-down to open.
  void ExpectTheListOpensAtOneClick(const char* after) {
    QImage closed;
    ASSERT_TRUE(driver_.WaitForSteady(kTextureDropDown, kBoxMs, &closed));
    driver_.Click(kTextureList.x(), kTextureList.y());
    ASSERT_TRUE(driver_.WaitForChange(kTextureDropDown, closed, kBoxMs))
        << "the Texture list does not open at the first click after " << after;
    // Open it stays: the activation that comes after the click does not
    // close it again.
    QImage open;
    ASSERT_TRUE(driver_.WaitForSteady(kTextureDropDown, kBoxMs, &open));
    KJourneyDriver::SaveArtifact(driver_.Screenshot(kPage),
                                 std::string("popup_texture_list_after_") + after);
    ASSERT_NE(open, closed) << "the Texture list closes again at once after " << after;
    // "None" chosen closes the list.
    driver_.Click(kNoTexture.x(), kNoTexture.y());
    ASSERT_TRUE(driver_.WaitForChange(kTextureDropDown, open, kBoxMs)) << "the list stays open";
    Barrier();
  }

  // The name typed into the rename pop-up of the box's row, and Enter,
  // rename the box; Ctrl+S saves it under the new name.
  void RenameThroughThePopUp(const std::string& artifacts) {
    const std::string document = driver_.DocumentsFolder() + "/rename.omb";
    ASSERT_TRUE(journeydocument::WriteBox(document, 1.0f));
    StartWith(document);
    Barrier();
    // The pop-up opens in the middle of the window.
    const QRect window = driver_.WindowRect();
    const QPoint middle(window.width() / 2, window.height() / 2);
    const QRect popUp(middle.x() - 150, middle.y() - 30, 300, 60);
    QImage before;
    ASSERT_TRUE(driver_.WaitForSteady(popUp, kBoxMs, &before));
    driver_.DoubleClick(kBoxInList.x(), kBoxInList.y());
    ASSERT_TRUE(driver_.WaitForChange(popUp, before, kBoxMs)) << "no rename pop-up";
    ASSERT_TRUE(driver_.WaitForKeyboardAt(window.x() + middle.x(), window.y() + middle.y(), kBoxMs))
        << "the rename pop-up does not take the keyboard";
    KJourneyDriver::SaveArtifact(driver_.Screenshot(), artifacts + "_open");
    // The name shows selected: what is typed replaces it.
    driver_.TypeText("Crate");
    driver_.PressKey(XK_Return);
    ASSERT_TRUE(driver_.WaitForKeyboard("Ombrisk3D", kBoxMs)) << "the window does not take it back";
    driver_.PressKey(XK_s, KJourneyDriver::kControl);
    ASSERT_TRUE(KJourneyDriver::WaitUntil(
        [&] { return journeydocument::ReadBox(document).name == "Crate"; }, kBoxMs))
        << "the saved name is \"" << journeydocument::ReadBox(document).name << "\"";
    KJourneyDriver::SaveArtifact(driver_.Screenshot(), artifacts + "_renamed");
    Quit();
  }
};

TEST_F(PopupJourney, TheFirstClickAfterAListClosesOpensTheTextureList) {
  Start();
  QImage views = SteadyViews();
  driver_.Click(kBoxButton.x(), kBoxButton.y());
  ASSERT_TRUE(driver_.WaitForChange(kViews, views, kBoxMs)) << "the box does not show";
  driver_.Click(kSurfaceTab.x(), kSurfaceTab.y());
  Barrier();
  QImage page;
  ASSERT_TRUE(driver_.WaitForSteady(kPage, kBoxMs, &page));
  driver_.Click(kShaderList.x(), kShaderList.y());
  ASSERT_TRUE(driver_.WaitForChange(kPage, page, kBoxMs)) << "the Shader list does not open";
  ASSERT_TRUE(driver_.WaitForSteady(kPage, kBoxMs, &page));
  driver_.Click(kTextureShader.x(), kTextureShader.y());
  ASSERT_TRUE(driver_.WaitForChange(kPage, page, kBoxMs)) << "no Texture list on the page";
  ExpectTheListOpensAtOneClick("the_shader_list");
  // And once more, after the Texture list itself closed.
  ExpectTheListOpensAtOneClick("the_texture_list");
  // And after a dialog, closed with the mouse as a user closes it.
  ASSERT_TRUE(driver_.WaitForKeyboard("Ombrisk3D", kBoxMs)) << "the window is not active";
  driver_.PressKey(XK_t, KJourneyDriver::kShift);
  const QRect manager = mainwindowplaces::DialogPlace(driver_, "Texture manager");
  ASSERT_FALSE(manager.isEmpty()) << "no texture manager";
  ASSERT_TRUE(driver_.WaitForSteady(manager, kBoxMs));
  driver_.ClickScreen(manager.x() + kManagerOk.x(), manager.y() + kManagerOk.y());
  ASSERT_TRUE(driver_.WaitForNoWindowTitled("Texture manager", kBoxMs)) << "Ok leaves it open";
  ExpectTheListOpensAtOneClick("the_texture_manager");
  Quit(Asks::kMaybe);
}

TEST_F(PopupJourney, TheRenamePopUpTakesTheKeyboardAndEnterRenames) {
  RenameThroughThePopUp("popup_rename");
}

// The same where a window manager decides which window has the keyboard.
class PopupJourneyUnderAWindowManager : public PopupJourney {
 protected:
  void SetUp() override {
    PopupJourney::SetUp();
    std::string why;
    ASSERT_TRUE(driver_.StartWindowManager(&why)) << why;
  }
};

TEST_F(PopupJourneyUnderAWindowManager, TheRenamePopUpTakesTheKeyboardAndEnterRenames) {
  RenameThroughThePopUp("popup_rename_managed");
}

class TransformPopUpJourney : public JourneyTest {
 protected:
  static constexpr QPoint kBoxInList{28, 84};
  // The object list's empty part: a click there takes the focus out of the
  // pop-up, which closes it.
  static constexpr QPoint kListBelowItems{60, 300};
  // The pop-up (Move), centred over the window, and its X and Y fields.
  static inline const QRect kPopup{500, 420, 280, 180};
  static constexpr QPoint kTransformX{666, 497};
  static constexpr QPoint kTransformY{666, 525};
  // The X arrow of the box at the origin in the front view, and where it is
  // dragged to.
  static constexpr QPoint kArrowAtOrigin{1060, 177};
  static constexpr QPoint kArrowMoved{1150, 177};

  // Starts with a document of one box at the position, the box selected in
  // the object list, the Move tool pressed as at every start, and the four
  // views shown (the document has one).
  void StartWithBoxAt(const KPoint& position) {
    document_ = driver_.DocumentsFolder() + "/transform.omb";
    ASSERT_TRUE(journeydocument::WriteBox(document_, 1.0f, position));
    StartWith(document_);
    driver_.Click(kBoxInList.x(), kBoxInList.y());
    Barrier();
    const QImage one = SteadyViews();
    driver_.PressKey(XK_w);
    ASSERT_TRUE(driver_.WaitForChange(kViews, one, kBoxMs)) << "W shows no four views";
  }

  // Saves with Ctrl+S and reads the box back from the file.
  journeydocument::Box Saved() {
    std::filesystem::remove(document_);
    driver_.PressKey(XK_s, KJourneyDriver::kControl);
    journeydocument::Box box;
    EXPECT_TRUE(KJourneyDriver::WaitUntil(
        [&] {
          box = journeydocument::ReadBox(document_);
          return !box.name.empty();
        },
        kBoxMs))
        << "Ctrl+S saves nothing";
    return box;
  }

  // F8, and the pop-up shown and taking the keyboard.
  void OpenPopUp() {
    const QImage closed = driver_.Screenshot(kPopup);
    driver_.PressKey(XK_F8);
    ASSERT_TRUE(driver_.WaitForChange(kPopup, closed, kBoxMs)) << "F8 opens no pop-up";
    ASSERT_TRUE(driver_.WaitForSteady(kPopup, kBoxMs, &open_));
    ASSERT_TRUE(driver_.WaitForKeyboardAt(kTransformX.x(), kTransformX.y(), kBoxMs))
        << "the pop-up does not take the keyboard";
  }
  void WaitForThePopUpToClose() {
    ASSERT_TRUE(KJourneyDriver::WaitUntil(
        [&] { return KJourneyDriver::DifferingShare(driver_.Screenshot(kPopup), open_, 8) > 0.2; },
        kBoxMs))
        << "the pop-up does not close";
    Barrier();
  }

  // The same float, bit for bit.
  static bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

  std::string document_;
  QImage open_;
};

// Dragged with the Move tool, then F8 and Esc: the pop-up records nothing
// and rewrites nothing (the position is the dragged one to the bit, not
// rounded to the three decimals it shows), and one Ctrl+Z takes the drag
// back.
TEST_F(TransformPopUpJourney, ClosedUnchangedItChangesNothingAndOneUndoTakesTheDragBack) {
  StartWithBoxAt(KPoint(0, 0, 0));
  const QImage before = SteadyViews();
  driver_.MoveTo(kArrowAtOrigin.x(), kArrowAtOrigin.y());
  Barrier();
  driver_.Drag(kArrowAtOrigin.x(), kArrowAtOrigin.y(), kArrowMoved.x(), kArrowMoved.y(), 12);
  ASSERT_TRUE(driver_.WaitForChange(kViews, before, kBoxMs)) << "the drag moved no box";
  const journeydocument::Box dragged = Saved();
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "popup_transform_dragged");
  ASSERT_GT(dragged.position.x, 0.0f) << "the drag did not move the box to the right";
  EXPECT_EQ(dragged.position.y, 0.0f);
  EXPECT_EQ(dragged.position.z, 0.0f);
  // A dragged position is no value of three decimals: a rounding would show.
  ASSERT_NE(dragged.position.x * 1000.0f, std::round(dragged.position.x * 1000.0f));

  OpenPopUp();
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "popup_transform_open");
  driver_.PressKey(XK_Escape);
  WaitForThePopUpToClose();
  const journeydocument::Box closed = Saved();
  const auto axes = [](const KPoint& p) { return std::array<float, 3>{p.x, p.y, p.z}; };
  for (int axis = 0; axis < 3; ++axis) {
    const float now = axes(closed.position)[axis];
    const float was = axes(dragged.position)[axis];
    EXPECT_TRUE(Same(now, was)) << "axis " << axis << ": " << now << " was " << was;
  }

  // One Ctrl+Z: the box where it started. The pop-up left no step of its
  // own that this undo would have taken instead.
  driver_.PressKey(XK_z, KJourneyDriver::kControl);
  const journeydocument::Box undone = Saved();
  for (const float value : axes(undone.position)) {
    EXPECT_EQ(value, 0.0f) << "one Ctrl+Z does not take the drag back";
  }
  Quit(Asks::kMaybe);
}

// Y shows -8.000: "-8" typed over it (selected by a triple click, by
// Ctrl+A, and by Home then Shift+End) gives -8, "-2" gives -2.
TEST_F(TransformPopUpJourney, AMinusTypedOverTheSelectedValueIsKept) {
  StartWithBoxAt(KPoint(0, -8, 0));
  struct Case {
    const char* how;
    const char* typed;
    float y;
  };
  // Each "-2" over -8.000, each "-8" over -2.000 but the first, over
  // -8.000.
  const Case cases[] = {{"triple click", "-8", -8.0f},    {"triple click", "-2", -2.0f},
                        {"Ctrl+A", "-8", -8.0f},          {"Ctrl+A", "-2", -2.0f},
                        {"Home, Shift+End", "-8", -8.0f}, {"Home, Shift+End", "-2", -2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " over the value selected by " + c.how);
    OpenPopUp();
    const std::string how = c.how;
    if (how == "triple click") {
      driver_.DoubleClick(kTransformY.x(), kTransformY.y());
      driver_.Click(kTransformY.x(), kTransformY.y());
    } else if (how == "Ctrl+A") {
      driver_.Click(kTransformY.x(), kTransformY.y());
      driver_.PressKey(XK_a, KJourneyDriver::kControl);
    } else {
      driver_.Click(kTransformY.x(), kTransformY.y());
      driver_.PressKey(XK_Home);
      driver_.PressKey(XK_End, KJourneyDriver::kShift);
    }
    driver_.TypeText(c.typed);
    KJourneyDriver::SaveArtifact(driver_.Screenshot(kPopup), "popup_transform_typed");
    driver_.PressKey(XK_Return);
    driver_.Click(kListBelowItems.x(), kListBelowItems.y());
    WaitForThePopUpToClose();
    const journeydocument::Box box = Saved();
    EXPECT_EQ(box.position.y, c.y);
    EXPECT_EQ(box.position.x, 0.0f);
    EXPECT_EQ(box.position.z, 0.0f);
    // The list click selected nothing else: the box again for the next.
    driver_.Click(kBoxInList.x(), kBoxInList.y());
    Barrier();
  }
  Quit(Asks::kMaybe);
}

}  // namespace
