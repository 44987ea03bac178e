// The main window's tool, view and page commands, its tool bar and the
// object list's buttons, on the real window.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "core/kmatrix.h"
#include "core/koptions.h"
#include "history/khistory.h"
#include "mainwindowfixture.h"
#include "objects/kcamera.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "ui/controls/kcontrolscontainer.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kgroupboxcontainer.h"
#include "ui/controls/kimage.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/kimagetreeview.h"
#include "ui/controls/kobjectlist.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/controls/kpanel.h"
#include "ui/controls/kpictures.h"
#include "ui/controls/kroundpagecontainer.h"
#include "ui/controls/ksplitter.h"

namespace {

// Gives the folder for the pictures the tests save, below the source tree. It is made on every
// call, and mkpath also succeeds when the folder is already there, so the tests can run in any
// order. If it cannot be made, the test is marked failed but runs on, and the path is still
// returned.
QString ArtifactFolder() {
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  EXPECT_TRUE(QDir().mkpath(folder));
  return folder;
}

// Adds to the main window fixture what several tests here share: a way to make a box, a view's
// painted frame, and a reading of the layout that can be compared in one step.
class ViewCommandsTest : public MainWindowTest {
 protected:
  // Makes the box through the command, as the user would, and reads its id from the selection.
  // That relies on creation leaving the new object selected, so a call also changes the selection
  // of the test.
  unsigned Box() {
    Action(KCommand::CreateBox).Execute();
    return Scene().Selection().GetId();
  }
  // The view painted now, as its context holds it.
  QImage Frame(KGLWindow* view) { return view->grabFramebuffer(); }
  // Which of the layout's parts are shown: views, object list, page panel,
  // tool bar.
  std::array<bool, 4> Shown() const {
    // The panels are asked for their own hidden flag, the tool bar whether it would show inside
    // the window. So the tool bar also counts as hidden when a parent of it is hidden, as in the
    // expert layout, where the bottom panel goes.
    return {!FindControl<KPanel>(*window, "pnlViews")->isHidden(),
            !FindControl<KPanel>(*window, "pnlObjectList")->isHidden(),
            !FindControl<KPanel>(*window, "pnlBottom")->isHidden(),
            FindControl<KControlsContainer>(*window, "toolStrip")->isVisibleTo(window.get())};
  }
  // The rectangle starts at 0,0 in the central widget's own coordinates; a panel whose geometry
  // equals it fills the whole area.
  QRect Client() const { return window->centralWidget()->rect(); }
};

// Walks the bar's components in their own order, keeps the buttons and pictures, and holds them
// against a table row by row. The popup menus, the bar's place after a resize and the painted
// separator are checked after that.
TEST_F(ViewCommandsTest, TheToolBarHoldsItsButtonsAndSeparatorsInOrder) {
  // A button by its action's name, a separator by its picture.
  struct Element {
    // Without a value the row stands for a separator and picture is compared; with one it stands
    // for a button and down is compared. The field that does not apply is filled with 0 or false
    // and not read.
    std::optional<KCommand> action;
    int picture;
    bool down;
  };
  // The rows marked true are the buttons pressed in a fresh window: Move, Rotate view, four views
  // and the perspective view.
  const Element elements[] = {
      {KCommand::Snap, 0, false},           {KCommand::MovePivotPoint, 0, false},
      {KCommand::SelectObject, 0, false},   {KCommand::MoveObject, 0, true},
      {KCommand::RotateObject, 0, false},   {KCommand::ScaleObject, 0, false},
      {std::nullopt, 20089, false},         {KCommand::MoveView, 0, false},
      {KCommand::RotateView, 0, true},      {KCommand::ScaleView, 0, false},
      {KCommand::FourViews, 0, true},       {std::nullopt, 20090, false},
      {KCommand::PerspectiveView, 0, true}, {KCommand::CameraView, 0, false},
      {std::nullopt, 20091, false},         {KCommand::FrontView, 0, false},
      {KCommand::BackView, 0, false},       {KCommand::RightView, 0, false},
      {KCommand::LeftView, 0, false},       {KCommand::TopView, 0, false},
      {KCommand::BottomView, 0, false},
  };
  std::vector<KControl*> shown;
  for (KControl* control :
       KControl::Components(FindControl<KControlsContainer>(*window, "toolStrip"))) {
    // Components of other kinds are passed over, so they neither shift the indexes nor count in
    // the size check below.
    if (dynamic_cast<KDownImageButton*>(control) != nullptr ||
        dynamic_cast<KImage*>(control) != nullptr) {
      shown.push_back(control);
    }
  }
  // This must stop the test on a mismatch: the loop below uses the index of a shown control to
  // read the table, and a longer list would read past its end.
  ASSERT_EQ(shown.size(), std::size(elements));
  // Holds the right edge of the control before. Asking each x to be at least this value allows
  // gaps but no overlap, and fails if the component order differs from the order on the screen.
  int right = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    const Element& e = elements[i];
    if (!e.action) {
      auto* separator = dynamic_cast<KImage*>(shown[i]);
      ASSERT_NE(separator, nullptr);
      EXPECT_EQ(separator->PictureId(), e.picture);
      // The control is exactly as large as its picture, so the separator is shown whole, with no
      // empty border.
      EXPECT_EQ(separator->size(), QImage(KPictures::Image(e.picture)).size());
    } else {
      auto* button = dynamic_cast<KDownImageButton*>(shown[i]);
      ASSERT_NE(button, nullptr);
      // Compares the pointers: the button must hold the host's own action object, not another one
      // for the same command.
      EXPECT_EQ(button->Action(), window->Host().Action(*e.action)) << *e.action;
      EXPECT_EQ(button->Down(), e.down) << *e.action;
    }
    // One row, left to right, inside the bar.
    EXPECT_GE(shown[i]->x(), right);
    // The snap button is the first of the row, so its y serves as the y of the row.
    EXPECT_EQ(shown[i]->y(), FindControl<KDownImageButton>(*window, "btnSnap")->y());
    right = shown[i]->x() + shown[i]->width();
  }
  EXPECT_LE(right, FindControl<KControlsContainer>(*window, "toolStrip")->width());
  EXPECT_EQ(FindControl<KDownImageButton>(*window, "btnMovePivot")->PopupMenu(),
            FindControl<QMenu>(*window, "pmPivotPoint"));
  EXPECT_EQ(FindControl<KDownImageButton>(*window, "btnCameraView")->PopupMenu(),
            FindControl<QMenu>(*window, "pmCameras"));
  // A fresh scene has no camera to look through, so the button starts disabled although its menu
  // is attached.
  EXPECT_FALSE(FindControl<KDownImageButton>(*window, "btnCameraView")->Enabled());

  // The bar stays at the bottom panel's right edge as the window widens.
  window->resize(1280, 900);
  // The resize reaches the child controls through events, which have to be handled before
  // positions are read.
  QApplication::processEvents();
  EXPECT_EQ(FindControl<KControlsContainer>(*window, "toolStrip")->x() +
                FindControl<KControlsContainer>(*window, "toolStrip")->width(),
            FindControl<KPanel>(*window, "pnlBottom")->width());
  // The grabbed image has the bar's own coordinates, so the geometry of a control in the bar can
  // be used on it directly.
  const QImage bar = FindControl<KControlsContainer>(*window, "toolStrip")->grab().toImage();
  // The separator shows its picture.
  const QRect separator = shown[6]->geometry();
  // Index 6 is the table's first separator, picture 20089. Its centre is a point in the bar;
  // taking away the separator's top left corner turns it into the matching point in the picture.
  // With a corner at (200, 4) and a centre at (203, 14), the picture is read at (3, 10).
  EXPECT_EQ(bar.pixelColor(separator.center()),
            KPictures::Image(20089).pixelColor(separator.center() - separator.topLeft()));
  EXPECT_TRUE(bar.save(ArtifactFolder() + "/ombrisk3d_tool_bar.png", "PNG"));
}

// Runs each tool's command with a box selected and checks the whole group of buttons after each
// run, so a button left pressed by the tool before is noticed.
TEST_F(ViewCommandsTest, EachToolPressesItsButtonAloneAndSetsTheEditMode) {
  Box();
  struct Case {
    KCommand action;
    const char* button;
    int editMode;
  };
  // Move, which is pressed in a fresh window, comes last, when another tool has already taken its
  // place, so its row also has to press the button again.
  const Case cases[] = {
      {KCommand::SelectObject, "btnSelect", 1}, {KCommand::RotateObject, "btnRotate", 4},
      {KCommand::ScaleObject, "btnScale", 3},   {KCommand::MovePivotPoint, "btnMovePivot", 5},
      {KCommand::MoveObject, "btnMove", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ASSERT_TRUE(Action(c.action).Execute());
    for (const Case& other : cases) {
      // Comparing addresses inside the table is true for the row being run and false for the other
      // four, so one pressed button is expected and the rest must be up.
      EXPECT_EQ(FindControl<KDownImageButton>(*window, other.button)->Down(), &other == &c)
          << other.action;
    }
    EXPECT_EQ(OperationOf(Scene().GetEditMode()), c.editMode);
    // Snap and the typed transform go with a manipulating tool only.
    EXPECT_EQ(Action(KCommand::Snap).Enabled(), c.editMode != 1);
    // Mode 1 belongs to the select tool, so the typed transform is expected off there and on for
    // modes 2 to 5.
    EXPECT_EQ(Action(KCommand::ManualObjectTransform).Enabled(), c.editMode != 1);
  }
  // By key, as the tool bar's hint promises.
  window->Host().ActiveView()->setFocus();
  // The focus change has to be finished before the key is sent; with the focus in an input field
  // the digit could be typed there instead.
  QApplication::processEvents();
  // The key goes to the native window, so it takes the way of a real key press through the
  // shortcuts instead of going straight to one widget. The last case left the Move tool on, so the
  // key has something to change.
  QTest::keyClick(window->windowHandle(), Qt::Key_5);
  EXPECT_TRUE(FindControl<KDownImageButton>(*window, "btnScale")->Down());
  EXPECT_EQ(Scene().GetEditMode(), KEditMode::Scale);
}

// With auto key off the tools leave a light or a camera alone: Move,
// Rotate and the typed transform are off, their buttons show faded, not as
// for a box, and the active view's status line says why; with auto key on
// the tools the kind takes work again and the line says nothing of it.
TEST_F(ViewCommandsTest, ToolsOffByRuleLookOffAndTheStatusLineSaysWhy) {
  // Looked for as a part of the caption, since the view's line may hold other text around it.
  const std::string note = "AUTO off: lights and cameras stay put";
  struct Case {
    const char* what;
    KCommand create;
    bool autoKey;
    bool moves;
    bool turns;
  };
  // Moving and turning are separate columns because a point light with auto key on can be moved
  // but not turned. The typed transform is expected to go with moving.
  const Case cases[] = {
      {"a box", KCommand::CreateBox, false, true, true},
      {"a point light", KCommand::CreatePointLight, false, false, false},
      {"a point light, auto key", KCommand::CreatePointLight, true, true, false},
      {"a directional light", KCommand::CreateDirectionalLight, false, false, false},
      {"a directional light, auto key", KCommand::CreateDirectionalLight, true, true, true},
      {"a free camera", KCommand::CreateFreeCamera, false, false, false},
      {"a target camera, auto key", KCommand::CreateTargetCamera, true, true, true},
  };
  KGLWindow* view = window->Host().ActiveView();
  auto* rotate = FindControl<KDownImageButton>(*window, "btnRotate");
  // How far the picture's lightest or darkest pixel stands from its
  // ground (its top-left pixel).
  auto contrast = [](const QImage& picture) {
    // Measures by lightness, from 0 to 255, so hue plays no part. With a ground of 60, a pixel of
    // 200 and one of 10, the distances are 140 and 50, and the result is 140. An even picture
    // gives 0.
    const int ground = QColor(picture.pixel(0, 0)).lightness();
    int most = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        most = std::max(most, std::abs(QColor(picture.pixel(x, y)).lightness() - ground));
      }
    }
    return most;
  };
  // The contrast of the rotate picture at full strength, against which the painted button is
  // measured below.
  const int shown = contrast(KPictures::Image(20041));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The auto key state is put in place before the object is made, so each kind is created and
    // selected under the state its row names.
    FindControl<KDownImageButton>(*window, "btnAutoKey")->SetDown(c.autoKey);
    ASSERT_TRUE(Action(KCommand::AutoKey).Execute());
    // Objects from earlier rows stay in the scene. The checks concern the new one, which creation
    // leaves selected.
    ASSERT_TRUE(Action(c.create).Execute());
    EXPECT_EQ(Action(KCommand::MoveObject).Enabled(), c.moves);
    EXPECT_EQ(Action(KCommand::RotateObject).Enabled(), c.turns);
    // The typed transform needs a manipulating tool, so Move is run first where it can be. Where
    // Move is off, the typed transform has to be off as well.
    if (c.moves) ASSERT_TRUE(Action(KCommand::MoveObject).Execute());
    EXPECT_EQ(Action(KCommand::ManualObjectTransform).Enabled(), c.moves);
    EXPECT_EQ(rotate->Enabled(), c.turns);
    const int rotateContrast = contrast(rotate->PaintPicture(1));
    if (c.turns) {
      // An enabled button must paint its picture with the full contrast, not merely with more than
      // a faded one.
      EXPECT_EQ(rotateContrast, shown);
    } else {
      // Integer division: with a full contrast of 141 the limit is 70, so a faded picture may
      // reach 69 at most.
      EXPECT_LT(rotateContrast, shown / 2) << "faded";
    }
    // Forces a paint, so that the caption read next belongs to the object just made.
    view->grabFramebuffer();
    // True for the lights and the camera made with auto key off. The box gives false because it
    // can be moved, and the point light with auto key on gives false too, although its Rotate
    // stays off: that is not the doing of auto key.
    const bool offByRule = !c.autoKey && !c.moves;
    EXPECT_EQ(view->GetCaption().find(note) != std::string::npos, offByRule) << view->GetCaption();
    if (c.create == KCommand::CreateFreeCamera) {
      // Lets waiting paints and button updates finish before the window is saved as a picture.
      QApplication::processEvents();
      EXPECT_TRUE(
          window->grab().toImage().save(ArtifactFolder() + "/ui_mainwindow_tools_off_by_rule.png"));
    }
  }
  // The auto key button draws the line anew (the target camera is
  // selected).
  for (const bool on : {false, true}) {
    // The last row left auto key on, so the first pass turns it off and the note must appear; the
    // second turns it on and the note must go.
    FindControl<KDownImageButton>(*window, "btnAutoKey")->SetDown(on);
    ASSERT_TRUE(Action(KCommand::AutoKey).Execute());
    QApplication::processEvents();
    // No paint is forced here as in the loop above: the command itself has to bring the caption up
    // to date by the time the events are handled.
    EXPECT_EQ(view->GetCaption().find(note) != std::string::npos, !on) << view->GetCaption();
  }
}

// First checks that a navigation command reaches all the views, then that a view mode changes the
// active view and leaves the other three as they were.
TEST_F(ViewCommandsTest, NavigationGoesToEveryViewAndViewModesToTheActiveOne) {
  struct Navigation {
    KCommand action;
    const char* button;
    int mode;
  };
  const Navigation navigations[] = {
      {KCommand::MoveView, "btnMoveView", NavigationMove},
      {KCommand::ScaleView, "btnScaleView", NavigationScale},
      {KCommand::RotateView, "btnRotateView", NavigationRotate},
  };
  for (const Navigation& n : navigations) {
    SCOPED_TRACE(n.action);
    // Rotate, the mode pressed at the start, comes last in the table, so its row also has to
    // change something.
    ASSERT_TRUE(Action(n.action).Execute());
    for (const Navigation& other : navigations) {
      EXPECT_EQ(FindControl<KDownImageButton>(*window, other.button)->Down(), &other == &n)
          << other.action;
    }
    for (KGLWindow* view : window->ViewsPanel().Windows()) {
      EXPECT_EQ(view->GetNavigationMode(), n.mode);
    }
  }

  // Without a camera in the scene the camera view command is disabled, and its row in the table
  // below could not pass.
  Scene().CreateCamera(0, "Free camera");
  window->ViewsPanel().Windows()[3]->setFocus();
  QApplication::processEvents();
  // The shortcuts below act on the active view, so the test stops here if the focus has not made
  // the fourth view active.
  ASSERT_EQ(window->Host().ActiveView(), window->ViewsPanel().Windows()[3]);
  struct Mode {
    KCommand action;
    const char* button;
    int mode;
    Qt::Key key;  // with Alt
  };
  const Mode modes[] = {
      {KCommand::PerspectiveView, "btnPerspectiveView", ViewModePerspective, Qt::Key_P},
      {KCommand::CameraView, "btnCameraView", ViewModeCamera, Qt::Key_C},
      {KCommand::FrontView, "btnFrontView", ViewModeFront, Qt::Key_F},
      {KCommand::BackView, "btnBackView", ViewModeBack, Qt::Key_K},
      {KCommand::LeftView, "btnLeftView", ViewModeLeft, Qt::Key_L},
      {KCommand::RightView, "btnRightView", ViewModeRight, Qt::Key_R},
      {KCommand::TopView, "btnTopView", ViewModeTop, Qt::Key_T},
      {KCommand::BottomView, "btnBottomView", ViewModeBottom, Qt::Key_B},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.action);
    // Sent with Alt to the native window. The expected modes are then read from the fourth view,
    // which stays active through the whole loop.
    QTest::keyClick(window->windowHandle(), m.key, Qt::AltModifier);
    EXPECT_EQ(window->ViewsPanel().Windows()[3]->GetViewMode(), m.mode);
    for (const Mode& other : modes) {
      EXPECT_EQ(FindControl<KDownImageButton>(*window, other.button)->Down(), &other == &m)
          << other.action;
    }
    // Looking through the camera, the view is the camera's to move.
    const bool navigable = m.mode != ViewModeCamera;
    // The camera row comes second, so the front view's row after it also shows that navigation is
    // enabled again once the view leaves the camera.
    for (const Navigation& n : navigations) {
      EXPECT_EQ(Action(n.action).Enabled(), navigable) << n.action;
    }
  }
  // The other views kept theirs.
  EXPECT_EQ(window->ViewsPanel().Windows()[0]->GetViewMode(), ViewModePerspective);
  EXPECT_EQ(window->ViewsPanel().Windows()[1]->GetViewMode(), ViewModeFront);
  EXPECT_EQ(window->ViewsPanel().Windows()[2]->GetViewMode(), ViewModeLeft);
  // Another view's mode shows on the buttons when it becomes active.
  window->ViewsPanel().Windows()[1]->setFocus();
  QApplication::processEvents();
  // The buttons showed the fourth view's bottom mode until now. Making the second view active must
  // press Front and release Bottom without a mode command being run.
  EXPECT_TRUE(FindControl<KDownImageButton>(*window, "btnFrontView")->Down());
  EXPECT_FALSE(FindControl<KDownImageButton>(*window, "btnBottomView")->Down());
}

TEST_F(ViewCommandsTest, TheWheelZoomsAViewInTheSmallTurnsOfATouchpad) {
  // Wheel events of the window, each going to the view under the cursor.
  auto wheel = [&](KGLWindow* view, int delta) {
    // The view's centre in window coordinates. The event is sent to the native window, so the
    // window has to find the view from this point by itself, as it does for a real wheel.
    const QPointF at = view->mapTo(window.get(), QPointF(view->width() / 2, view->height() / 2));
    // Only the angle is filled in and the pixel distance is left empty. Qt counts the angle in
    // eighths of a degree, and 120 of them make a notch of a common mouse wheel.
    QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->windowHandle(), &event);
    // Tells whether the event was taken, which the caller checks for each small turn, not just for
    // the one that completes a notch.
    return event.isAccepted();
  };
  const auto& views = window->ViewsPanel().Windows();
  KGLWindow* perspective = views[0];
  KGLWindow* top = views[3];
  ASSERT_EQ(perspective->GetZoom(), 1.0f);
  // Turns of 30 zoom at every event, and four of them as far as a notch.
  float before = perspective->GetZoom();
  // Three turns of 30 make 90 of the 120 in a notch, so the zoom must grow each time and still
  // stay below the 1.1 of a whole notch.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(wheel(perspective, 30)) << i;
    EXPECT_GT(perspective->GetZoom(), before) << i;
    EXPECT_LT(perspective->GetZoom(), 1.1f) << i;
    before = perspective->GetZoom();
  }
  EXPECT_TRUE(wheel(perspective, 30));
  // The fourth turn completes 120, and the small steps together must give the same factor as one
  // whole notch.
  EXPECT_FLOAT_EQ(perspective->GetZoom(), 1.1f);
  // Back by four turns of 30, as by one notch toward the user.
  for (int i = 0; i < 4; ++i) wheel(perspective, -30);
  // A notch away from the user multiplies by 1.1 and one toward the user by 0.9, so going there
  // and back does not return to 1 but to 1.1 * 0.9 = 0.99.
  EXPECT_FLOAT_EQ(perspective->GetZoom(), 1.1f * 0.9f);
  // A view keeps its own count: the top view zooms from its own zoom, and
  // the perspective view's is left as it was.
  for (int i = 0; i < 8; ++i) wheel(top, -15);
  // Eight turns of -15 make -120, one notch toward the user, so the top view goes from 1 to 0.9.
  // Anything left over from the other view's turns would show here.
  EXPECT_FLOAT_EQ(top->GetZoom(), 0.9f);
  EXPECT_FLOAT_EQ(perspective->GetZoom(), 1.1f * 0.9f);
  EXPECT_FLOAT_EQ(views[1]->GetZoom(), 1.0f);
}

TEST_F(ViewCommandsTest, TheCamerasPopupChecksTheActiveCameraAndAPickIsOneUndoStep) {
  // No camera: nothing to look through and an empty menu.
  window->ViewsPanel().CamerasPopup();
  // The popup call is made directly, to fill the menu from the scene's cameras without opening it.
  EXPECT_TRUE(FindControl<QMenu>(*window, "pmCameras")->actions().isEmpty());
  EXPECT_FALSE(Action(KCommand::CameraView).Enabled());

  KCamera* first = Scene().CreateCamera(0, "Free camera");
  KCamera* second = Scene().CreateCamera(1, "Target camera");
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(Action(KCommand::CameraView).Enabled());
  EXPECT_TRUE(FindControl<KDownImageButton>(*window, "btnCameraView")->Enabled());
  // Empties the undo history, so that the pick of a camera below is the one step in it.
  window->Host().History()->Clear();
  // The history was cleared directly and not by a command, so the undo actions have to be
  // refreshed by hand. The enabled Undo checked later then comes from the pick.
  window->Host().UpdateUndoActions();
  const auto items = [&] {
    std::vector<std::pair<std::string, bool>> list;
    // Reads the menu as pairs of text and check mark, in menu order, so names, order and checks
    // are compared at once.
    for (QAction* item : FindControl<QMenu>(*window, "pmCameras")->actions()) {
      list.emplace_back(item->text().toStdString(), item->isChecked());
    }
    return list;
  };
  // The first camera made is the active one; opening twice lists once.
  emit FindControl<QMenu>(*window, "pmCameras")->aboutToShow();
  // The signal is sent by hand, which prepares the menu without putting it on the screen. The
  // second time must replace the items: two cameras give two items, not four.
  emit FindControl<QMenu>(*window, "pmCameras")->aboutToShow();
  using Items = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(items(), (Items{{first->Parameters.Name, true}, {second->Parameters.Name, false}}));

  // Triggering the second item does what a click on it would, and makes the target camera the
  // active one.
  FindControl<QMenu>(*window, "pmCameras")->actions()[1]->trigger();
  EXPECT_EQ(Scene().GetParameters().ActiveCameraId, second->Id);
  EXPECT_TRUE(Action(KCommand::Undo).Enabled());
  // The check marks are compared after the menu is prepared again, as happens when the user next
  // opens it.
  window->ViewsPanel().CamerasPopup();
  EXPECT_EQ(items(), (Items{{first->Parameters.Name, false}, {second->Parameters.Name, true}}));
  Action(KCommand::Undo).Execute();
  EXPECT_EQ(Scene().GetParameters().ActiveCameraId, first->Id);
  // One undo has brought back the first camera and nothing is left to undo, so the pick was
  // recorded as a single step.
  EXPECT_FALSE(window->Host().History()->CanUndo());

  // An active id that names no camera checks nothing.
  Scene().SetActiveCamera(0xFFFFF, nullptr);
  window->ViewsPanel().CamerasPopup();
  EXPECT_EQ(items(), (Items{{first->Parameters.Name, false}, {second->Parameters.Name, false}}));
}

// Puts two views on the scene's one camera, the second view being active, and deletes the camera.
// Both the active view and the one in the background have to let go of it.
TEST_F(ViewCommandsTest, DeletingTheLastCameraTurnsCameraViewsToPerspective) {
  KCamera* camera = Scene().CreateCamera(1, "Target camera");
  ASSERT_NE(camera, nullptr);
  window->ViewsPanel().Windows()[2]->setFocus();
  QApplication::processEvents();
  // The command works on the active view, so each view is focused before its turn.
  Action(KCommand::CameraView).Execute();
  window->ViewsPanel().Windows()[1]->setFocus();
  QApplication::processEvents();
  Action(KCommand::CameraView).Execute();
  ASSERT_EQ(window->ViewsPanel().Windows()[2]->GetViewMode(), ViewModeCamera);
  ASSERT_TRUE(FindControl<KDownImageButton>(*window, "btnCameraView")->Down());
  // Navigation has to be off at this point, or the check after the deletion that it is on again
  // would prove nothing.
  ASSERT_FALSE(Action(KCommand::RotateView).Enabled());

  // The delete command works on the selection, so the camera is selected first.
  Scene().SelectObject(camera->Id, nullptr);
  Action(KCommand::DeleteObject).Execute();
  ASSERT_TRUE(Scene().Objects().Cameras().empty());
  EXPECT_EQ(window->ViewsPanel().Windows()[1]->GetViewMode(), ViewModePerspective);
  EXPECT_EQ(window->ViewsPanel().Windows()[2]->GetViewMode(), ViewModePerspective);
  EXPECT_EQ(window->ViewsPanel().Windows()[0]->GetViewMode(), ViewModePerspective);
  // The top view did not look through the camera and has to keep its mode: losing the last camera
  // is no reason to reset all the views.
  EXPECT_EQ(window->ViewsPanel().Windows()[3]->GetViewMode(), ViewModeTop);
  // The active view's buttons and navigation follow.
  EXPECT_TRUE(FindControl<KDownImageButton>(*window, "btnPerspectiveView")->Down());
  EXPECT_FALSE(FindControl<KDownImageButton>(*window, "btnCameraView")->Down());
  EXPECT_FALSE(FindControl<KDownImageButton>(*window, "btnCameraView")->Enabled());
  EXPECT_FALSE(Action(KCommand::CameraView).Enabled());
  EXPECT_TRUE(Action(KCommand::RotateView).Enabled());
  // Undo brings the camera back, and with it the command.
  Action(KCommand::Undo).Execute();
  EXPECT_EQ(Scene().Objects().Cameras().size(), 1u);
  EXPECT_TRUE(Action(KCommand::CameraView).Enabled());
}

// Walks through the layouts by key and checks panels, splitters and sizes after each step, then
// the object list command and what New does to the layout.
TEST_F(ViewCommandsTest, TheLayoutsGoRoundAndNewRestoresTheNormalOne) {
  const QString folder = ArtifactFolder();
  using Panels = std::array<bool, 4>;
  // In the order Shown gives them: views, object list, page panel, tool bar.
  const Panels normal{true, true, true, true};
  const Panels expert{true, false, false, false};
  const Panels timeline{false, false, true, false};
  struct Step {
    Qt::Key key;
    Panels after;
    const char* shot;  // the screenshot of the layout, or null
  };
  // The layouts replace each other instead of stacking. From the timeline, E goes straight to the
  // expert layout, and a second E then goes to the normal one, not back to the timeline.
  const Step steps[] = {
      {Qt::Key_E, expert, "ombrisk3d_layout_expert.png"},
      {Qt::Key_T, timeline, "ombrisk3d_layout_timeline.png"},
      {Qt::Key_T, normal, "ombrisk3d_layout_normal.png"},
      {Qt::Key_T, timeline, nullptr},
      {Qt::Key_E, expert, nullptr},
      {Qt::Key_E, normal, nullptr},
  };
  window->Host().ActiveView()->setFocus();
  QApplication::processEvents();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.shot != nullptr ? step.shot : "again");
    QTest::keyClick(window->windowHandle(), step.key);
    QApplication::processEvents();
    EXPECT_EQ(Shown(), step.after);
    // The splitter beside the object list may follow the panel a little later, so it is waited for
    // instead of being read at once. Entry 1 of the expected panels is the object list.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return (!FindControl<KSplitter>(*window, "splObjectList")->isHidden()) == step.after[1];
        },
        kEventMs));
    // The timeline layout shows the bottom panel without its splitter, since there is nothing
    // above it to share the height with.
    EXPECT_EQ(!FindControl<KSplitter>(*window, "splBottom")->isHidden(), step.after == normal);
    if (step.after == expert) {
      EXPECT_EQ(FindControl<KPanel>(*window, "pnlViews")->geometry(), Client());
    } else if (step.after == timeline) {
      EXPECT_EQ(FindControl<KPanel>(*window, "pnlBottom")->geometry(), Client());
      EXPECT_EQ(FindControl<KRoundPageContainer>(*window, "roundPages")->y(), 2);
      // Two pixels stay free above and below: in a panel 600 high the pages start at 2, are 596
      // high and end at 598.
      EXPECT_EQ(FindControl<KRoundPageContainer>(*window, "roundPages")->height(),
                FindControl<KPanel>(*window, "pnlBottom")->height() - 4);
    } else {
      EXPECT_EQ(FindControl<KPanel>(*window, "pnlBottom")->height(), 320);
      // The panel's top plus its height of 320 meets the lower edge of the area, so it sits at the
      // very bottom.
      EXPECT_EQ(FindControl<KPanel>(*window, "pnlBottom")->y() + 320, Client().height());
      EXPECT_EQ(FindControl<KRoundPageContainer>(*window, "roundPages")->y(), 34);
      // The pages start at 34 and are 284 high, so they end at 318 and leave the same two pixels
      // below as in the timeline layout. The larger space above is the difference between the two.
      EXPECT_EQ(FindControl<KRoundPageContainer>(*window, "roundPages")->height(), 320 - 36);
      EXPECT_EQ(FindControl<KControlsContainer>(*window, "toolStrip")->x() +
                    FindControl<KControlsContainer>(*window, "toolStrip")->width(),
                FindControl<KPanel>(*window, "pnlBottom")->width());
    }
    if (step.shot != nullptr) {
      EXPECT_TRUE(window->grab().toImage().save(folder + "/" + step.shot, "PNG"));
    }
  }

  // The object list toggles in the normal layout only.
  Action(KCommand::ShowObjectList).Execute();
  EXPECT_TRUE(FindControl<KPanel>(*window, "pnlObjectList")->isHidden());
  EXPECT_TRUE(FindControl<KSplitter>(*window, "splObjectList")->isHidden());
  // With the list and its splitter gone, the views take over the space from the left edge on.
  EXPECT_EQ(FindControl<KPanel>(*window, "pnlViews")->x(), 0);
  Action(KCommand::ShowObjectList).Execute();
  EXPECT_FALSE(FindControl<KPanel>(*window, "pnlObjectList")->isHidden());
  // Strictly greater than the panel's width, which leaves room for the splitter between the list
  // and the views.
  EXPECT_GT(FindControl<KPanel>(*window, "pnlViews")->x(),
            FindControl<KPanel>(*window, "pnlObjectList")->width());
  Action(KCommand::TimelineMode).Execute();
  Action(KCommand::ShowObjectList).Execute();
  // The object list command must not bring up its panel in the timeline layout; the set of shown
  // parts stays as it was.
  EXPECT_EQ(Shown(), timeline);

  // New from the pages alone: the normal layout again.
  Action(KCommand::New).Execute();
  // Changing the layout is no change to the scene, so New has no reason to ask a question.
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(Shown(), normal);
  EXPECT_EQ(FindControl<KRoundPageContainer>(*window, "roundPages")->y(), 34);
}

// Toggles between one and four views by button and by command, and checks that the toggle does
// nothing in the timeline layout, where a change could not be seen.
TEST_F(ViewCommandsTest, FourViewsIsIgnoredWhileTheViewsAreHidden) {
  window->ViewsPanel().Windows()[1]->setFocus();
  QApplication::processEvents();
  // The tool bar's button, as the user clicks it.
  QTest::mouseClick(FindControl<KDownImageButton>(*window, "btnFourViews"), Qt::LeftButton,
                    Qt::NoModifier, QPoint(10, 10));
  // The click leaves four views for one. The view kept is the active one, the second, and not
  // simply the first.
  EXPECT_FALSE(window->ViewsPanel().FourViews());
  EXPECT_FALSE(FindControl<KDownImageButton>(*window, "btnFourViews")->Down());
  EXPECT_TRUE(window->ViewsPanel().Windows()[1]->hasFocus());
  EXPECT_FALSE(window->ViewsPanel().Windows()[0]->isVisible());
  Action(KCommand::FourViews).Execute();
  EXPECT_TRUE(window->ViewsPanel().FourViews());
  EXPECT_TRUE(FindControl<KDownImageButton>(*window, "btnFourViews")->Down());

  Action(KCommand::TimelineMode).Execute();
  Action(KCommand::FourViews).Execute();
  // The state and the button must both be unchanged; a button that popped up on its own would no
  // longer match the views.
  EXPECT_TRUE(window->ViewsPanel().FourViews());
  EXPECT_TRUE(FindControl<KDownImageButton>(*window, "btnFourViews")->Down());
  Action(KCommand::TimelineMode).Execute();
  // Back to one view from the page panel's focus: the active view has it.
  FindControl<KRoundPageContainer>(*window, "roundPages")->setFocus();
  // The focus is now in the pages, but the second view is still the active one and has to receive
  // the focus when it is left alone on the screen.
  QApplication::processEvents();
  Action(KCommand::FourViews).Execute();
  EXPECT_FALSE(window->ViewsPanel().FourViews());
  EXPECT_TRUE(window->ViewsPanel().Windows()[1]->hasFocus());
}

TEST_F(ViewCommandsTest, SnapStaysOneStateFromTheActionTheKeyAndTheButton) {
  // Snap goes with a manipulating tool, and the box gives the tool something to work on.
  Box();
  ASSERT_TRUE(Action(KCommand::Snap).Enabled());
  // Compares the three places that hold the state: the action, the button and the options the
  // program reads.
  const auto same = [&](bool on) {
    EXPECT_EQ(Action(KCommand::Snap).Checked(), on);
    EXPECT_EQ(FindControl<KDownImageButton>(*window, "btnSnap")->Down(), on);
    EXPECT_EQ(GetOptions().snap, on);
  };
  // Snap starts off. The action turns it on, the key off, the first click on and the second off,
  // so each way has to start from the state another way left behind.
  Action(KCommand::Snap).Execute();
  same(true);
  window->Host().ActiveView()->setFocus();
  QApplication::processEvents();
  QTest::keyClick(window->windowHandle(), Qt::Key_S);
  same(false);
  QTest::mouseClick(FindControl<KDownImageButton>(*window, "btnSnap"), Qt::LeftButton,
                    Qt::NoModifier, QPoint(10, 10));
  same(true);
  QTest::mouseClick(FindControl<KDownImageButton>(*window, "btnSnap"), Qt::LeftButton,
                    Qt::NoModifier, QPoint(10, 10));
  same(false);
}

// A redraw of the views puts the view the user works in on the screen
// before the other three views draw; they follow on the next turn of the
// event loop, unasked, each once.
TEST_F(ViewCommandsTest, ARedrawReachesTheScreenInTheActiveViewFirst) {
  const std::array<KGLWindow*, 4>& views = window->ViewsPanel().Windows();
  // In the one view layout the other three would not draw, and the wait for all four below would
  // run out.
  ASSERT_TRUE(window->ViewsPanel().FourViews());
  views[2]->setFocus();
  // The third view must be the active one before anything is recorded, since index 2 stands for it
  // in the rest of the test.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Host().ActiveView() == views[2]; }, kEventMs));
  // The active view as the screen shows it.
  const auto onScreen = [view = views[2]] {
    // Reads the pixels from the screen at the view's place instead of from its framebuffer, which
    // could already hold a picture that has not been shown yet.
    const QPoint at = view->mapToGlobal(QPoint(0, 0));
    return view->screen()->grabWindow(0, at.x(), at.y(), view->width(), view->height()).toImage();
  };
  const QImage before = onScreen();
  std::array<int, 4> renders{};
  std::array<std::function<void(KGLViewport*)>, 4> draws;
  QImage shownWhenOthersDraw;
  for (std::size_t i = 0; i < views.size(); ++i) {
    // The view's own callback is kept, so the replacement can still call it and it can be put back
    // later.
    draws[i] = views[i]->OnRender;
    // The index is captured by value: the callback runs after the loop, when the loop variable is
    // gone, and each view needs its own number.
    views[i]->OnRender = [&, i](KGLViewport* v) {
      // Taken before this view draws, and for the first of the other three alone, since the image
      // is no longer null after that. It is the screen as it stands when the first of the others
      // begins.
      if (i != 2 && shownWhenOthersDraw.isNull()) shownWhenOthersDraw = onScreen();
      ++renders[i];
      draws[i](v);
    };
  }
  // The grid goes: every view's picture changes.
  Action(KCommand::ShowGrid).Execute();
  // Waits until each view has drawn at least once, with nothing else asking the views to draw in
  // the meantime.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return std::all_of(renders.begin(), renders.end(), [](int n) { return n > 0; }); },
      kEventMs));
  // Gives a surplus redraw the time to arrive; without this wait a second draw of some view could
  // come after the count was read.
  QTest::qWait(50);
  for (std::size_t i = 0; i < views.size(); ++i) views[i]->OnRender = draws[i];
  EXPECT_EQ(renders, (std::array<int, 4>{1, 1, 1, 1}));
  ASSERT_FALSE(shownWhenOthersDraw.isNull());
  // The active view's new picture was already on the screen when the first of the others began to
  // draw.
  EXPECT_NE(shownWhenOthersDraw, before);
  // It also equals the picture shown at the end, so it was the finished picture and not a stage on
  // the way to it.
  EXPECT_EQ(shownWhenOthersDraw, onScreen());
  Action(KCommand::ShowGrid).Execute();
}

TEST_F(ViewCommandsTest, GridAndWireframeReachTheViewsDrawing) {
  const unsigned box = Box();
  // Takes the box out of the selection, so the frames compared below show the plain scene without
  // anything drawn for a selected object.
  Scene().SelectObject(0, nullptr);
  ASSERT_NE(Scene().GetGeometryInstance(box), nullptr);
  KGLWindow* view = window->ViewsPanel().Windows()[0];
  const QImage plain = Frame(view);
  Action(KCommand::ShowGrid).Execute();
  EXPECT_FALSE(window->ViewsPanel().ShowGrid());
  const QImage noGrid = Frame(view);
  EXPECT_NE(noGrid, plain);
  Action(KCommand::ShowGrid).Execute();
  // Toggling back must give the same picture pixel for pixel, so the command leaves nothing behind
  // in the drawing.
  EXPECT_EQ(Frame(view), plain);

  Action(KCommand::WireframeRenderMode).Execute();
  EXPECT_TRUE(Action(KCommand::WireframeRenderMode).Checked());
  const QImage wire = Frame(view);
  EXPECT_NE(wire, plain);
  Action(KCommand::WireframeRenderMode).Execute();
  EXPECT_FALSE(Action(KCommand::WireframeRenderMode).Checked());
  EXPECT_EQ(Frame(view), plain);
}

TEST_F(ViewCommandsTest, EscFocusesTheActiveViewOrElseThePages) {
  window->ViewsPanel().Windows()[2]->setFocus();
  QApplication::processEvents();
  // The focus goes to the pages while the third view stays the active one, so Esc has to remember
  // which view to return to.
  FindControl<KRoundPageContainer>(*window, "roundPages")->setFocus();
  QApplication::processEvents();
  QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return window->ViewsPanel().Windows()[2]->hasFocus(); }, kEventMs));
  Action(KCommand::TimelineMode).Execute();
  window->Host().ActiveView()->clearFocus();
  QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
  // In the timeline layout the views are hidden, so the same key has to choose the page container.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return FindControl<KRoundPageContainer>(*window, "roundPages")->hasFocus(); },
      kEventMs));
}

// A layout's key pressed twice enters the layout and leaves it, and the
// keyboard never lands in a field on the way: T from the views gives the
// page container the focus, T again the active view, and the box keeps its
// name; E the same the other way round; hiding the object list with the
// focus in it gives the view the focus. A field the user is in and that
// still shows keeps it.
TEST_F(ViewCommandsTest, ALayoutChangeNeverPutsTheKeyboardIntoAField) {
  const unsigned box = Box();
  // The name shows whether a letter went astray: a T or an E typed into the box's name field would
  // change it.
  const std::string name = Scene().GetGeometryInstance(box)->Parameters.Name;
  const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->windowHandle(), k, modifiers);
    QApplication::processEvents();
  };
  // Gives the input field that has the focus, or null when another widget or none has it.
  const auto inField = [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); };
  auto* pages = FindControl<KRoundPageContainer>(*window, "roundPages");
  const std::array<bool, 4> normal = Shown();
  window->Host().ActiveView()->setFocus();
  QApplication::processEvents();
  for (const Qt::Key layout : {Qt::Key_T, Qt::Key_E}) {
    SCOPED_TRACE(layout == Qt::Key_T ? "T" : "E");
    key(layout);
    EXPECT_NE(Shown(), normal);
    EXPECT_EQ(inField(), nullptr) << "the keyboard is in a field";
    // The timeline layout hides the views, so the pages take the focus; the expert layout hides
    // the pages, so the active view takes it.
    EXPECT_TRUE(layout == Qt::Key_T ? pages->hasFocus() : window->Host().ActiveView()->hasFocus());
    key(layout);
    EXPECT_EQ(Shown(), normal) << "the second key does not leave the layout";
    EXPECT_TRUE(window->Host().ActiveView()->hasFocus());
    EXPECT_EQ(Scene().GetGeometryInstance(box)->Parameters.Name, name);
  }
  // The object list hidden with the focus in its tree: the view has it.
  FindControl<KObjectList>(*window, "objectList")->Tree()->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  ASSERT_TRUE(FindControl<KObjectList>(*window, "objectList")->Tree()->hasFocus());
  // The object list's own shortcut, used while the focus is in the list that is about to vanish.
  key(Qt::Key_L, Qt::ControlModifier);
  EXPECT_TRUE(FindControl<KPanel>(*window, "pnlObjectList")->isHidden());
  EXPECT_TRUE(window->Host().ActiveView()->hasFocus());
  // Shows the list again, so that the layout can be compared with the normal one at the end of the
  // test.
  key(Qt::Key_L, Qt::ControlModifier);

  // In a page's field that stays shown, the timeline layout (from the
  // menu: T there types) leaves the keyboard in the field.
  KPage* page = window->Host().SelectedObjectPage();
  ASSERT_NE(page, nullptr);
  QLineEdit* field = nullptr;
  for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
    // A hidden, disabled or read-only field would not do as the place where the user is typing, so
    // the first field free of all three is taken.
    if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly()) {
      field = edit;
      break;
    }
  }
  ASSERT_NE(field, nullptr);
  field->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  Action(KCommand::TimelineMode).Execute();
  QApplication::processEvents();
  // The field's page stays on the screen in the timeline layout, so there is no reason to move the
  // focus, neither on entering nor on leaving.
  EXPECT_TRUE(field->hasFocus());
  Action(KCommand::TimelineMode).Execute();
  QApplication::processEvents();
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(Shown(), normal);
}

TEST_F(ViewCommandsTest, ExpandCloseAllTabsFollowsTheFirstGroupOfTheActivePage) {
  // A page with two rows of groups and something else in between.
  auto* first = new KGroupBoxContainer(window->Host().PageAt(KPageSet::Torus));
  // Sits between the two rows of groups, so the command has to get past a child that is no row to
  // reach the third group.
  new KPanel(window->Host().PageAt(KPageSet::Torus));
  auto* second = new KGroupBoxContainer(window->Host().PageAt(KPageSet::Torus));
  std::vector<KGroupBox*> groups;
  // Groups 0 and 1 go into the first row and group 2 into the second.
  for (KGroupBoxContainer* row : {first, first, second}) {
    groups.push_back(new KGroupBox(row));
  }
  // The command works on the active page, so the page holding the groups is made active first.
  window->Host().PageAt(KPageSet::Torus)->Activate(nullptr);
  const auto expanded = [&] {
    std::vector<bool> states;
    for (KGroupBox* group : groups) {
      states.push_back(group->Expanded());
    }
    return states;
  };
  Action(KCommand::ExpandAllTabs).Execute();
  // New groups are open. The first one is, so the command closes all three, across both rows.
  EXPECT_EQ(expanded(), (std::vector<bool>{false, false, false}));
  // The first one closed: all open, also one that was open already.
  groups[1]->SetExpanded(true);
  Action(KCommand::ExpandAllTabs).Execute();
  // Before the command the states were closed, open, closed. The first is closed, so all are
  // opened; turning each one over would have given open, closed, open.
  EXPECT_EQ(expanded(), (std::vector<bool>{true, true, true}));
  // Another page's groups are not touched.
  window->Host().PageAt(KPageSet::GeometryButtons)->Activate(nullptr);
  Action(KCommand::ExpandAllTabs).Execute();
  EXPECT_EQ(expanded(), (std::vector<bool>{true, true, true}));
}

TEST_F(ViewCommandsTest, ThePageShowsActivateTheirPageAndTheSelectedObjectsPage) {
  struct Show {
    Qt::Key key;  // with Alt
    int page;
  };
  const Show shows[] = {
      {Qt::Key_4, KPageSet::Timeline},     {Qt::Key_2, KPageSet::CameraButtons},
      {Qt::Key_3, KPageSet::LightButtons}, {Qt::Key_5, KPageSet::ScenePage},
      {Qt::Key_7, KPageSet::Surface},      {Qt::Key_1, KPageSet::GeometryButtons},
  };
  window->Host().ActiveView()->setFocus();
  QApplication::processEvents();
  for (const Show& show : shows) {
    QTest::keyClick(window->windowHandle(), show.key, Qt::AltModifier);
    // Compares the page objects themselves, so the shortcut has to bring up the host's own page of
    // that number.
    EXPECT_EQ(FindControl<KPageContainer>(*window, "pageContainer")->GetActivePage(),
              window->Host().PageAt(show.page))
        << show.key;
  }

  // Two boxes are made: one is selected alone, and both are needed for the group.
  const unsigned other = Box();
  const unsigned box = Box();
  KLight* light = Scene().CreateLight(KLight::TypeDirectional, "Directional light");
  KCamera* target = Scene().CreateCamera(1, "Target camera");
  KCamera* presentation = Scene().CreateCamera(3, "Presentation");
  struct Case {
    const char* what;
    std::function<void()> select;
    int page;  // -1: the page shown stays
  };
  // The group comes last, since it joins both boxes and the first row wants its box on its own.
  const Case cases[] = {
      {"a box", [&] { Scene().SelectObject(box, nullptr); }, KPageSet::Box},
      {"a light", [&] { Scene().SelectObject(light->Id, nullptr); }, KPageSet::Light},
      {"a target camera", [&] { Scene().SelectObject(target->Id, nullptr); }, KPageSet::Camera},
      {"a presentation camera", [&] { Scene().SelectObject(presentation->Id, nullptr); },
       KPageSet::PresentationCamera},
      {"nothing", [&] { Scene().SelectObject(0, nullptr); }, -1},
      {"a group",
       [&] {
         Scene().SelectObject(box, nullptr);
         Scene().CreateGeometry("Group", {box, other}, KMatrix(), nullptr);
       },
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.select();
    // Starts each case from the timeline page, which is none of the objects' pages. A shortcut
    // that does nothing leaves that page, as the rows with -1 expect, and a switch cannot be
    // missed.
    window->Host().PageAt(KPageSet::Timeline)->Activate(nullptr);
    QTest::keyClick(window->windowHandle(), Qt::Key_6, Qt::AltModifier);
    EXPECT_EQ(
        FindControl<KPageContainer>(*window, "pageContainer")->GetActivePage(),
        c.page >= 0 ? window->Host().PageAt(c.page) : window->Host().PageAt(KPageSet::Timeline));
  }
}

// Checks the footer buttons against their actions and the list's edges, again after a resize and
// after each change of the selection, and then groups and deletes by clicking them.
TEST_F(ViewCommandsTest, TheObjectListsButtonsSitAlongItsFooterAndRunTheirActions) {
  KObjectList* list = window->ObjectList().List();
  std::vector<KImageButton*> buttons;
  for (KControl* control : KControl::Components(list)) {
    if (auto* button = dynamic_cast<KImageButton*>(control)) {
      buttons.push_back(button);
    }
  }
  // In component order, which runs from right to left on the screen: Delete stands nearest the
  // right edge and Group furthest from it.
  const KCommand actions[] = {KCommand::DeleteObject, KCommand::CloneObject,
                              KCommand::ModifyGeometryGroup, KCommand::UngroupGeometry,
                              KCommand::GroupGeometry};
  // Stops on a mismatch, because the indexes below are shared by the buttons and the actions.
  ASSERT_EQ(buttons.size(), std::size(actions));
  const auto check = [&] {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      SCOPED_TRACE(actions[i]);
      KImageButton* b = buttons[i];
      EXPECT_EQ(b->Action(), window->Host().Action(actions[i]));
      // The button has to follow its action in whatever state the selection puts it, so the
      // expected value is read anew at each check.
      EXPECT_EQ(b->Enabled(), window->Host().Action(actions[i])->Enabled());
      if (i == 0) {
        // Delete keeps 17 pixels free on its right. In a list 300 wide with buttons 20 wide it
        // stands at 300 - 20 - 17 = 263.
        EXPECT_EQ(b->x(), list->width() - b->width() - 17);
        EXPECT_EQ(b->y(), list->height() - b->height() - 1);
      } else {
        EXPECT_EQ(b->y(), list->height() - b->height());
        // The second button touches Delete and the others leave a gap of 2. Continuing with
        // buttons 20 wide, Clone stands at 263 - 20 = 243 and the next one at 243 - 20 - 2 = 221.
        EXPECT_EQ(b->x() + b->width() + (i == 1 ? 0 : 2), buttons[i - 1]->x());
      }
    }
  };
  check();
  for (KImageButton* b : buttons) {
    // Nothing is selected in a fresh window, so there is nothing for these commands to work on.
    EXPECT_FALSE(b->Enabled());
  }
  // The buttons follow the list's corner as the window grows.
  window->resize(1280, 1000);
  QApplication::processEvents();
  check();
  // The list keeps its smallest width in a narrow panel.
  EXPECT_GE(list->minimumWidth(), 170);

  const unsigned first = Box();
  const unsigned second = Box();
  Scene().SelectObject(first, nullptr);
  Scene().AddToSelection(second, nullptr);
  check();
  // With two boxes selected grouping is possible, and index 4 is the group button.
  EXPECT_TRUE(buttons[4]->Enabled());
  QTest::mouseClick(buttons[4], Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  // The click has made the group and left it selected, which the delete click below relies on.
  ASSERT_NE(Scene().GetSelected<KGeometryGroup>(), nullptr);
  check();
  QTest::mouseClick(buttons[0], Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_TRUE(Scene().Objects().Groups().empty());
  // Deleting the group takes the boxes in it along, so no instance is left in the scene.
  EXPECT_TRUE(Scene().Objects().Instances().empty());
  check();
}

}  // namespace
