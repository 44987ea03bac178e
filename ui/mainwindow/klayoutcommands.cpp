/*
 * Switches the main window between arrangements of its panels and settles where the keyboard focus
 * lands afterwards. Bind gives the host's actions their handlers, and the layout handlers pass
 * their show and hide calls as a function to ChangeLayout, which parks the focus, runs the
 * function and then places the focus. No mode is stored: the current layout is read from which
 * panels are hidden, so a handler has to read it before HideLayoutPanels runs. The panels must be
 * filled in through Get before a layout command runs, since the layout code uses them unchecked.
 */
#include "ui/mainwindow/klayoutcommands.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <utility>

#include "platform/kaction.h"
#include "platform/kalignment.h"
#include "platform/kglwindow.h"
#include "ui/controls/kcontrolscontainer.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kgroupboxcontainer.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/controls/kpanel.h"
#include "ui/controls/kroundpagecontainer.h"
#include "ui/controls/ksplitter.h"
#include "ui/mainwindow/kmainwindowhost.h"
#include "ui/pages/kpageset.h"

namespace {

// The KAction argument is dropped because each handler already knows its command. The member
// function of the same name hides this one, hence the calls written ::Bind.
void Bind(KAction* action, std::function<void()> handler) {
  action->OnExecute = [handler = std::move(handler)](KAction&) { handler(); };
}

}  // namespace

KLayoutCommands::KLayoutCommands(KMainWindowHost& host) : host_(host) {}

void KLayoutCommands::Bind() {
  ::Bind(host_.Action(KCommand::ExpertMode), [this] { ExpertModeExecute(); });
  ::Bind(host_.Action(KCommand::TimelineMode), [this] { TimelineModeExecute(); });
  ::Bind(host_.Action(KCommand::ShowObjectList), [this] { ShowObjectListExecute(); });
  ::Bind(host_.Action(KCommand::SetFocusToView), [this] { FocusViewsOrPages(); });
  ::Bind(host_.Action(KCommand::ExpandAllTabs), [this] { ExpandAllTabsExecute(); });
  ::Bind(host_.Action(KCommand::ShowSelectedObject), [this] { ShowSelectedObjectExecute(); });
  const std::pair<KCommand, int> shows[] = {{KCommand::ShowGeometry, KPageSet::GeometryButtons},
                                            {KCommand::ShowCamera, KPageSet::CameraButtons},
                                            {KCommand::ShowLight, KPageSet::LightButtons},
                                            {KCommand::ShowTimeline, KPageSet::Timeline},
                                            {KCommand::ShowScene, KPageSet::ScenePage},
                                            {KCommand::ShowMaterial, KPageSet::Surface}};
  for (const auto& [id, index] : shows) {
    // The handler runs long after this table is gone, so it captures its own copy of the index.
    const int page = index;
    ::Bind(host_.Action(id), [this, page] {
      host_.BounceFocus();
      host_.PageAt(page)->Activate(nullptr);
    });
  }
}

bool KLayoutCommands::FocusViewsOrPages() {
  KGLWindow* view = host_.ActiveView();
  // isVisible also asks that the parents show, unlike the isHidden tests of the layouts below, so
  // a view in a window not yet shown takes no focus here.
  if (panels_.views != nullptr && panels_.views->isVisible() && view != nullptr &&
      view->isVisible()) {
    view->setFocus(Qt::OtherFocusReason);
    return true;
  }
  if (panels_.bottom != nullptr && panels_.bottom->isVisible() && panels_.roundPages != nullptr &&
      panels_.roundPages->isVisible()) {
    panels_.roundPages->setFocus(Qt::OtherFocusReason);
    return true;
  }
  return false;
}

// The layouts ----------------------------------------------------------------

void KLayoutCommands::ChangeLayout(const std::function<void()>& change) {
  QWidget* window = panels_.views->window();
  // A QPointer turns null if the change deletes the widget, so the tests after the change never
  // touch a dead one.
  QPointer<QWidget> focused = QApplication::focusWidget();
  // isAncestorOf holds only within one window: a focus in a separate dialog is not ours and stays
  // where it is.
  const bool ours = focused != nullptr && window->isAncestorOf(focused);
  // A panel hidden with the focus in it would hand the focus to the next
  // control that takes it, often a page's name field with its text
  // selected: the window holds the focus while the panels change.
  if (ours) {
    window->setFocus(Qt::OtherFocusReason);
  }
  change();
  // The view and the page container are where the commands put the focus,
  // not a place of the user's: the layout decides between them anew.
  const bool place =
      dynamic_cast<KGLWindow*>(focused.data()) != nullptr || focused == panels_.roundPages;
  if (ours && focused != nullptr && !place && focused->isVisible()) {
    focused->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Null here means that nothing had the focus before, or that its widget was deleted during the
  // change.
  if (ours || focused == nullptr) {
    FocusViewsOrPages();
  }
}

// The tool strip is not in this list: only timeline mode hides it, and ShowNormalLayout shows it
// again.
void KLayoutCommands::HideLayoutPanels() {
  for (QWidget* panel : std::initializer_list<QWidget*>{panels_.views, panels_.objectList,
                                                        panels_.objectListSplitter,
                                                        panels_.bottomSplitter, panels_.bottom}) {
    panel->hide();
  }
}

void KLayoutCommands::ShowNormalLayout() {
  // Re-docked at the bottom at its own height, wherever it filled the
  // window before.
  panels_.bottom->SetAlign(KAlign::None);
  panels_.bottom->SetHeight(320);
  panels_.bottom->SetAlign(KAlign::Bottom);
  // With the panel 320 high the pages start at 34 and are 284 high, ending at 318, which leaves 2
  // below them.
  panels_.roundPages->SetBounds(panels_.roundPages->Left(), 34, panels_.roundPages->Width(),
                                panels_.bottom->Height() - 36);
  // The callers run HideLayoutPanels first, so the docked panels come back in this order whichever
  // layout was on.
  for (QWidget* panel : std::initializer_list<QWidget*>{
           panels_.toolStrip, panels_.bottom, panels_.bottomSplitter, panels_.objectListSplitter,
           panels_.objectList, panels_.views}) {
    panel->show();
  }
}

void KLayoutCommands::ExpertModeExecute() {
  host_.BounceFocus();
  ChangeLayout([this] {
    // Read before the hiding, which would make it false every time. From the normal layout the
    // page panel shows, so the views are left alone; pressed again, it is hidden and the normal
    // layout returns. From timeline mode the command goes straight to the views alone.
    const bool pages = !panels_.bottom->isHidden();
    HideLayoutPanels();
    if (pages) {
      panels_.views->show();
    } else {
      ShowNormalLayout();
    }
  });
}

void KLayoutCommands::TimelineModeExecute() {
  host_.BounceFocus();
  ChangeLayout([this] {
    // The mirror of expert mode, with the views deciding: shown, they give way to the pages, even
    // from expert mode; hidden, the normal layout returns.
    const bool viewsShown = !panels_.views->isHidden();
    HideLayoutPanels();
    if (!viewsShown) {
      ShowNormalLayout();
      return;
    }
    panels_.bottom->SetAlign(KAlign::Client);
    panels_.toolStrip->hide();
    panels_.bottom->show();
    // The panel has its full size once shown; the pages follow it by their
    // anchors from here.
    KAlignment::Realign(panels_.bottom->parentWidget());
    // The height is read after the realignment, when the panel fills its parent: at 900 high the
    // pages run from 2 to 898, with 2 spare at either end.
    panels_.roundPages->SetBounds(panels_.roundPages->Left(), 2, panels_.roundPages->Width(),
                                  panels_.bottom->Height() - 4);
  });
}

void KLayoutCommands::RestoreLayout() {
  // A layout already complete is left untouched, including a height of the page panel other than
  // the 320 that ShowNormalLayout would set.
  if (!panels_.views->isHidden() && !panels_.objectList->isHidden() &&
      !panels_.bottom->isHidden()) {
    return;
  }
  ChangeLayout([this] {
    HideLayoutPanels();
    ShowNormalLayout();
  });
}

void KLayoutCommands::ShowObjectListExecute() {
  host_.BounceFocus();
  // The list only accompanies the views, so in timeline mode the command does nothing; in expert
  // mode it can bring the list back beside them.
  if (panels_.views->isHidden()) {
    return;
  }
  ChangeLayout([this] {
    if (!panels_.objectList->isHidden()) {
      panels_.objectList->hide();
      panels_.objectListSplitter->hide();
    } else {
      panels_.objectListSplitter->show();
      panels_.objectList->show();
    }
  });
}

// The pages ------------------------------------------------------------------

void KLayoutCommands::ExpandAllTabsExecute() {
  host_.BounceFocus();
  KPage* page = panels_.pageContainer->GetActivePage();
  if (page == nullptr) {
    return;
  }
  // The first group decides: expanded, every group closes; closed, every
  // group opens.
  bool found = false;
  bool target = false;
  // Only groups two levels down are reached: the page holds row containers, and the rows hold the
  // groups.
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
      // A separate flag is needed because false is a valid target. With the first group open and
      // the second closed, target becomes false and both end closed; the next run opens both.
      if (!found) {
        found = true;
        target = !group->Expanded();
      }
      group->SetExpanded(target);
    }
  }
}

void KLayoutCommands::ShowSelectedObjectExecute() {
  host_.BounceFocus();
  // Null for a group, several objects or no selection, and then the current page stays.
  if (KPage* page = host_.SelectedObjectPage()) {
    page->Activate(nullptr);
  }
}
