// The main window's answers to the scene and the views, and its commands
// of the scene: create, New, Open, undo and the tools.
#include <QApplication>
#include <QFileInfo>

#include "core/kcolor.h"
#include "core/klog.h"
#include "core/kmouseinfo.h"
#include "core/kprojectioninfo.h"
#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "platform/kaction.h"
#include "platform/kactionlist.h"
#include "platform/kglwindow.h"
#include "platform/kprompter.h"
#include "scene/kscene.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kframecontrolbar.h"
#include "ui/controls/kframemodeler.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/kimagetreeview.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kobjectlist.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/controls/kpanel.h"
#include "ui/controls/kpictures.h"
#include "ui/controls/kroundpagecontainer.h"
#include "ui/pages/kextrudepage.h"
#include "ui/pages/kpageset.h"
#include "ui/pages/kpropertypage.h"
#include "ui/tfrmabout.h"
#include "ui/tfrmombrisk3d.h"

namespace {

void Bind(KAction* action, std::function<void()> handler) {
  action->OnExecute = [handler = std::move(handler)](KAction&) { handler(); };
}

}  // namespace

void TfrmOmbrisk3D::BindActions() {
  BindGeometryCommands();
  BindTimelineCommands();
  Bind(Action("actionNew"), [this] { NewExecute(); });
  Bind(Action("actionAbout"), [this] { AboutExecute(); });
  Bind(Action("actionClose"), [this] {
    BounceFocus();
    close();
  });
  Bind(Action("actionUndo"), [this] { UndoExecute(); });
  Bind(Action("actionRedo"), [this] { RedoExecute(); });
  Bind(Action("actionSelectObject"), [this] { ToolExecute(btnSelect, KEditMode::Select); });
  Bind(Action("actionMoveObject"), [this] { ToolExecute(btnMove, KEditMode::Move); });
  Bind(Action("actionRotateObject"), [this] { ToolExecute(btnRotate, KEditMode::Rotate); });
  Bind(Action("actionScaleObject"), [this] { ToolExecute(btnScale, KEditMode::Scale); });
  Bind(Action("actionMovePivotPoint"), [this] { ToolExecute(btnMovePivot, KEditMode::MovePivot); });
  Bind(Action("actionMoveView"), [this] { NavigationExecute(btnMoveView, NavigationMove); });
  Bind(Action("actionRotateView"), [this] { NavigationExecute(btnRotateView, NavigationRotate); });
  Bind(Action("actionScaleView"), [this] { NavigationExecute(btnScaleView, NavigationScale); });
  const std::pair<const char*, int> modes[] = {{"actionPerspectiveView", ViewModePerspective},
                                               {"actionCameraView", ViewModeCamera},
                                               {"actionFrontView", ViewModeFront},
                                               {"actionBackView", ViewModeBack},
                                               {"actionLeftView", ViewModeLeft},
                                               {"actionRightView", ViewModeRight},
                                               {"actionTopView", ViewModeTop},
                                               {"actionBottomView", ViewModeBottom}};
  for (const auto& [name, mode] : modes) {
    const int m = mode;
    Bind(Action(name), [this, m] { ViewModeExecute(m); });
  }
  Bind(Action("actionFourViews"), [this] { FourViewsExecute(); });
  Bind(Action("actionAutoKey"), [this] { AutoKeyExecute(); });
  Bind(Action("actionObjectListChange"), [this] { BounceFocus(); });
  for (int tool = 0; tool < 4; ++tool) {
    Bind(Action(KExtrudePage::ToolActions[tool]), [this, tool] {
      BounceFocus();
      pageSet->Get<KExtrudePage>(KPageSet::Extrude)
          ->SetPointTool(static_cast<KExtrudePage::PointTool>(tool));
    });
  }
  BindViewCommands();
  BindDocumentActions();
  BindPublishActions();
}

// The scene ----------------------------------------------------------------

void TfrmOmbrisk3D::InstallScene(std::unique_ptr<KScene> newScene) {
  newScene->AddObserver(this);
  // Nothing of the old scene can be undone once it goes: its undo items
  // refer to its objects, so they go before it does.
  history->Clear();
  timeline->SetScene(newScene.get());
  scene = std::move(newScene);
  // The frames a playback dropped were the old scene's.
  playbackDropped = 0;
  for (KGLWindow* view : views) {
    view->SetFrameSize(scene->GetParameters().Width, scene->GetParameters().Height);
    view->SetClipPlanes(scene->GetParameters().NearZ, scene->GetParameters().FarZ);
  }
}

// Commands -----------------------------------------------------------------

void TfrmOmbrisk3D::CreatePrimitive(KGeometryResourceCreatorType creatorType, const char* name) {
  BounceFocus();
  if (!scene) {
    return;
  }
  scene->CreateGeometryInstanceWithGeometryResourceArray(creatorType, name, std::string(), nullptr,
                                                         nullptr);
  UpdateUndoActions();
}

void TfrmOmbrisk3D::NewExecute() {
  BounceFocus();
  if (!AskSaveChanges()) {
    return;
  }
  auto fresh = std::make_unique<KScene>(history.get());
  fresh->SetAutoKey(btnAutoKey->Down());
  InstallScene(std::move(fresh));
  for (KDownImageButton* button : {btnMovePivot, btnSelect, btnRotate, btnScale}) {
    button->SetDown(false);
  }
  btnMove->SetDown(true);
  OnSceneModified(scene.get());
  OnSelectionChanged(scene.get());
  pageGeometry->Activate();
  Action("actionRotateView")->Execute();
  Action("actionPerspectiveView")->Execute();
  frameBar->SetPos(1);
  Action("actionDeleteObject")->SetEnabled(false);
  Action("actionCloneObject")->SetEnabled(false);
  RestoreLayout();
  ResetViews();
  UpdateCaption();
  // The refreshes above may have marked it; a New at once followed by
  // another New or an Open asks nothing.
  scene->ClearModified();
}

void TfrmOmbrisk3D::AboutExecute() {
  BounceFocus();
  // One box for the run, made when first shown and shown again. (The box
  // has no meta-object of its own: findChild would take any dialog for it.)
  TfrmAbout* about = nullptr;
  for (QObject* child : children()) {
    if ((about = dynamic_cast<TfrmAbout*>(child)) != nullptr) break;
  }
  if (about == nullptr) {
    about = new TfrmAbout(this);
  }
  about->ShowModal();
}

void TfrmOmbrisk3D::ToolExecute(KDownImageButton* button, KEditMode editMode) {
  BounceFocus();
  for (KDownImageButton* tool : {btnMovePivot, btnSelect, btnMove, btnRotate, btnScale}) {
    tool->SetDown(tool == button);
  }
  if (scene) {
    scene->SetEditMode(editMode);
  }
  UpdateToolActions();
  UpdateFrameBarKeys();
}

void TfrmOmbrisk3D::NavigationExecute(KDownImageButton* button, int mode) {
  BounceFocus();
  for (KDownImageButton* tool : {btnMoveView, btnRotateView, btnScaleView}) {
    tool->SetDown(tool == button);
  }
  for (KGLWindow* view : views) {
    view->SetNavigationMode(mode);
  }
  UpdateFrameBarKeys();
}

void TfrmOmbrisk3D::ViewModeExecute(int mode) {
  BounceFocus();
  if (activeView == nullptr) {
    return;
  }
  activeView->SetViewMode(mode);
  ViewUpdateComponents(activeView);
  RedrawViews();
}

void TfrmOmbrisk3D::FourViewsExecute() {
  BounceFocus();
  if (pnlViews->isHidden()) {
    btnFourViews->SetDown(fourViews);
    return;
  }
  fourViews = !fourViews;
  btnFourViews->SetDown(fourViews);
  if (!fourViews) {
    activeView->setFocus(Qt::OtherFocusReason);
  }
  LayoutViews();
  RedrawViews();
}

void TfrmOmbrisk3D::AutoKeyExecute() {
  BounceFocus();
  if (scene) {
    scene->SetAutoKey(btnAutoKey->Down());
  }
  UpdateToolActions();
}

void TfrmOmbrisk3D::UndoExecute() {
  BounceFocus();
  history->Undo();
  UpdateUndoActions();
}

void TfrmOmbrisk3D::RedoExecute() {
  BounceFocus();
  history->Redo();
  UpdateUndoActions();
}

// Refreshers ---------------------------------------------------------------

void TfrmOmbrisk3D::UpdateUndoActions() {
  if (!history) {
    return;
  }
  Action("actionUndo")->SetEnabled(history->CanUndo());
  Action("actionRedo")->SetEnabled(history->CanRedo());
}

std::vector<KGLViewport*> TfrmOmbrisk3D::Views() const {
  std::vector<KGLViewport*> result;
  for (KGLWindow* view : views) {
    if (view != nullptr) result.push_back(view);
  }
  return result;
}

void TfrmOmbrisk3D::FocusActiveView() {
  // The focus given from a pop-up: a widget's focus is the keyboard's only
  // in the active window.
  if (!isActiveWindow()) activateWindow();
  if (pnlViews != nullptr && pnlViews->isVisible() && activeView != nullptr &&
      activeView->isVisible()) {
    activeView->setFocus(Qt::OtherFocusReason);
  } else if (pnlBottom != nullptr && pnlBottom->isVisible() && roundPages != nullptr &&
             roundPages->isVisible()) {
    roundPages->setFocus(Qt::OtherFocusReason);
  }
}

void TfrmOmbrisk3D::BounceFocus() {
  QPointer<QWidget> focused = QApplication::focusWidget();
  if (pnlViews != nullptr && pnlViews->isVisible() && activeView != nullptr &&
      activeView->isVisible()) {
    activeView->setFocus(Qt::OtherFocusReason);
  } else if (pnlBottom != nullptr && pnlBottom->isVisible() && roundPages != nullptr &&
             roundPages->isVisible()) {
    roundPages->setFocus(Qt::OtherFocusReason);
  }
  if (focused != nullptr && focused->isVisible()) {
    focused->setFocus(Qt::OtherFocusReason);
  }
}

bool TfrmOmbrisk3D::UpdateFrameBarKeys() {
  frameBar->BeginUpdate();
  frameBar->ClearKeys();
  if (scene) {
    std::vector<int> frames;
    scene->GetKeyFrames(KScene::KeyTracks::EditModeTrack, frames);
    for (int frame : frames) {
      frameBar->AddKey(frame);
    }
    frames.clear();
    scene->GetKeyFrames(KScene::KeyTracks::OtherTracks, frames);
    for (int frame : frames) {
      frameBar->AddOtherKey(frame);
    }
  }
  frameBar->EndUpdate();
  return true;
}

std::string TfrmOmbrisk3D::FormatStatusLine(int visibleFaces, int faces, int visibleVertices,
                                            int vertices, int frame, int totalFrames,
                                            const std::string& text) {
  char line[512];
  std::snprintf(line, sizeof(line),
                "Faces: %d [%d]      Vertices: %d [%d]     Frame: %d/%d      %s", visibleFaces,
                faces, visibleVertices, vertices, frame, totalFrames, text.c_str());
  return line;
}

// The observer --------------------------------------------------------------

void TfrmOmbrisk3D::OnSceneRedraw(KScene*) {
  UpdateUndoActions();
  RedrawViews();
}

void TfrmOmbrisk3D::OnAnimationChanged(KScene*) {
  if (timeline != nullptr) {
    timeline->Refresh(1 | 2);
  }
}

unsigned TfrmOmbrisk3D::OnPick(bool flag, int x, int y) {
  if (activeView == nullptr || !flag) {
    return 0;
  }
  return activeView->Pick(x, y);
}

void TfrmOmbrisk3D::RefreshSelectionPage() { pageSet->RefreshSelectionPage(); }

void TfrmOmbrisk3D::OnSelectionChanged(KScene*) {
  if (!scene) {
    UpdateUndoActions();
    RedrawViews();
    return;
  }
  // An entry on the scene's own pages (the scene, the timeline) is the
  // scene's whichever object is selected: it ends as the focus leaves it,
  // with its undo step, before the pages go quiet; under the update counter
  // its end would be passed over and the scene's change left open. An entry
  // on an object's page the page itself ends, on the object it began on.
  const auto leavePages = [this] {
    if (pnlViews->isVisible() && activeView->isVisible()) {
      activeView->setFocus(Qt::OtherFocusReason);
    } else if (pnlBottom->isVisible() && roundPages->isVisible()) {
      roundPages->setFocus(Qt::OtherFocusReason);
    }
  };
  const QWidget* focused = QApplication::focusWidget();
  if (focused != nullptr && (pageSet->Page(KPageSet::ScenePage)->isAncestorOf(focused) ||
                             pageSet->Page(KPageSet::Timeline)->isAncestorOf(focused))) {
    leavePages();
  }
  BeginUpdate();
  leavePages();
  // The pages show the new selection's values with their handlers quiet: a
  // text or colour edit given the new value raises its change handler, and
  // a value written back would leave a change open on the object, with a
  // snapshot of now that the undo step of its next edit would restore.
  RebuildObjectList();
  timeline->Refresh(1 | 2);
  pageSet->PageObject(KPageSet::Surface)->Refresh();
  // The page of the selection: chosen, titled, refreshed and shown.
  pageSet->SelectionChanged();
  EndUpdate();
  const bool group = scene->GetSelected<KGeometryGroup>() != nullptr;
  if (group) {
    UpdateFrameBarKeys();
  }
  Action("actionUngroupGeometry")->SetEnabled(group);
  Action("actionModifyGeometryGroup")->SetEnabled(group);
  UpdateToolActions();
  if (scene->Selection().HasSingle()) {
    objectList->Tree()->SelectID(static_cast<int>(scene->Selection().GetId()));
    timeline->SyncSelection();
    Action("actionGroupGeometry")->SetEnabled(false);
  } else if (scene->Selection().HasMulti()) {
    std::vector<int> ids(scene->Selection().GetIds().begin(), scene->Selection().GetIds().end());
    objectList->Tree()->SelectIDs(ids);
    Action("actionGroupGeometry")->SetEnabled(scene->CanGroupSelection());
    timeline->SyncSelection();
    UpdateFrameBarKeys();
  } else {
    objectList->Tree()->SelectID(-1);
    Action("actionGroupGeometry")->SetEnabled(false);
    timeline->SyncSelection();
    UpdateFrameBarKeys();
  }
  UpdateUndoActions();
  RedrawViews();
}

void TfrmOmbrisk3D::UpdateObjectActions() {
  const bool instance = scene && scene->GetSelected<KGeometryInstance>() != nullptr;
  const bool light = scene && scene->GetSelected<KLight>() != nullptr;
  const bool camera = scene && scene->GetSelected<KCamera>() != nullptr;
  const bool group = scene && scene->GetSelected<KGeometryGroup>() != nullptr;
  const bool multi = scene && scene->Selection().HasMulti();
  const bool single = instance || light || camera || group;
  Action("actionDeleteObject")->SetEnabled(single || multi);
  Action("actionCloneObject")->SetEnabled(single);
  Action("actionUngroupGeometry")->SetEnabled(group);
  Action("actionModifyGeometryGroup")->SetEnabled(group);
  Action("actionGroupGeometry")
      ->SetEnabled(!instance && !light && !camera && multi && scene->CanGroupSelection());
}

void TfrmOmbrisk3D::OnSceneModified(KScene*) {
  UpdateUndoActions();
  UpdateSurfaceActions();
  RebuildObjectList();
  if (scene) {
    // The page of the selection (a group's frame bar keys), then the pages
    // that show the whole scene, with their handlers quiet.
    BeginUpdate();
    RefreshSelectionPage();
    for (int index : {KPageSet::Surface, KPageSet::Timeline, KPageSet::ScenePage}) {
      pageSet->PageObject(index)->Refresh();
    }
    EndUpdate();
    RefreshTimelineRange();
    for (KGLWindow* view : views) {
      view->SetFrameSize(scene->GetParameters().Width, scene->GetParameters().Height);
      view->SetClipPlanes(scene->GetParameters().NearZ, scene->GetParameters().FarZ);
    }
    UpdateCameraViewAction();
  }
  Action("actionSave")->SetEnabled(scene && !scene->GetPath().empty());
}

// The views -----------------------------------------------------------------

KGLWindow* TfrmOmbrisk3D::ViewOf(KGLViewport* sender) const {
  for (KGLWindow* view : views) {
    if (static_cast<KGLViewport*>(view) == sender) {
      return view;
    }
  }
  return nullptr;
}

void TfrmOmbrisk3D::ViewEnter(KGLViewport* sender) {
  KGLWindow* view = ViewOf(sender);
  if (view == nullptr) {
    return;
  }
  activeView = view;
  for (KGLWindow* other : views) {
    other->SetActive(other == view);
  }
  ViewUpdateComponents(view);
}

void TfrmOmbrisk3D::ViewUpdateComponents(KGLViewport*) {
  if (activeView == nullptr) {
    return;
  }
  KDownImageButton* const buttons[] = {btnPerspectiveView, btnCameraView, btnFrontView,
                                       btnBackView,        btnLeftView,   btnRightView,
                                       btnTopView,         btnBottomView};
  const int mode = activeView->GetViewMode();
  for (int i = 0; i < 8; ++i) {
    buttons[i]->SetDown(i == mode);
  }
  const bool navigable = mode != ViewModeCamera;
  Action("actionMoveView")->SetEnabled(navigable);
  Action("actionRotateView")->SetEnabled(navigable);
  Action("actionScaleView")->SetEnabled(navigable);
}

void TfrmOmbrisk3D::ViewDblClick(KGLViewport*) {
  BounceFocus();
  if (!pnlViews->isVisible()) {
    return;
  }
  fourViews = !fourViews;
  btnFourViews->SetDown(fourViews);
  activeView->setFocus(Qt::OtherFocusReason);
  LayoutViews();
  RedrawViews();
}

void TfrmOmbrisk3D::ViewBeforeRender(KGLViewport* sender) {
  KGLWindow* view = ViewOf(sender);
  if (view == nullptr || !scene) {
    return;
  }
  view->SetBackgroundColor(KColor(scene->GetParameters().BackgroundColor.ToRGB()));
  if (view == activeView) {
    std::string text = scene->GetStatusText();
    if (playbackDropped > 0) {
      // The playback could not draw every frame at the scene's rate.
      text += (text.empty() ? "" : "   ") + std::string("Dropped frames: ") +
              std::to_string(playbackDropped);
    }
    view->SetCaption(
        FormatStatusLine(scene->Objects().ShownFaceCount(), scene->Objects().FaceCount(),
                         scene->Objects().ShownVertexCount(), scene->Objects().VertexCount(),
                         frameBar->Pos(), scene->GetParameters().TotalFrames, text));
  } else {
    view->SetCaption(std::string());
  }
  if (view->GetViewMode() == ViewModeCamera) {
    KMatrix matrix;
    KMatrix second;
    float fieldOfView = 0.0f;
    scene->GetActiveCameraMatrices(matrix, second, fieldOfView);
    view->SetCameraView(matrix, second, fieldOfView);
  }
}

void TfrmOmbrisk3D::ViewRender(KGLViewport* sender) {
  KGLWindow* view = ViewOf(sender);
  if (view == nullptr || !scene) {
    return;
  }
  KProjectionInfo projection;
  view->GetProjectionInfo(projection);
  scene->Draw(projection, showGrid, false, Action("actionWireframeRenderMode")->Checked());
}

void TfrmOmbrisk3D::ViewMouseAction(KGLViewport* sender, KMouseButton button, unsigned shift, int x,
                                    int y, bool& handled) {
  handled = false;
  mouseDownInView = true;
  KGLWindow* view = ViewOf(sender);
  if (view == nullptr || !scene) {
    return;
  }
  KMouseInfo mouse;
  mouse.Alt = (shift & KShift::Alt) != 0;
  mouse.Shift = (shift & KShift::Shift) != 0;
  mouse.Ctrl = (shift & KShift::Ctrl) != 0;
  mouse.Left = button == KMouseButton::Left;
  mouse.Middle = button == KMouseButton::Middle;
  mouse.Right = button == KMouseButton::Right;
  KProjectionInfo projection;
  view->GetProjectionInfo(projection);
  view->FillMouseInfo(mouse, x, y);
  handled = scene->MouseDown(mouse, projection, Action("actionWireframeRenderMode")->Checked());
}

void TfrmOmbrisk3D::ViewMouseMove(KGLViewport* sender, unsigned shift, int x, int y) {
  KGLWindow* view = ViewOf(sender);
  if (view == nullptr || !scene) {
    return;
  }
  if (mouseDownInView && (QApplication::mouseButtons() & Qt::LeftButton) == 0 &&
      (shift & KShift::Left) == 0) {
    // The left button went up outside the views: the drag ends here.
    ViewMouseUp(sender, KMouseButton::Left, shift, x, y);
    return;
  }
  KProjectionInfo projection;
  view->GetProjectionInfo(projection);
  KMouseInfo mouse;
  view->FillMouseInfo(mouse, x, y);
  int cursor = KPictures::ArrowCursor;
  if (scene->MouseMove(mouse, projection)) {
    switch (scene->GetEditMode()) {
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
  view->setCursor(KPictures::Cursor(cursor));
}

void TfrmOmbrisk3D::ViewMouseUp(KGLViewport* sender, KMouseButton button, unsigned, int x, int y) {
  if (button != KMouseButton::Left) {
    return;
  }
  mouseDownInView = false;
  KGLWindow* view = ViewOf(sender);
  if (view == nullptr || !scene) {
    return;
  }
  KProjectionInfo projection;
  view->GetProjectionInfo(projection);
  KMouseInfo mouse;
  view->FillMouseInfo(mouse, x, y);
  scene->MouseUp(mouse, projection);
}

void TfrmOmbrisk3D::ViewKeyDown(KGLViewport*, int& key, unsigned) {
  // The views hand on Qt's key codes.
  if (key == Qt::Key_Delete && scene) {
    BounceFocus();
    scene->DeleteSelection();
  }
}

void TfrmOmbrisk3D::FrameBarChange() {
  timeline->SetPos(frameBar->Pos());
  if (scene) {
    scene->SetCurrentFrame(frameBar->Pos());
    scene->ApplyCurrentFrame();
  }
  RedrawViews();
}

void TfrmOmbrisk3D::TimelineChange() {
  frameBar->SetPos(timeline->Pos());
  if (scene) {
    scene->SetCurrentFrame(frameBar->Pos());
    scene->ApplyCurrentFrame();
  }
  RedrawViews();
}

// The object list ------------------------------------------------------------

void TfrmOmbrisk3D::ObjectListSelectionChange(unsigned id) {
  BounceFocus();
  if (scene) {
    scene->SelectObject(id, nullptr);
  }
}

void TfrmOmbrisk3D::ObjectListAddMultiSelect(unsigned id) {
  BounceFocus();
  if (scene) {
    scene->AddToSelection(id, nullptr);
  }
}

void TfrmOmbrisk3D::ObjectListRemoveMultiSelect(unsigned id) {
  BounceFocus();
  if (scene) {
    scene->RemoveFromSelection(id, nullptr);
  }
}

void TfrmOmbrisk3D::ObjectListImageClick(unsigned id) {
  if (!scene || updating) {
    return;
  }
  if (KGeometryInstance* instance = scene->GetGeometryInstance(id)) {
    instance->SetVisible(!instance->Parameters.Visible, true);
  } else if (KLight* light = scene->Objects().Find<KLight>(id)) {
    light->SetVisible(!light->Parameters.Visible, true);
  } else if (KCamera* camera = scene->Objects().Find<KCamera>(id)) {
    camera->SetVisible(!camera->Parameters.Visible, true);
  } else if (KGeometryGroup* group = scene->GetGeometryGroup(id)) {
    group->SetVisible(!group->Parameters.Visible, true);
  }
}

void TfrmOmbrisk3D::ShowRenamePopup() {
  BounceFocus();
  if (!scene) {
    return;
  }
  if (!renameSuspension_.has_value()) {
    renameSuspension_.emplace();
  }
  const std::string* name = nullptr;
  if (const KGeometryInstance* instance = scene->GetSelected<KGeometryInstance>()) {
    name = &instance->Parameters.Name;
  } else if (const KGeometryGroup* group = scene->GetSelected<KGeometryGroup>()) {
    name = &group->Parameters.Name;
  } else if (const KLight* light = scene->GetSelected<KLight>()) {
    name = &light->Parameters.Name;
  } else if (const KCamera* camera = scene->GetSelected<KCamera>()) {
    name = &camera->Parameters.Name;
  }
  if (name != nullptr) {
    edtRenameName->SetTextQuietly(QString::fromLatin1(name->c_str()));
  }
  const QWidget* client = centralWidget();
  const int width = client != nullptr ? client->width() : this->width();
  const int height = client != nullptr ? client->height() : this->height();
  wndRename->ShowAt((width - wndRename->width()) / 2, (height - wndRename->height()) / 2);
}

void TfrmOmbrisk3D::CommitRename() {
  wndRename->HideWindow();
  renameSuspension_.reset();
  if (!scene) {
    return;
  }
  const std::string name = edtRenameName->text().toLatin1().toStdString();
  if (KGeometryInstance* instance = scene->GetSelected<KGeometryInstance>()) {
    instance->SetName(name, true);
  } else if (KGeometryGroup* group = scene->GetSelected<KGeometryGroup>()) {
    group->SetName(name, true);
  } else if (KLight* light = scene->GetSelected<KLight>()) {
    light->SetName(name, true);
  } else if (KCamera* camera = scene->GetSelected<KCamera>()) {
    camera->SetName(name, true);
  }
}
