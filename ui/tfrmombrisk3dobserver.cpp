// The main window's answers to the scene (the observer), its refreshers,
// and the commands that stay its own: New, About, Exit, Undo and Redo.
#include <QApplication>

#include "history/khistory.h"
#include "objects/kgeometrygroup.h"
#include "platform/kaction.h"
#include "platform/kactionlist.h"
#include "scene/kscene.h"
#include "ui/controls/kframecontrolbar.h"
#include "ui/controls/kframemodeler.h"
#include "ui/controls/kpage.h"
#include "ui/mainwindow/kdocumentcommands.h"
#include "ui/mainwindow/klayoutcommands.h"
#include "ui/mainwindow/kobjectcommands.h"
#include "ui/mainwindow/kobjectlistpanel.h"
#include "ui/mainwindow/kplaybackcommands.h"
#include "ui/mainwindow/kpublishingcommands.h"
#include "ui/mainwindow/ksurfacecommands.h"
#include "ui/mainwindow/ktransformcommands.h"
#include "ui/mainwindow/kviewspanel.h"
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
  documents_->Bind();
  objects_->Bind();
  surfaces_->Bind();
  playback_->Bind();
  transform_->Bind();
  views_->Bind();
  layout_->Bind();
  publishing_->Bind();
  Bind(Action("actionNew"), [this] { NewExecute(); });
  Bind(Action("actionAbout"), [this] { AboutExecute(); });
  Bind(Action("actionClose"), [this] {
    BounceFocus();
    close();
  });
  Bind(Action("actionUndo"), [this] {
    BounceFocus();
    history_->Undo();
    UpdateUndoActions();
  });
  Bind(Action("actionRedo"), [this] {
    BounceFocus();
    history_->Redo();
    UpdateUndoActions();
  });
  Bind(Action("actionObjectListChange"), [this] { BounceFocus(); });
  for (int tool = 0; tool < 4; ++tool) {
    Bind(Action(KExtrudePage::ToolActions[tool]), [this, tool] {
      BounceFocus();
      pageSet_->Get<KExtrudePage>(KPageSet::Extrude)
          ->SetPointTool(static_cast<KExtrudePage::PointTool>(tool));
    });
  }
  // The pop-ups close when the program is activated.
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                   [this](Qt::ApplicationState) { HideHintWindows(this); });
}

// The scene ----------------------------------------------------------------

void TfrmOmbrisk3D::OnSceneRedraw(KScene*) {
  UpdateUndoActions();
  RedrawViews();
}

void TfrmOmbrisk3D::OnAnimationChanged(KScene*) {
  if (timeline_ != nullptr) {
    timeline_->Refresh(1 | 2);
  }
}

void TfrmOmbrisk3D::OnSelectionChanged(KScene*) {
  if (!scene_) {
    UpdateUndoActions();
    RedrawViews();
    return;
  }
  // An entry on the scene_'s own pages (the scene_, the timeline_) is the
  // scene_'s whichever object is selected: it ends as the focus leaves it,
  // with its undo step, before the pages go quiet; under the update counter
  // its end would be passed over and the scene_'s change left open. An entry
  // on an object's page the page itself ends, on the object it began on.
  const auto leavePages = [this] { layout_->FocusViewsOrPages(); };
  const QWidget* focused = QApplication::focusWidget();
  if (focused != nullptr && (pageSet_->Page(KPageSet::ScenePage)->isAncestorOf(focused) ||
                             pageSet_->Page(KPageSet::Timeline)->isAncestorOf(focused))) {
    leavePages();
  }
  BeginUpdate();
  leavePages();
  // The pages show the new selection's values with their handlers quiet: a
  // text or colour edit given the new value raises its change handler, and
  // a value written back would leave a change open on the object, with a
  // snapshot of now that the undo step of its next edit would restore.
  objectList_->RebuildObjectList();
  timeline_->Refresh(1 | 2);
  pageSet_->PageObject(KPageSet::Surface)->Refresh();
  // The page of the selection: chosen, titled, refreshed and shown.
  pageSet_->SelectionChanged();
  EndUpdate();
  const bool group = scene_->GetSelectedGeometryGroup() != nullptr;
  if (group) {
    UpdateFrameBarKeys();
  }
  Action("actionUngroupGeometry")->SetEnabled(group);
  Action("actionModifyGeometryGroup")->SetEnabled(group);
  transform_->UpdateToolActions();
  objectList_->SelectFromScene();
  if (scene_->HasSingleSelection()) {
    timeline_->SyncSelection();
    Action("actionGroupGeometry")->SetEnabled(false);
  } else if (scene_->HasMultiSelection()) {
    Action("actionGroupGeometry")->SetEnabled(scene_->CanGroupSelection());
    timeline_->SyncSelection();
    UpdateFrameBarKeys();
  } else {
    Action("actionGroupGeometry")->SetEnabled(false);
    timeline_->SyncSelection();
    UpdateFrameBarKeys();
  }
  UpdateUndoActions();
  RedrawViews();
}

void TfrmOmbrisk3D::OnSceneModified(KScene*) {
  UpdateUndoActions();
  surfaces_->UpdateSurfaceActions();
  objectList_->RebuildObjectList();
  if (scene_) {
    // The page of the selection (a group's frame bar keys), then the pages
    // that show the whole scene_, with their handlers quiet.
    BeginUpdate();
    pageSet_->RefreshSelectionPage();
    for (int index : {KPageSet::Surface, KPageSet::Timeline, KPageSet::ScenePage}) {
      pageSet_->PageObject(index)->Refresh();
    }
    EndUpdate();
    playback_->RefreshRange();
    views_->FollowSceneFrame();
    views_->UpdateCameraViewAction();
  }
  Action("actionSave")->SetEnabled(scene_ && !scene_->GetPath().empty());
}

void TfrmOmbrisk3D::UpdateUndoActions() {
  if (!history_) {
    return;
  }
  Action("actionUndo")->SetEnabled(history_->CanUndo());
  Action("actionRedo")->SetEnabled(history_->CanRedo());
}

bool TfrmOmbrisk3D::UpdateFrameBarKeys() {
  frameBar_->BeginUpdate();
  frameBar_->ClearKeys();
  if (scene_) {
    std::vector<int> frames;
    scene_->GetActiveOperationKeyFrames(frames);
    for (int frame : frames) {
      frameBar_->AddKey(frame);
    }
    frames.clear();
    scene_->GetOtherOperationKeyFrames(frames);
    for (int frame : frames) {
      frameBar_->AddOtherKey(frame);
    }
  }
  frameBar_->EndUpdate();
  return true;
}

void TfrmOmbrisk3D::NewExecute() {
  BounceFocus();
  if (!documents_->AskSaveChanges()) {
    return;
  }
  auto fresh = std::make_unique<KScene>(history_.get());
  fresh->SetAutoKey(transform_->AutoKey());
  InstallScene(std::move(fresh));
  transform_->ResetTools();
  OnSceneModified(scene_.get());
  OnSelectionChanged(scene_.get());
  pageSet_->Page(KPageSet::GeometryButtons)->Activate();
  Action("actionRotateView")->Execute();
  Action("actionPerspectiveView")->Execute();
  frameBar_->SetPos(1);
  Action("actionDeleteObject")->SetEnabled(false);
  Action("actionCloneObject")->SetEnabled(false);
  layout_->RestoreLayout();
  views_->ResetViews();
  UpdateCaption();
  // The refreshes above may have marked it; a New at once followed by
  // another New or an Open asks nothing.
  scene_->ClearModified();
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
