#pragma once

// Where things are in the maximised main window on the journeys' 1280 by
// 1024 screen, in window coordinates, as a person finds them there, and the
// steps several journeys take with them.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <string>

#include "journeys/kjourneydriver.h"

namespace mainwindowplaces {

// The four views, each with its one-pixel border, and all of them.
inline const QRect kPerspectiveView(206, 17, 537, 322);
inline const QRect kFrontView(743, 17, 536, 322);
inline const QRect kLeftView(206, 339, 537, 321);
inline const QRect kTopView(743, 339, 536, 321);
inline const QRect kAllViews(206, 17, 1073, 643);
// The rows of the view's name and counts over the top of its picture.
constexpr int kViewCaptionRows = 22;
// The scene object list's rows.
inline const QRect kObjectList(6, 50, 188, 580);

// The "Create & modify" pages: the Geometry tab and its create buttons.
inline const QPoint kGeometryTab(71, 774);
inline const QPoint kCreateBox(174, 813);
inline const QPoint kCreateRadialExtrude(748, 813);
inline const QPoint kImportGeometry(845, 813);
// The page of the selected object under its tab, and the Size edit of the
// box page.
inline const QRect kObjectPage(6, 790, 1268, 228);
inline const QPoint kBoxSize(358, 814);

// The key strip and the frame bar: frame f's mark is at x = 296 + 10 f.
inline const QPoint kAutoKey(247, 676);
inline QPoint FrameMark(int frame) { return QPoint(296 + 10 * frame, 668); }

// The tool bar: the "move view" navigation (the rotate navigation draws
// its circle over the views).
inline const QPoint kMoveViewTool(737, 721);

// The menu bar's Tools menu and its Options item.
inline const QPoint kToolsMenu(320, 7);
inline const QPoint kOptionsItem(338, 42);

// The profile editor of the extrude page: the profile's origin (250 pixels
// a scene unit at its first zoom).
inline const QPoint kProfileOrigin(928, 897);
inline const QRect kProfileEditor(605, 790, 647, 210);

// The views' picture, for comparisons that leave the rest of the window out.
inline QImage Views(KJourneyDriver& driver) { return driver.Screenshot(kAllViews); }

// Waits until the window has done its drawing and gives the rectangle's
// pixels.
inline QImage Steady(KJourneyDriver& driver, const QRect& rect) {
  QImage picture;
  EXPECT_TRUE(driver.WaitForSteady(rect, 10000, &picture)) << "the window kept drawing";
  return picture;
}

// The screen place of a dialog titled so, waited for; empty without one.
inline QRect DialogPlace(KJourneyDriver& driver, const std::string& title) {
  if (!driver.WaitForWindowTitled(title, 10000)) return QRect();
  return driver.WindowRectTitled(title);
}

// Types the path into the file name of the shown file dialog and accepts it.
inline bool ChooseInFileDialog(KJourneyDriver& driver, const std::string& title,
                               const std::string& path) {
  const QRect dialog = DialogPlace(driver, title);
  if (dialog.isEmpty()) return false;
  // Keys typed before the dialog has drawn itself may go nowhere; a click
  // into the file name field gives it the keyboard.
  driver.WaitForSteady(dialog, 10000);
  driver.ClickScreen(dialog.x() + 304, dialog.y() + 358);
  // On a busy machine the first keys can come before the click gave the
  // dialog the keyboard (a path without its leading "/" is then looked for
  // in the dialog's folder).
  driver.WaitForKeyboard(title, 10000);
  driver.TypeText(path);
  driver.PressKey(XK_Return);
  return driver.WaitForNoWindowTitled(title, 10000);
}

}  // namespace mainwindowplaces
