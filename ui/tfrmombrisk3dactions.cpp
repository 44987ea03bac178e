// The main window's actions and its menu bar, made from the command table.
#include <QAction>
#include <QMenuBar>

#include "platform/kaction.h"
#include "platform/kactionlist.h"
#include "platform/kactionmenuitem.h"
#include "platform/kmenutitle.h"
#include "platform/kshortcutdispatcher.h"
#include "platform/kshortcuttext.h"
#include "ui/controls/kmenustyler.h"
#include "ui/mainwindow/kdocumentcommands.h"
#include "ui/mainwindow/kplaybackcommands.h"
#include "ui/mainwindow/ktransformcommands.h"
#include "ui/pages/kcommand.h"
#include "ui/tfrmombrisk3d.h"

namespace {

// The menu's items from the command table, in their order; the File menu's
// "Reopen" comes after Open and the item of its own stands for the command
// it runs.
void AddItems(TfrmOmbrisk3D* window, KActionList* ownItems, QMenu* menu, KMenuId id) {
  for (const KCommandEntry* entry : CommandsInMenu(id)) {
    if (entry->menu.separatorBefore) {
      menu->addSeparator();
    }
    if (entry->id == PublishSwcItem.command) {
      KActionMenuItem::AddTo(menu, ownItems->Find(PublishSwcItem.name));
    } else {
      KActionMenuItem::AddTo(menu, window->Host().Action(entry->id));
    }
    if (entry->id == KCommand::Open) {
      window->Host().Documents().CreateReopenItems(menu->addMenu("Reopen"));
    }
  }
}

}  // namespace

void TfrmOmbrisk3D::AddDesignedActions(KActionList* list) {
  for (const KCommandEntry& entry : CommandEntries()) {
    KAction* action = list->Add(CommandName(entry.id), entry.caption, entry.category,
                                entry.shortcut[0] != '\0' ? TextToShortCut(entry.shortcut) : 0);
    action->SetEnabled(entry.startsEnabled);
    action->SetHint(entry.hint);
    action->SetTag(entry.tag);
    action->SetAutoCheck(entry.autoCheck);
  }
}

bool TfrmOmbrisk3D::CreateActions() {
  auto* actions = new KActionList(this);
  AddDesignedActions(actions);
  host_->SetActions(actions);
  // The item "Publish SWC" carries a shortcut of its own: it lives in a list
  // the settings file does not store, and runs the command it stands for.
  alMenuItems_ = new KActionList(this);
  KAction* publishSwc = alMenuItems_->Add(PublishSwcItem.name, PublishSwcItem.caption,
                                          CommandEntry(PublishSwcItem.command).category,
                                          TextToShortCut(PublishSwcItem.shortcut));
  publishSwc->OnExecute = [this](KAction&) { host_->Action(PublishSwcItem.command)->Execute(); };
  dispatcher_ = new KShortcutDispatcher(this);
  // A tool's key, or the numerical transform's, while the command is off
  // says what it needs.
  dispatcher_->OnDisabledKey = [this](KAction& action) {
    KCommand id;
    return CommandByName(action.Name(), &id) && host_->Transform().Refused(id);
  };
  dispatcher_->AddActionList(actions);
  dispatcher_->AddActionList(alMenuItems_);
  return true;
}

bool TfrmOmbrisk3D::CreateMenus() {
  QMenuBar* bar = menuBar();
  AddItems(this, alMenuItems_, AddMenuTitle(bar, "&File"), KMenuId::File);
  AddItems(this, alMenuItems_, AddMenuTitle(bar, "&Edit"), KMenuId::Edit);
  QMenu* create = AddMenuTitle(bar, "&Create");
  AddItems(this, alMenuItems_, create->addMenu("Geometry"), KMenuId::CreateGeometry);
  AddItems(this, alMenuItems_, create->addMenu("Light"), KMenuId::CreateLight);
  AddItems(this, alMenuItems_, create->addMenu("Camera"), KMenuId::CreateCamera);
  AddItems(this, alMenuItems_, create, KMenuId::Create);
  AddItems(this, alMenuItems_, AddMenuTitle(bar, "&View"), KMenuId::View);
  AddItems(this, alMenuItems_, AddMenuTitle(bar, "&Preview"), KMenuId::Preview);
  AddItems(this, alMenuItems_, AddMenuTitle(bar, "&Timeline"), KMenuId::Timeline);
  AddItems(this, alMenuItems_, AddMenuTitle(bar, "&Tools"), KMenuId::Tools);
  AddItems(this, alMenuItems_, AddMenuTitle(bar, "&Help"), KMenuId::Help);

  host_->StyleMenu(bar);
  // The timeline's pop-up menus.
  host_->Playback().CreateMenus();
  return true;
}
