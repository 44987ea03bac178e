// The first click after a drop-down list or a dialog closes does what it is
// for: on the surface page the Texture list opens at the first click after
// a shader was chosen from the Shader list, again after a texture was
// chosen from the Texture list itself, and after the texture manager was
// closed by a click on its Ok button. A pop-up takes the keyboard when it
// opens: the name typed into the rename pop-up of a double-clicked row,
// and Enter, rename the object.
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

}  // namespace
