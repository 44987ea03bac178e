// The main window's view commands: the display switches, the window
// layouts, the keyboard focus, the page shows, the collapsing of a page's
// groups and the cameras pop-up.
#include <QAction>
#include <QMenu>

#include "core/koptions.h"
#include "objects/kcamera.h"
#include "platform/kaction.h"
#include "platform/kalignment.h"
#include "platform/kglwindow.h"
#include "scene/kscene.h"
#include "ui/controls/kcontrolscontainer.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kgroupboxcontainer.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/controls/kpanel.h"
#include "ui/controls/kroundpagecontainer.h"
#include "ui/controls/ksplitter.h"
#include "ui/pages/kpageset.h"
#include "ui/tfrmombrisk3d.h"

namespace {

// The handler is moved into the closure, so it lives as long as the action keeps its OnExecute.
// Assigning replaces an earlier handler: an action bound twice runs only the later one.
void Bind(KAction* action, std::function<void()> handler) {
  action->OnExecute = [handler = std::move(handler)](KAction&) { handler(); };
}

}  // namespace

// The handlers hold this and look up the form's state when they run, so the form must outlive
// their use.
void TfrmOmbrisk3D::BindViewCommands() {
  Bind(Action("actionShowGrid"), [this] {
    BounceFocus();
    // Flipped before the redraw, so that the views are drawn with the new state.
    showGrid = !showGrid;
    RedrawViews();
  });
  // The action checks and unchecks itself; the views read its state.
  Bind(Action("actionWireframeRenderMode"), [this] {
    BounceFocus();
    RedrawViews();
  });
  Bind(Action("actionSnap"), [this] { SnapExecute(); });
  Bind(Action("actionExpertMode"), [this] { ExpertModeExecute(); });
  Bind(Action("actionTimelineMode"), [this] { TimelineModeExecute(); });
  Bind(Action("actionShowObjectList"), [this] { ShowObjectListExecute(); });
  Bind(Action("actionSetFocusToView"), [this] { SetFocusToViewExecute(); });
  Bind(Action("actionExpandAllTabs"), [this] { ExpandAllTabsExecute(); });
  Bind(Action("actionShowSelectedObject"), [this] { ShowSelectedObjectExecute(); });
  // Pointers to members, not to pages: the page is looked up when the command runs, so its field
  // may be filled or changed after this binding. Note that actionShowMaterial leads to
  // pageSurface.
  const std::pair<const char*, KPage * TfrmOmbrisk3D::*> shows[] = {
      {"actionShowGeometry", &TfrmOmbrisk3D::pageGeometry},
      {"actionShowCamera", &TfrmOmbrisk3D::pageCamera},
      {"actionShowLight", &TfrmOmbrisk3D::pageLight},
      {"actionShowTimeline", &TfrmOmbrisk3D::pageTimeline},
      {"actionShowScene", &TfrmOmbrisk3D::pageScene},
      {"actionShowMaterial", &TfrmOmbrisk3D::pageSurface}};
  for (const auto& [name, field] : shows) {
    // A plain variable for the lambda to capture, since a structured binding cannot be captured by
    // name before C++20. It is copied into the handler, which outlives the table.
    KPage* TfrmOmbrisk3D::*page = field;
    Bind(Action(name), [this, page] {
      BounceFocus();
      (this->*page)->Activate(nullptr);
    });
  }
  // The menu is made anew each time it opens, from the scene's cameras.
  QObject::connect(pmCameras, &QMenu::aboutToShow, this, [this] { CamerasPopup(); });
}

// The action's checked state is the source; the option and the button follow it, so the three
// agree after each run.
void TfrmOmbrisk3D::SnapExecute() {
  const bool on = Action("actionSnap")->Checked();
  GetOptions().snap = on;
  btnSnap->SetDown(on);
}

// The layouts ----------------------------------------------------------------

void TfrmOmbrisk3D::HideLayoutPanels() {
  // toolStrip is not in this list: TimelineModeExecute hides it itself, and ShowNormalLayout
  // brings it back.
  for (QWidget* panel : std::initializer_list<QWidget*>{pnlViews, pnlObjectList, splObjectList,
                                                        splBottom, pnlBottom}) {
    panel->hide();
  }
}

void TfrmOmbrisk3D::ShowNormalLayout() {
  // Re-docked at the bottom at its own height, wherever it filled the
  // window before.
  pnlBottom->SetAlign(KAlign::None);
  pnlBottom->SetHeight(320);
  pnlBottom->SetAlign(KAlign::Bottom);
  // In a panel 320 high the pages get 320 - 36 = 284 pixels from 34 down, ending at 318, 2 above
  // the panel's lower edge.
  roundPages->SetBounds(roundPages->Left(), 34, roundPages->Width(), pnlBottom->Height() - 36);
  // The reverse of the order in which HideLayoutPanels hides them, after toolStrip.
  for (QWidget* panel : std::initializer_list<QWidget*>{toolStrip, pnlBottom, splBottom,
                                                        splObjectList, pnlObjectList, pnlViews}) {
    panel->show();
  }
}

// Switches between the views alone and the normal layout. The timeline layout also has pnlBottom
// shown, so from there the command leads to the views alone.
void TfrmOmbrisk3D::ExpertModeExecute() {
  BounceFocus();
  // Read before HideLayoutPanels, which hides pnlBottom: read later, it would always lead to the
  // normal layout. isHidden tells the panel's own state, even while the window itself is not on
  // screen.
  const bool pages = !pnlBottom->isHidden();
  HideLayoutPanels();
  if (pages) {
    pnlViews->show();
  } else {
    ShowNormalLayout();
  }
}

// Switches between the bottom panel alone and the normal layout. It goes by pnlViews, so from the
// views alone it leads to the bottom panel, not back to the normal layout.
void TfrmOmbrisk3D::TimelineModeExecute() {
  BounceFocus();
  const bool viewsShown = !pnlViews->isHidden();
  HideLayoutPanels();
  if (!viewsShown) {
    ShowNormalLayout();
    return;
  }
  pnlBottom->SetAlign(KAlign::Client);
  toolStrip->hide();
  pnlBottom->show();
  // The panel has its full size once shown; the pages follow it by their
  // anchors from here.
  KAlignment::Realign(pnlBottom->parentWidget());
  // A panel 700 high gives pages of 696 from 2 down, leaving 2 pixels above and below. The height
  // must be read after the realignment.
  roundPages->SetBounds(roundPages->Left(), 2, roundPages->Width(), pnlBottom->Height() - 4);
}

void TfrmOmbrisk3D::RestoreLayout() {
  // Each of the other layouts hides at least one of these three. When all are there, the early
  // return keeps the current height of pnlBottom, which ShowNormalLayout would set back to 320.
  if (!pnlViews->isHidden() && !pnlObjectList->isHidden() && !pnlBottom->isHidden()) {
    return;
  }
  HideLayoutPanels();
  ShowNormalLayout();
}

void TfrmOmbrisk3D::ShowObjectListExecute() {
  BounceFocus();
  // The object list is switched only beside the views; in the timeline layout the command changes
  // nothing.
  if (pnlViews->isHidden()) {
    return;
  }
  if (!pnlObjectList->isHidden()) {
    pnlObjectList->hide();
    splObjectList->hide();
  } else {
    splObjectList->show();
    pnlObjectList->show();
  }
}

void TfrmOmbrisk3D::SetFocusToViewExecute() {
  // isVisible also counts hidden parents, unlike isHidden. The views come first when both areas
  // are shown; with neither, the focus stays where it is.
  if (pnlViews->isVisible() && activeView->isVisible()) {
    activeView->setFocus(Qt::OtherFocusReason);
  } else if (pnlBottom->isVisible() && roundPages->isVisible()) {
    roundPages->setFocus(Qt::OtherFocusReason);
  }
}

// The pages ------------------------------------------------------------------

void TfrmOmbrisk3D::ExpandAllTabsExecute() {
  BounceFocus();
  KPage* page = pageContainer->GetActivePage();
  if (page == nullptr) {
    return;
  }
  // The first group decides: expanded, every group closes; closed, every
  // group opens.
  bool found = false;
  bool target = false;
  // The groups lie two levels down: the page holds rows and the rows hold groups. Other controls
  // on either level are passed over.
  for (KControl* child : KControl::Components(page)) {
    auto* row = dynamic_cast<KGroupBoxContainer*>(child);
    if (row == nullptr) {
      continue;
    }
    for (KControl* member : KControl::Components(row)) {
      auto* group = dynamic_cast<KGroupBox*>(member);
      if (group == nullptr) {
        continue;
      }
      if (!found) {
        found = true;
        // Taken once, before the first group changes. Open, closed, open gives false and closes
        // all three; the next run finds the first closed and opens all three.
        target = !group->Expanded();
      }
      group->SetExpanded(target);
    }
  }
}

KPage* TfrmOmbrisk3D::SelectedObjectPage() const {
  if (!scene) {
    return nullptr;
  }
  // A negative index means the selection has no page, which callers get as null.
  const int index = KPageSet::PageOfSelection(*scene).index;
  return index >= 0 ? pageSet->Page(index) : nullptr;
}

void TfrmOmbrisk3D::ShowSelectedObjectExecute() {
  BounceFocus();
  if (KPage* page = SelectedObjectPage()) {
    page->Activate(nullptr);
  }
}

// The cameras pop-up -----------------------------------------------------------

void TfrmOmbrisk3D::CamerasPopup() {
  // Cleared before the scene is tested, so without a scene the menu is empty. QMenu deletes the
  // actions it owns here, and their connections go with them.
  pmCameras->clear();
  if (!scene) {
    return;
  }
  const unsigned active = scene->GetParameters().ActiveCameraId;
  for (const auto& [id, camera] : scene->Objects().Cameras()) {
    QAction* item = pmCameras->addAction(QString::fromLatin1(camera->Parameters.Name.c_str()));
    item->setCheckable(true);
    item->setChecked(id == active);
    // The item carries the camera's id, not a pointer, and CameraMenuItemClick hands that id to
    // the scene.
    item->setData(id);
    QObject::connect(item, &QAction::triggered, this, [this, item] { CameraMenuItemClick(item); });
  }
}

void TfrmOmbrisk3D::CameraMenuItemClick(QObject* sender) {
  auto* item = qobject_cast<QAction*>(sender);
  if (item == nullptr || !scene) {
    return;
  }
  scene->SetActiveCamera(item->data().toUInt(), nullptr);
  // The choice is an undo step of its own, and the scene tells nobody.
  UpdateUndoActions();
  RedrawViews();
}
