/*
 * Runs the main window's four 3D views: builds them with their tool buttons, arranges them two by
 * two or one at a time, and passes their paint, mouse and key events to the host's current scene.
 * AddToolButtons has to run before Bind, which connects the camera menu made there, and before a
 * view can be entered, since UpdateComponents presses the mode buttons. Create must come before
 * the methods that walk the views. Most of the state turns on activeView_, the view that mode
 * commands act on and that carries the status line, and on fourViews_, which LayoutViews and
 * RedrawViews read. The scene is asked of the host anew for each event and may be null, in which
 * case the event does nothing to it.
 */
#include "ui/mainwindow/kviewspanel.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <cstdio>
#include <functional>

#include "core/kcolor.h"
#include "core/klog.h"
#include "core/kmouseinfo.h"
#include "core/kprojectioninfo.h"
#include "core/krotate.h"
#include "objects/kcamera.h"
#include "platform/kaction.h"
#include "platform/kglwindow.h"
#include "platform/kunicodetext.h"
#include "scene/kscene.h"
#include "ui/controls/kcontrolscontainer.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kframecontrolbar.h"
#include "ui/controls/kpanel.h"
#include "ui/controls/kpictures.h"
#include "ui/mainwindow/kmainwindowhost.h"
#include "ui/mainwindow/ktoolstrip.h"
#include "ui/pages/kcommand.h"
#include "ui/pages/kcommandstate.h"

namespace {

// Wraps a handler that has no use for the action it is called with. Inside the class the member
// Bind hides this function, which is why the calls there are written ::Bind.
void Bind(KAction* action, std::function<void()> handler) {
  action->OnExecute = [handler = std::move(handler)](KAction&) { handler(); };
}

}  // namespace

KViewsPanel::KViewsPanel(KMainWindowHost& host) : host_(host) {}

// Makes a button for each command of the Views bar and remembers those needed later. A mode button
// is stored under its view mode's number, so UpdateComponents can find the button to press by
// comparing an index with the active view's mode.
void KViewsPanel::AddToolButtons(KControlsContainer* strip) {
  for (const KCommandEntry* entry : CommandsOnBar(KToolBarId::Views)) {
    KDownImageButton* button = KToolStrip::AddCommandButton(strip, *entry, host_.Action(entry->id));
    // The buttons the panel presses, and those that show a view mode.
    int mode = -1;
    switch (entry->id) {
      case KCommand::MoveView:
        btnMoveView_ = button;
        break;
      case KCommand::RotateView:
        btnRotateView_ = button;
        break;
      case KCommand::ScaleView:
        btnScaleView_ = button;
        break;
      case KCommand::FourViews:
        btnFourViews_ = button;
        break;
      case KCommand::PerspectiveView:
        mode = ViewModePerspective;
        break;
      case KCommand::CameraView:
        btnCameraView_ = button;
        mode = ViewModeCamera;
        break;
      case KCommand::FrontView:
        mode = ViewModeFront;
        break;
      case KCommand::BackView:
        mode = ViewModeBack;
        break;
      case KCommand::RightView:
        mode = ViewModeRight;
        break;
      case KCommand::LeftView:
        mode = ViewModeLeft;
        break;
      case KCommand::TopView:
        mode = ViewModeTop;
        break;
      case KCommand::BottomView:
        mode = ViewModeBottom;
        break;
      default:
        break;
    }
    // The mode is still -1 for the navigation and four-view buttons, which therefore get no slot.
    // The camera button is kept twice: here for its pressed state, and in btnCameraView_ for its
    // menu and enabling.
    if (mode >= 0) modeButtons_[static_cast<std::size_t>(mode)] = button;
  }
  // The menu starts empty and is filled by CamerasPopup when it opens. The loop above must have
  // met the CameraView entry by now, as its button is used without a check.
  pmCameras_ = new QMenu(host_.Window());
  pmCameras_->setObjectName("pmCameras");
  host_.StyleMenu(pmCameras_);
  btnCameraView_->SetPopupMenu(pmCameras_);
  fourViews_ = true;
}

// The views are children of the same panel as pnlViewArea_, not of the area itself. The area only
// marks out the rectangle that LayoutViews places them in.
void KViewsPanel::Create(KPanel* panel) {
  panel_ = panel;
  pnlViewArea_ = new KPanel(panel);
  pnlViewArea_->setObjectName("pnlViewArea");
  pnlViewArea_->SetColor(KMainWindowHost::FormColor);
  pnlViewArea_->SetAlign(KAlign::Client);
  // A resize may arrive before the views exist. LayoutViews then returns at once, because
  // activeView_ is set only after the loop below has filled all the slots.
  pnlViewArea_->OnResize = [this](KPanel*) { LayoutViews(); };

  for (std::size_t i = 0; i < views_.size(); ++i) {
    auto* view = new KGLWindow(panel);
    view->OnRender = [this](KGLViewport* v) { Render(v); };
    view->OnBeforeRender = [this](KGLViewport* v) { BeforeRender(v); };
    view->OnHandledMouseDown = [this](KGLViewport* v, KMouseButton b, unsigned s, int x, int y,
                                      bool& handled) { MouseAction(v, b, s, x, y, handled); };
    view->OnMouseMove = [this](KGLViewport* v, unsigned s, int x, int y) { MouseMove(v, s, x, y); };
    view->OnMouseUp = [this](KGLViewport* v, KMouseButton b, unsigned s, int x, int y) {
      MouseUp(v, b, s, x, y);
    };
    view->OnEnter = [this](KGLViewport* v) { Enter(v); };
    view->OnDblClick = [this](KGLViewport* v) { DblClick(v); };
    view->OnUpdateComponents = [this](KGLViewport*) { UpdateComponents(); };
    view->OnKeyDown = [this](KGLViewport* v, int& key, unsigned s) { KeyDown(v, key, s); };
    views_[i] = view;
  }
  // The first view is made active by hand rather than through Enter, which would also update the
  // mode buttons and the host's command states while the window is still being built.
  activeView_ = views_[0];
  views_[0]->SetActive(true);
  ShowSideViews();
}

// Connects the actions to their handlers. The button members are read when an action runs, but
// pmCameras_ is used right here, so AddToolButtons must have been called.
void KViewsPanel::Bind() {
  ::Bind(host_.Action(KCommand::MoveView),
         [this] { NavigationExecute(btnMoveView_, NavigationMove); });
  ::Bind(host_.Action(KCommand::RotateView),
         [this] { NavigationExecute(btnRotateView_, NavigationRotate); });
  ::Bind(host_.Action(KCommand::ScaleView),
         [this] { NavigationExecute(btnScaleView_, NavigationScale); });
  const std::pair<KCommand, int> modes[] = {{KCommand::PerspectiveView, ViewModePerspective},
                                            {KCommand::CameraView, ViewModeCamera},
                                            {KCommand::FrontView, ViewModeFront},
                                            {KCommand::BackView, ViewModeBack},
                                            {KCommand::LeftView, ViewModeLeft},
                                            {KCommand::RightView, ViewModeRight},
                                            {KCommand::TopView, ViewModeTop},
                                            {KCommand::BottomView, ViewModeBottom}};
  for (const auto& [id, mode] : modes) {
    // A lambda cannot capture a structured binding before C++20, hence the plain copy.
    const int m = mode;
    ::Bind(host_.Action(id), [this, m] { ViewModeExecute(m); });
  }
  ::Bind(host_.Action(KCommand::FourViews), [this] { FourViewsExecute(); });
  ::Bind(host_.Action(KCommand::ShowGrid), [this] {
    host_.BounceFocus();
    // Render passes this flag to the scene's Draw, so the change shows with the redraw that
    // follows.
    showGrid_ = !showGrid_;
    RedrawViews();
  });
  // The action checks and unchecks itself; the views read its state.
  ::Bind(host_.Action(KCommand::WireframeRenderMode), [this] {
    host_.BounceFocus();
    RedrawViews();
  });
  // The menu is made anew each time it opens, from the scene's cameras.
  QObject::connect(pmCameras_, &QMenu::aboutToShow, host_.Window(), [this] { CamerasPopup(); });
}

// Changes the layout only: the four-view button is not pressed or released and no redraw is asked
// for, unlike in FourViewsExecute.
void KViewsPanel::SetFourViews(bool on) {
  fourViews_ = on;
  LayoutViews();
}

// Copies the scene's frame size and near and far planes into the views. They keep copies, so this
// has to be called again when those parameters change.
void KViewsPanel::FollowSceneFrame() {
  const KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  for (KGLWindow* view : views_) {
    view->SetFrameSize(scene->GetParameters().Width, scene->GetParameters().Height);
    view->SetClipPlanes(scene->GetParameters().NearZ, scene->GetParameters().FarZ);
  }
}

// Takes back the callbacks that Create set on the views. They hold a pointer to this panel, so a
// view that outlives it would otherwise call into a destroyed object. Empty slots are skipped,
// which allows a call before Create.
void KViewsPanel::Detach() {
  for (KGLWindow* view : views_) {
    if (view == nullptr) {
      continue;
    }
    view->OnRender = nullptr;
    view->OnBeforeRender = nullptr;
    view->OnHandledMouseDown = nullptr;
    view->OnMouseMove = nullptr;
    view->OnMouseUp = nullptr;
    view->OnEnter = nullptr;
    view->OnDblClick = nullptr;
    view->OnUpdateComponents = nullptr;
    view->OnKeyDown = nullptr;
  }
}

// Goes on after a failure, so that each view without a context gets its own log line; one failure
// is enough to return false.
bool KViewsPanel::CheckViews() {
  bool ready = true;
  for (std::size_t i = 0; i < views_.size(); ++i) {
    // A view not painted yet has its state set up here.
    if (!views_[i]->InitializeContext()) {
      WriteErrorLog("KViewsPanel::CheckViews The OpenGL context of view %d cannot be made",
                    static_cast<int>(i));
      ready = false;
    }
  }
  return ready;
}

// Places view i in column i % 2 and row i / 2, or gives the whole area to the active view. With an
// area of 800 by 600 at (0, 0), each view gets 400 by 300 and view 2 lands at (0, 300), bottom
// left. An odd width or height leaves one pixel uncovered at the right or bottom edge.
void KViewsPanel::LayoutViews() {
  if (pnlViewArea_ == nullptr || activeView_ == nullptr) {
    return;
  }
  const int left = pnlViewArea_->x();
  const int top = pnlViewArea_->y();
  const int w = pnlViewArea_->width() / 2;
  const int h = pnlViewArea_->height() / 2;
  for (std::size_t i = 0; i < views_.size(); ++i) {
    KGLWindow* view = views_[i];
    if (fourViews_) {
      view->setGeometry(left + static_cast<int>(i % 2) * w, top + static_cast<int>(i / 2) * h, w,
                        h);
      view->setVisible(true);
      view->setFocusPolicy(Qt::StrongFocus);
    } else if (view == activeView_) {
      view->setGeometry(left, top, pnlViewArea_->width(), pnlViewArea_->height());
      view->setVisible(true);
      view->setFocusPolicy(Qt::StrongFocus);
    } else {
      // A view out of use is hidden, parked outside the panel and barred from the focus, so the
      // keyboard cannot reach it.
      view->setGeometry(-50, -50, 10, 10);
      view->setVisible(false);
      view->setFocusPolicy(Qt::NoFocus);
    }
    // The views share their parent with pnlViewArea_, and raising them keeps them above it.
    view->raise();
  }
}

// With a single view shown, the hidden ones are not redrawn. Before Create there is no active view
// and nothing happens.
void KViewsPanel::RedrawViews() {
  if (activeView_ == nullptr) {
    return;
  }
  activeView_->Redraw();
  if (!fourViews_) {
    return;
  }
  // The view the user works in goes to the screen first, the others right
  // after it: a large scene's first picture waits for one view's frame,
  // not for four.
  for (KGLWindow* view : views_) {
    if (view != nullptr && view != activeView_) {
      view->RedrawAfter(*activeView_);
    }
  }
}

// Goes back to four views with the first one active and in perspective. ResetView is called for
// that view only; the side views just get their modes again. The flags are set before
// ShowSideViews, whose layout and redraw depend on them.
void KViewsPanel::ResetViews() {
  fourViews_ = true;
  btnFourViews_->SetDown(true);
  activeView_ = views_[0];
  for (std::size_t i = 0; i < views_.size(); ++i) {
    views_[i]->SetActive(i == 0);
  }
  views_[0]->SetViewMode(ViewModePerspective);
  views_[0]->ResetView();
  ShowSideViews();
}

// Together with the first view this gives front at top right, left at bottom left and top at
// bottom right.
void KViewsPanel::ShowSideViews() {
  views_[1]->SetViewMode(ViewModeFront);
  views_[2]->SetViewMode(ViewModeLeft);
  views_[3]->SetViewMode(ViewModeTop);
  LayoutViews();
  RedrawViews();
}

// The button copies the action's enabled state, so the action has to be up to date before this is
// called. When the scene has no cameras, or there is no scene, views in camera mode fall back to
// perspective.
void KViewsPanel::UpdateCameraViewAction() {
  const KScene* scene = host_.Scene();
  const bool cameras = scene != nullptr && !scene->Objects().Cameras().empty();
  btnCameraView_->SetEnabled(host_.Action(KCommand::CameraView)->Enabled());
  if (cameras) {
    return;
  }
  for (KGLWindow* view : views_) {
    if (view->GetViewMode() == ViewModeCamera) {
      view->SetViewMode(ViewModePerspective);
      if (view == activeView_) {
        // The active view's mode has changed, so the pressed mode button must change too; Enter
        // does that through UpdateComponents.
        Enter(view);
      }
    }
  }
}

// Treats the three navigation buttons as one group with only the given one down. The mode goes to
// all the views, so navigation does not depend on which one the user turns to next.
void KViewsPanel::NavigationExecute(KDownImageButton* button, int mode) {
  host_.BounceFocus();
  for (KDownImageButton* tool : {btnMoveView_, btnRotateView_, btnScaleView_}) {
    tool->SetDown(tool == button);
  }
  for (KGLWindow* view : views_) {
    view->SetNavigationMode(mode);
  }
  host_.UpdateFrameBarKeys();
}

void KViewsPanel::ViewModeExecute(int mode) {
  host_.BounceFocus();
  if (activeView_ == nullptr) {
    return;
  }
  // Only the active view changes. Its mode must be set before UpdateComponents, which reads it
  // back to choose the pressed button.
  activeView_->SetViewMode(mode);
  UpdateComponents();
  RedrawViews();
}

void KViewsPanel::FourViewsExecute() {
  host_.BounceFocus();
  if (panel_->isHidden()) {
    // The layout does not change while the panel is hidden, so the button is set back to match the
    // layout in force.
    btnFourViews_->SetDown(fourViews_);
    return;
  }
  fourViews_ = !fourViews_;
  btnFourViews_->SetDown(fourViews_);
  if (!fourViews_) {
    // The focus moves to the view that stays before LayoutViews hides the others, so that it is
    // not left on a hidden one.
    activeView_->setFocus(Qt::OtherFocusReason);
  }
  LayoutViews();
  RedrawViews();
}

// Writes each view's angles, pan, zoom and mode to the scene, then the index of the active view
// and 1 for four views or 0 for one. RestoreViewports reads the same values back.
void KViewsPanel::StoreViewports() {
  KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  int active = 0;
  for (int i = 0; i < 4; ++i) {
    KRotate angles;
    KVector pan;
    float zoom = 1;
    int mode = 0;
    views_[i]->GetViewState(angles, pan, zoom, mode);
    scene->SetViewportParameters(i, angles, pan, zoom, static_cast<unsigned>(mode));
    if (views_[i] == activeView_) active = i;
  }
  scene->SetActiveViewport(active, fourViews_ ? 1 : 0);
}

// Brings the views to the state kept in the scene. A viewport the scene has no record of keeps its
// present state, but still gets the scene's frame size.
void KViewsPanel::RestoreViewports() {
  KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  for (int i = 0; i < 4; ++i) {
    KPoint rotation;
    KVector pan;
    float zoom = 1;
    unsigned mode = 0;
    if (scene->GetViews().GetViewport(i, rotation, pan, zoom, mode)) {
      views_[i]->SetViewState(static_cast<int>(mode), KRotate(rotation), pan, zoom);
    }
    views_[i]->SetFrameSize(scene->GetParameters().Width, scene->GetParameters().Height);
  }
  // Starting from -1 means that, if the scene supplies no index, the range test below fails and
  // the active view stays as it is.
  int active = -1;
  int four = 0;
  scene->GetViews().GetActive(active, four);
  if (active >= 0 && active < 4 && panel_->isVisible() && views_[active]->isVisible()) {
    views_[active]->setFocus(Qt::OtherFocusReason);
    // The view's enter only comes while the window has the focus: it is
    // made the active one here either way.
    Enter(views_[active]);
  }
  // This comes after the active view is settled, because LayoutViews gives the whole area to
  // activeView_ when only one view is shown.
  fourViews_ = four == 1;
  btnFourViews_->SetDown(fourViews_);
  UpdateComponents();
  LayoutViews();
}

void KViewsPanel::CamerasPopup() {
  KScene* scene = host_.Scene();
  // Cleared before the scene is checked, so without a scene the menu opens empty rather than with
  // cameras of an earlier one. Clearing also deletes the old items, and their connections end with
  // them.
  pmCameras_->clear();
  if (scene == nullptr) {
    return;
  }
  const unsigned active = scene->GetParameters().ActiveCameraId;
  for (const auto& [id, camera] : scene->Objects().Cameras()) {
    QAction* item = pmCameras_->addAction(KUnicodeText::ToQString(camera->Parameters.Name));
    item->setCheckable(true);
    item->setChecked(id == active);
    // The item carries the camera's id, which CameraMenuItemClick reads back. It does not hold a
    // pointer to the camera, which could be gone by the time of the click.
    item->setData(id);
    QObject::connect(item, &QAction::triggered, host_.Window(),
                     [this, item] { CameraMenuItemClick(item); });
  }
}

// Makes the chosen camera the scene's active one without changing a view's mode. Views already in
// camera mode show it at the redraw, when BeforeRender fetches the active camera's matrices.
void KViewsPanel::CameraMenuItemClick(QObject* sender) {
  KScene* scene = host_.Scene();
  auto* item = qobject_cast<QAction*>(sender);
  if (item == nullptr || scene == nullptr) {
    return;
  }
  scene->SetActiveCamera(item->data().toUInt(), nullptr);
  // The choice is an undo step of its own, and the scene tells nobody.
  host_.UpdateUndoActions();
  RedrawViews();
}
// Finds the panel's own view behind an event's sender by comparing addresses as the base type. The
// result is null for a sender that is not one of the four.
KGLWindow* KViewsPanel::ViewOf(KGLViewport* sender) const {
  for (KGLWindow* view : views_) {
    if (static_cast<KGLViewport*>(view) == sender) {
      return view;
    }
  }
  return nullptr;
}

// Gathers what a handler needs for one event. The scene is filled in only when the view was found,
// so handlers that test the scene alone may use the view as well.
KViewsPanel::ViewEvent KViewsPanel::EventOf(KGLViewport* sender) const {
  ViewEvent e;
  e.view = ViewOf(sender);
  if (e.view != nullptr) {
    e.scene = host_.Scene();
    e.view->GetProjectionInfo(e.projection);
  }
  return e;
}

// Makes the sender the active view and takes the mark from the others, so one view at a time has
// it. It is also called directly where the active view must change or be refreshed without a focus
// event.
void KViewsPanel::Enter(KGLViewport* sender) {
  KGLWindow* view = ViewOf(sender);
  if (view == nullptr) {
    return;
  }
  activeView_ = view;
  for (KGLWindow* other : views_) {
    other->SetActive(other == view);
  }
  UpdateComponents();
}

void KViewsPanel::UpdateComponents() {
  if (activeView_ == nullptr) {
    return;
  }
  const int mode = activeView_->GetViewMode();
  for (int i = 0; i < static_cast<int>(modeButtons_.size()); ++i) {
    // Relies on the slot numbers being the view modes, as AddToolButtons stored them. Each slot
    // must hold a button, since none is checked for null.
    modeButtons_[i]->SetDown(i == mode);
  }
  // The view tools do not move a camera's sight.
  host_.UpdateCommandStates();
}

// Switches between one and four views like the button does. The view that fills the area is
// activeView_; the sender is not looked at.
void KViewsPanel::DblClick(KGLViewport*) {
  host_.BounceFocus();
  if (!panel_->isVisible()) {
    return;
  }
  fourViews_ = !fourViews_;
  btnFourViews_->SetDown(fourViews_);
  activeView_->setFocus(Qt::OtherFocusReason);
  LayoutViews();
  RedrawViews();
}

// Prepares a view for its picture: background, caption and, in camera mode, the camera. Only the
// active view gets the status line; the others have their caption emptied, so an old line does not
// stay behind when the active view changes.
void KViewsPanel::BeforeRender(KGLViewport* sender) {
  KScene* scene = host_.Scene();
  KGLWindow* view = ViewOf(sender);
  if (view == nullptr || scene == nullptr) {
    return;
  }
  view->SetBackgroundColor(KColor(scene->GetParameters().BackgroundColor.ToRGB()));
  if (view == activeView_) {
    std::string text = scene->GetStatusText();
    // A tool the selection's kind leaves off by rule says why.
    KCommandState state = KCommandState::Of(scene, nullptr);
    state.autoKey = host_.ToolDown(KCommand::AutoKey);
    if (const std::string note = TransformRuleNote(state); !note.empty()) {
      text += (text.empty() ? "" : "   ") + note;
    }
    // Notes are joined with three spaces, but the first one gets none before it. With no other
    // text and 3 frames dropped, the note is just "Dropped frames: 3".
    if (const int dropped = host_.DroppedFrames(); dropped > 0) {
      // The playback could not draw every frame at the scene's rate.
      text +=
          (text.empty() ? "" : "   ") + std::string("Dropped frames: ") + std::to_string(dropped);
    }
    std::string line =
        FormatStatusLine(scene->Objects().ShownFaceCount(), scene->Objects().FaceCount(),
                         scene->Objects().ShownVertexCount(), scene->Objects().VertexCount(),
                         host_.FrameBar()->Pos(), scene->GetParameters().TotalFrames, text);
    // What a tool or command just asked for needs leads the line, where a
    // narrow view does not cut it off.
    if (const std::string refusal = host_.RefusalNote(); !refusal.empty()) {
      line = refusal + "      " + line;
    }
    view->SetCaption(line);
  } else {
    view->SetCaption(std::string());
  }
  // The matrices are fetched for each picture, so the view follows a camera that moves or is
  // replaced by another.
  if (view->GetViewMode() == ViewModeCamera) {
    KMatrix matrix;
    KMatrix second;
    float fieldOfView = 0.0f;
    scene->GetActiveCameraMatrices(matrix, second, fieldOfView);
    view->SetCameraView(matrix, second, fieldOfView);
  }
}

void KViewsPanel::Render(KGLViewport* sender) {
  const ViewEvent e = EventOf(sender);
  if (e.scene == nullptr) {
    return;
  }
  // The wireframe state is read from the action at drawing time, which is why the action's handler
  // only has to ask for a redraw.
  e.scene->Draw(e.projection, showGrid_, false,
                host_.Action(KCommand::WireframeRenderMode)->Checked());
}

void KViewsPanel::MouseAction(KGLViewport* sender, KMouseButton button, unsigned shift, int x,
                              int y, bool& handled) {
  handled = false;
  // Set before the scene is looked at; MouseMove uses it to notice a release that the views were
  // never told of.
  mouseDownInView_ = true;
  const ViewEvent e = EventOf(sender);
  if (e.scene == nullptr) {
    return;
  }
  KMouseInfo mouse;
  mouse.Alt = (shift & KShift::Alt) != 0;
  mouse.Shift = (shift & KShift::Shift) != 0;
  mouse.Ctrl = (shift & KShift::Ctrl) != 0;
  mouse.Left = button == KMouseButton::Left;
  mouse.Middle = button == KMouseButton::Middle;
  mouse.Right = button == KMouseButton::Right;
  e.view->FillMouseInfo(mouse, x, y);
  // The result tells the view whether the scene took the press for itself.
  handled = e.scene->MouseDown(mouse, e.projection,
                               host_.Action(KCommand::WireframeRenderMode)->Checked());
}

void KViewsPanel::MouseMove(KGLViewport* sender, unsigned shift, int x, int y) {
  const ViewEvent e = EventOf(sender);
  if (e.scene == nullptr) {
    return;
  }
  // Both Qt's current button state and the event's own flags must show the left button up before
  // the drag is ended. MouseUp clears mouseDownInView_, so this happens once and later moves take
  // the normal path.
  if (mouseDownInView_ && (QApplication::mouseButtons() & Qt::LeftButton) == 0 &&
      (shift & KShift::Left) == 0) {
    // The left button went up outside the views: the drag ends here.
    MouseUp(sender, KMouseButton::Left, shift, x, y);
    return;
  }
  KMouseInfo mouse;
  e.view->FillMouseInfo(mouse, x, y);
  // The arrow stays unless the scene reports a hit and its edit mode has a cursor of its own, so
  // leaving an object brings the arrow back.
  int cursor = KPictures::ArrowCursor;
  if (e.scene->MouseMove(mouse, e.projection)) {
    switch (e.scene->GetEditMode()) {
      case KEditMode::Move:
      case KEditMode::MovePivot:
        cursor = KPictures::MoveCursor;
        break;
      case KEditMode::Rotate:
        cursor = KPictures::RotateCursor;
        break;
      case KEditMode::Scale:
        cursor = KPictures::ScaleCursor;
        break;
      default:
        break;
    }
  }
  e.view->setCursor(KPictures::Cursor(cursor));
}

// Ends a drag for the left button only. It is called by the view and also by MouseMove for a
// release that was missed. The flag is cleared before the scene check, so it does not remain set
// when there is no scene.
void KViewsPanel::MouseUp(KGLViewport* sender, KMouseButton button, unsigned, int x, int y) {
  if (button != KMouseButton::Left) {
    return;
  }
  mouseDownInView_ = false;
  const ViewEvent e = EventOf(sender);
  if (e.scene == nullptr) {
    return;
  }
  KMouseInfo mouse;
  e.view->FillMouseInfo(mouse, x, y);
  e.scene->MouseUp(mouse, e.projection);
}

// Handles Delete alone; other keys are ignored, and the key code is left as it came.
void KViewsPanel::KeyDown(KGLViewport*, int& key, unsigned) {
  // The views hand on Qt's key codes.
  KScene* scene = host_.Scene();
  if (key == Qt::Key_Delete && scene != nullptr) {
    host_.BounceFocus();
    scene->DeleteSelection();
  }
}

// Builds the caption, for example "Faces: 10 [12]" for 10 faces shown out of 12, followed by
// vertices, frame and text. The result is limited to 511 characters; the text stands last, so an
// overlong note loses its end while the counts stay whole. BeforeRender puts a refusal in front
// afterwards, outside this limit.
std::string KViewsPanel::FormatStatusLine(int visibleFaces, int faces, int visibleVertices,
                                          int vertices, int frame, int totalFrames,
                                          const std::string& text) {
  char line[512];
  std::snprintf(line, sizeof(line),
                "Faces: %d [%d]      Vertices: %d [%d]     Frame: %d/%d      %s", visibleFaces,
                faces, visibleVertices, vertices, frame, totalFrames, text.c_str());
  return line;
}
