// The command table: every command is reachable, the menus the window builds
// from it, and the shortcut dialog's reset held to the reset table.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/kmessages.h"
#include "mainwindowfixture.h"
#include "platform/kactionlist.h"
#include "platform/kprompter.h"
#include "platform/kshortcuttext.h"
#include "support/scriptedprompter.h"
#include "ui/pages/kcommand.h"
#include "ui/tfrmshortcuts.h"

namespace {

// What "Reset all shortcuts" gives, as the dialog's documentation lists it
// (66 rows, its own spelling of the key combinations); every other command
// is left without a shortcut.
const std::pair<const char*, const char*> kResetTable[] = {
    {"actionTestMovie", "F5"},
    {"actionUndo", "Ctrl+Z"},
    {"actionCopyKeyframeValues", "Ctrl+C"},
    {"actionRedo", "Shift+Ctrl+Z"},
    {"actionOpen", "Ctrl+O"},
    {"actionSave", "Ctrl+S"},
    {"actionSaveAs", "Ctrl+Shift+S"},
    {"actionNew", "Ctrl+N"},
    {"actionSelectObject", "6"},
    {"actionMoveObject", "3"},
    {"actionRotateObject", "4"},
    {"actionScaleObject", "5"},
    {"actionRotateView", "R"},
    {"actionCameraView", "Alt+C"},
    {"actionPerspectiveView", "Alt+P"},
    {"actionFrontView", "Alt+F"},
    {"actionBackView", "Alt+K"},
    {"actionLeftView", "Alt+L"},
    {"actionRightView", "Alt+R"},
    {"actionTopView", "Alt+T"},
    {"actionBottomView", "Alt+B"},
    {"actionMovePivotPoint", "7"},
    {"actionPasteKeyframeValues", "Ctrl+V"},
    {"actionGoToFirstFrame", "Shift+["},
    {"actionBackward", "I"},
    {"actionStop", "O"},
    {"actionForward", "P"},
    {"actionGoToLastFrame", "Shift+]"},
    {"actionSetKey", "K"},
    {"actionCenterPivotPointToObject", "Shift+6"},
    {"actionFourViews", "W"},
    {"actionClose", "Ctrl+Q"},
    {"actionPublish", "F12"},
    {"actionPublishScript", "Shift+F12"},
    {"actionExpandAllTabs", "Shift+Ctrl+Alt+A"},
    {"actionKeyboardShortucts", "Shift+Ctrl+Alt+K"},
    {"actionPreviousFrame", ","},
    {"actionNextFrame", "."},
    {"actionPreviousKeyframe", "["},
    {"actionNextKeyframe", "]"},
    {"actionShowGrid", "G"},
    {"actionExpertMode", "E"},
    {"actionSetFocusToView", "Esc"},
    {"actionTextureManager", "Shift+T"},
    {"actionCloneObject", "Ctrl+D"},
    {"actionSwitchMaterialAndGeometry", "Ctrl+`"},
    {"actionShowGeometry", "Alt+1"},
    {"actionShowCamera", "Alt+2"},
    {"actionShowLight", "Alt+3"},
    {"actionShowTimeline", "Alt+4"},
    {"actionShowScene", "Alt+5"},
    {"actionShowSelectedObject", "Alt+6"},
    {"actionShowMaterial", "Alt+7"},
    {"actionTimelineMode", "T"},
    {"actionShowObjectList", "Ctrl+L"},
    {"actionCopyCurrentAllKeyframes", "Ctrl+Alt+C"},
    {"actionPasteCurrentAllKeyframes", "Ctrl+Alt+V"},
    {"actionGoToFrame", "Alt+G"},
    {"actionManualObjectTransform", "F8"},
    {"actionOptions", "Alt+O"},
    {"actionSnap", "S"},
    {"actionSetKeyGroup", "Shift+K"},
    {"actionHelp", "F1"},
    {"actionUngroupGeometry", "Shift+Ctrl+G"},
    {"actionGroupGeometry", "Ctrl+G"},
    {"actionWireframeRenderMode", "Shift+W"},
};

// The reset table by command name, as key codes.
std::map<std::string, std::uint16_t> ResetCodes() {
  std::map<std::string, std::uint16_t> codes;
  for (const auto& [name, text] : kResetTable) {
    codes[name] = TextToShortCut(text);
  }
  return codes;
}

// Every command has a menu item or a shortcut, or its entry says how else it
// is reached; an entry that has either says nothing of the kind, so that a
// reason cannot outlive the command's item. The table is in the order of
// the ids, each with its settings name.
TEST(CommandTable, EveryCommandHasAMenuItemOrAKeyOrSaysHowItIsReached) {
  ASSERT_EQ(CommandEntries().size(), CommandCount);
  std::set<std::string> names;
  for (std::size_t i = 0; i < CommandCount; ++i) {
    const KCommandEntry& entry = CommandEntries()[i];
    SCOPED_TRACE(CommandName(entry.id));
    EXPECT_EQ(static_cast<std::size_t>(entry.id), i);
    EXPECT_TRUE(names.insert(CommandName(entry.id)).second);
    KCommand byName{};
    ASSERT_TRUE(CommandByName(CommandName(entry.id), &byName));
    EXPECT_EQ(byName, entry.id);
    const bool menu = entry.menu.menu != KMenuId::None;
    const bool key = TextToShortCut(entry.shortcut) != 0;
    EXPECT_EQ(entry.shortcut[0] != '\0', key) << "the text names no key: " << entry.shortcut;
    if (menu || key) {
      EXPECT_EQ(entry.reachedOtherwise, nullptr);
    } else {
      ASSERT_NE(entry.reachedOtherwise, nullptr) << "no menu item, no key, no reason";
      EXPECT_STRNE(entry.reachedOtherwise, "");
    }
    // A button row's entry names its picture; a menu place is unique.
    if (entry.button.bar != KToolBarId::None) {
      EXPECT_NE(entry.button.firstImage, 0);
    }
  }
  for (KMenuId menu : {KMenuId::File, KMenuId::Edit, KMenuId::CreateGeometry, KMenuId::CreateLight,
                       KMenuId::CreateCamera, KMenuId::Create, KMenuId::View, KMenuId::Preview,
                       KMenuId::Timeline, KMenuId::Tools, KMenuId::Help}) {
    std::set<int> places;
    for (const KCommandEntry* entry : CommandsInMenu(menu)) {
      EXPECT_TRUE(places.insert(entry->menu.order).second) << CommandName(entry->id);
    }
  }
}

// The dialog's reset table is the documented one: the same shortcut for the
// same commands and none for any other, no shortcut twice; a fresh start
// differs from it only where the table says (Wireframe render mode and
// Publish action script API file, which start without one).
TEST(CommandTable, TheResetTableIsTheDocumentedOneAndAFreshStartDiffersOnlyWhereItSays) {
  const std::map<std::string, std::uint16_t> documented = ResetCodes();
  ASSERT_EQ(documented.size(), 66u);
  std::set<std::uint16_t> distinct;
  for (const auto& [name, code] : documented) {
    EXPECT_NE(code, 0) << name;
    EXPECT_TRUE(distinct.insert(code).second) << name;
  }
  std::map<std::string, std::uint16_t> dialog;
  for (const TfrmShortcuts::DefaultShortcut& row : TfrmShortcuts::DefaultShortcuts()) {
    EXPECT_TRUE(dialog.emplace(row.name, TextToShortCut(row.text)).second) << row.name;
  }
  EXPECT_EQ(dialog, documented);

  std::set<std::string> differing;
  for (const KCommandEntry& entry : CommandEntries()) {
    const std::string name = CommandName(entry.id);
    const auto reset = documented.find(name);
    const std::uint16_t resetCode = reset != documented.end() ? reset->second : 0;
    if (TextToShortCut(entry.shortcut) != resetCode) {
      differing.insert(name);
      EXPECT_EQ(entry.shortcut[0], '\0') << name;
    }
  }
  EXPECT_EQ(differing, (std::set<std::string>{"actionPublishScript", "actionWireframeRenderMode"}));
}

// The item text up to its shortcut: "-" for a separator, the title for a
// submenu ("Title>").
std::vector<std::string> MenuItems(const QMenu* menu) {
  std::vector<std::string> items;
  for (const QAction* item : menu->actions()) {
    if (item->isSeparator()) {
      items.push_back("-");
    } else if (item->menu() != nullptr) {
      items.push_back(item->text().toStdString() + ">");
    } else {
      items.push_back(item->text().section('\t', 0, 0).toStdString());
    }
  }
  return items;
}

// The menu bar the window builds from the table, as its documentation lists
// it; "Publish SWC" carries its own shortcut and runs Publish action script.
TEST_F(MainWindowTest, TheMenusHoldTheCommandsInTheDocumentedOrder) {
  using Items = std::vector<std::string>;
  const std::vector<std::pair<std::string, Items>> expected = {
      {"File",
       {"New", "Open", "Reopen>", "-", "Save", "Save as", "-", "Publish", "Publish SWC", "-",
        "Exit"}},
      {"Edit", {"Undo", "Redo", "-", "Texture manager"}},
      {"Create",
       {"Geometry>", "Light>", "Camera>", "-", "Delete object", "Clone object", "-",
        "Group geometry", "Ungroup geometry", "Modify group"}},
      {"View",
       {"Select object",
        "Move object",
        "Rotate object",
        "Scale object",
        "Move pivot point",
        "Center pivot point",
        "Select object as pivot point center",
        "-",
        "Wireframe render mode",
        "-",
        "Move view",
        "Rotate view",
        "Scale view",
        "Show grid",
        "-",
        "Four views",
        "Expert mode",
        "Timeline mode",
        "Show object list",
        "Set Focus to view",
        "-",
        "Expand/Close all tabs ",
        "Show geometry page",
        "Show camera page",
        "Show light page",
        "Show timeline page",
        "Show scene page",
        "Show selected object page",
        "Show surface page",
        "Switch surface and geometry pages"}},
      {"Preview", {"Test movie"}},
      {"Timeline",
       {"Go to first frame", "Previous frame", "Previous keyframe", "Slow backward", "Backward",
        "Stop", "Forward", "Slow forward", "Next keyframe", "Next frame", "Go to last frame",
        "Go to frame", "-", "Set key", "Set key group", "-", "Numerical object transform", "Snap"}},
      {"Tools", {"Keyboard shortucts", "Options"}},
      {"Help", {"Help", "-", "About"}},
  };
  const QList<QAction*> titles = window->menuBar()->actions();
  ASSERT_EQ(titles.size(), static_cast<qsizetype>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const QMenu* menu = titles[static_cast<qsizetype>(i)]->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(titles[static_cast<qsizetype>(i)]->text().toStdString(), expected[i].first);
    EXPECT_EQ(MenuItems(menu), expected[i].second) << expected[i].first;
  }
  const QMenu* create = titles[2]->menu();
  const std::vector<std::pair<int, Items>> submenus = {
      {0,
       {"Radial extrude", "Linear extrude", "Text", "Torus", "Box", "Cylinder", "Plane", "Sphere",
        "Extruded sphere", "Gear-wheel", "Textured plane", "Arrow", "Import geometry"}},
      {1, {"Point light", "Directional light"}},
      {2, {"Free camera", "Target camera", "Photo target", "Presentation"}},
  };
  for (const auto& [index, items] : submenus) {
    EXPECT_EQ(MenuItems(create->actions()[index]->menu()), items) << index;
  }

  QAction* publishSwc = titles[0]->menu()->actions()[8];
  EXPECT_EQ(publishSwc->text().toStdString(), "Publish SWC\tShift+F12");
  EXPECT_EQ(Action(KCommand::PublishScript).ShortCut(), 0);
  bool ran = false;
  Action(KCommand::PublishScript).OnExecute = [&](KAction&) { ran = true; };
  publishSwc->trigger();
  EXPECT_TRUE(ran);
}

// "Reset all shortcuts" over the window's own commands gives each the
// documented shortcut and every other none, whatever they held before.
TEST_F(MainWindowTest, ResetAllShortcutsGivesTheWindowsCommandsTheDocumentedTable) {
  std::vector<KAction*> listed;
  KActionList& actions = *window->Host().Actions();
  for (int i = 0; i < actions.Count(); ++i) {
    KAction* action = actions.At(i);
    if (action->Tag() == 0) listed.push_back(action);
    action->SetShortCut(static_cast<std::uint16_t>(KShortCut::Alt | KShortCut::Ctrl | 'J'));
  }
  TfrmShortcuts form(window.get());
  form.SetActions(listed);
  InstallQuestionHandler();
  KScriptedPrompter prompter;
  prompter.Answer(KPrompter::Yes);
  form.ResetAllShortcutsClick();
  SetQuestionHandler(nullptr);
  ASSERT_EQ(prompter.asked.size(), 1u);
  const std::map<std::string, std::uint16_t> documented = ResetCodes();
  for (const KAction* action : listed) {
    const auto row = documented.find(action->Name());
    EXPECT_EQ(action->ShortCut(), row != documented.end() ? row->second : 0) << action->Name();
  }
  EXPECT_NE(Action(KCommand::ObjectListChange).ShortCut(), 0) << "not listed, not reset";
}

}  // namespace
