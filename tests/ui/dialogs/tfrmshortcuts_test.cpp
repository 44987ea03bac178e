#include "ui/tfrmshortcuts.h"

#include <gtest/gtest.h>

#include <QTest>
#include <set>

#include "core/kmessages.h"
#include "core/ksettingsfile.h"
#include "platform/kprompter.h"
#include "platform/kshortcutsuspension.h"
#include "platform/kshortcuttext.h"
#include "support/glharness.h"
#include "support/scriptedprompter.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/klabel.h"
#include "ui/dialogs/modalrun.h"

namespace {

using namespace KShortCut;
constexpr std::uint16_t CtrlO = Ctrl | 'O';
constexpr std::uint16_t CtrlS = Ctrl | 'S';
constexpr std::uint16_t ShiftCtrlS = Shift | Ctrl | 'S';
// The notices' red.
constexpr std::uint32_t NoticeColor = 0x4040FF;

// Clicks the row of the action of that name (the rows all fit).
void ClickRow(TfrmShortcuts& form, const std::string& name) {
  KImageListBox* list = form.lstActions;
  for (int i = 0; i < list->GetCount(); ++i) {
    if (form.Actions()[static_cast<std::size_t>(list->GetItemID(i))]->Name() == name) {
      Click(list, QPoint(60, i * list->RowHeight() + list->RowHeight() / 2));
      return;
    }
  }
  ADD_FAILURE() << "no row for " << name;
}

struct ShortcutsFixture : SettingsFixture {
  TfrmShortcuts form;

  ShortcutsFixture() {
    actions.Add("actionOpen", "Open", "File", CtrlO);
    actions.Add("actionSave", "Save", "File", CtrlS);
    actions.Add("actionSaveAs", "Save as", "File", ShiftCtrlS);
    actions.Add("actionImportGeometry", "Import geometry", "File");
    actions.Add("actionUndo", "Undo", "Edit", Ctrl | 'Z');
    actions.Add("actionWireframeRenderMode", "Wireframe", "View");
    actions.Add("actionObjectListChange", "Objects list change", "Objects", Alt | 'L')->SetTag(1);
  }

  int Run(const std::function<void()>& script) {
    return RunModal(
        form, [&] { return form.Execute(path, Window()); }, script);
  }

  void ClickRow(const std::string& name) { ::ClickRow(form, name); }

  std::uint16_t ShortCutOf(const char* name) const { return actions.Find(name)->ShortCut(); }
  QString Field() const { return form.edtShortcut->text(); }
  QString Holder() const { return form.lblAssignedAction->Caption(); }
};

// Ctrl+O typed on Save's row names Open as its holder; Assign moves it.
// Esc in the field is captured, elsewhere it closes; the file is written.
TEST(TfrmShortcuts, CapturesAKeyNamesItsHolderAndAssignMovesIt) {
  OMBRISK_NEED_DISPLAY();
  ShortcutsFixture f;
  KScriptedPrompter prompter;  // nothing is asked, a failed write included
  const int result = f.Run([&] {
    // The actions whose tag is 0, sorted by their text; the first shown.
    KImageListBox* list = f.form.lstActions;
    ASSERT_EQ(list->GetCount(), 6);
    QStringList rows;
    for (int i = 0; i < list->GetCount(); ++i) rows << list->Item(i).caption;
    EXPECT_EQ(rows, QStringList({"Edit - Undo", "File - Import geometry", "File - Open",
                                 "File - Save", "File - Save as", "View - Wireframe"}));
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_EQ(f.Field(), "Ctrl+Z");
    EXPECT_FALSE(f.form.btnAssignShortcut->Enabled());

    f.ClickRow("actionSave");
    EXPECT_EQ(f.Field(), "Ctrl+S");
    f.form.edtShortcut->setFocus();
    QTest::keyClick(f.form.edtShortcut, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(f.Field(), "Ctrl+O");
    EXPECT_TRUE(f.form.btnAssignShortcut->Enabled());
    EXPECT_EQ(f.form.lblAssignedTo->Caption(), "Already assigned to: ");
    EXPECT_EQ(f.Holder(), "File - Open");
    EXPECT_EQ(f.ShortCutOf("actionSave"), CtrlS);  // nothing assigned yet
    const QImage shot = Screenshot(f.form, "ui_dialog_shortcuts");
    EXPECT_EQ(PixelOf(shot, 300, 5), 0x454545u);
    EXPECT_TRUE(HasColor(shot, f.form.lblAssignedTo->geometry(), NoticeColor));
    EXPECT_TRUE(HasColor(shot, f.form.lblAssignedAction->geometry(), NoticeColor));
    EXPECT_TRUE(HasColor(shot, f.form.edtShortcut->geometry(), 0x00C0FF));

    Click(f.form.btnAssignShortcut);
    EXPECT_EQ(f.ShortCutOf("actionSave"), CtrlO);
    EXPECT_EQ(f.ShortCutOf("actionOpen"), None);
    EXPECT_FALSE(f.form.btnAssignShortcut->Enabled());
    EXPECT_EQ(f.Holder(), "File - Open");  // the notices stay

    f.form.edtShortcut->setFocus();
    QTest::keyClick(f.form.edtShortcut, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.form.isVisible(); }, kEventMs));
    EXPECT_EQ(f.Field(), "Esc");
    EXPECT_TRUE(f.form.btnAssignShortcut->Enabled());

    // A click on the selected row drops the captured key.
    f.ClickRow("actionSave");
    EXPECT_EQ(f.Field(), "Ctrl+O");
    EXPECT_FALSE(f.form.btnAssignShortcut->Enabled());
    EXPECT_EQ(f.form.lblAssignedTo->Caption(), "");
    EXPECT_EQ(f.Holder(), "");
    EXPECT_EQ(f.form.focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Escape);
  });
  EXPECT_EQ(result, KModalForm::Cancel);
  EXPECT_EQ(f.ShortCutOf("actionSave"), CtrlO);
  KSettings saved;
  saved.actions = {{"actionOpen", 1, 0}, {"actionSave", 1, 0}, {"actionObjectListChange", 1, 0}};
  ASSERT_TRUE(KSettingsFile(TextToShortCut, ShortCutToText).Load(f.path, saved));
  EXPECT_EQ(saved.actions[0].shortCut, None);
  EXPECT_EQ(saved.actions[1].shortCut, CtrlO);
  EXPECT_EQ(saved.actions[2].shortCut, 1) << "the marked action is never written";
}

// What each key does in the field, on Save's row, in the order typed.
TEST(TfrmShortcuts, KeysInTheField) {
  OMBRISK_NEED_DISPLAY();
  ShortcutsFixture f;
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* field;
    bool assignable;
    const char* holder;
  };
  const Case cases[] = {
      {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, "Ctrl+S", false, ""},
      {"Space", Qt::Key_Space, Qt::NoModifier, "Ctrl+S", false, ""},
      {"Delete", Qt::Key_Delete, Qt::NoModifier, "Ctrl+S", false, ""},
      {"its own shortcut", Qt::Key_S, Qt::ControlModifier, "Ctrl+S", true, "File - Save"},
      {"Ctrl before Shift", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "Shift+Ctrl+S",
       true, "File - Save as"},
      {"a shifted bracket", Qt::Key_BraceLeft, Qt::ShiftModifier, "Shift+[", true, ""},
      {"Ctrl+Alt+Delete", Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier, "Shift+[", true,
       ""},
      {"Alt+F4", Qt::Key_F4, Qt::AltModifier, "Alt+F4", true, ""},
      {"a key without a name", Qt::Key_F30, Qt::NoModifier, "", true, ""},
  };
  f.Run([&] {
    f.ClickRow("actionSave");
    f.form.edtShortcut->setFocus();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      QTest::keyClick(f.form.edtShortcut, c.key, c.modifiers);
      EXPECT_EQ(f.Field(), c.field);
      EXPECT_EQ(f.form.btnAssignShortcut->Enabled(), c.assignable);
      EXPECT_EQ(f.Holder(), c.holder);
      EXPECT_TRUE(f.form.isVisible());
    }
    // The nameless key assigned: Save has no shortcut, nobody else lost one.
    Click(f.form.btnAssignShortcut);
    EXPECT_EQ(f.ShortCutOf("actionSave"), None);
    EXPECT_EQ(f.ShortCutOf("actionOpen"), CtrlO);
    EXPECT_EQ(f.ShortCutOf("actionSaveAs"), ShiftCtrlS);
    EXPECT_EQ(f.ShortCutOf("actionUndo"), Ctrl | 'Z');
    f.form.close();
  });
  // The close button writes the file too.
  EXPECT_NE(ReadFile(f.path).find("<Shortcut Name=\"actionSave\" Value=\"\"/>"), std::string::npos);
}

// The main window's shortcuts stay in force while the field has the
// focus, so the holder is found and an assignment outlives the dialog.
TEST(TfrmShortcuts, TheFieldLeavesTheMainWindowsShortcutsInForce) {
  OMBRISK_NEED_DISPLAY();
  KShortcutSuspension& suspension = KShortcutSuspension::Instance();
  ASSERT_FALSE(suspension.Registered()) << "another case of the program registered its lists";
  SettingsFixture s;
  QWidget mainWindow;
  auto* list = new KActionList(&mainWindow);
  list->Add("actionOpen", "Open", "File", CtrlO);
  list->Add("actionSave", "Save", "File", CtrlS);
  suspension.RegisterActionLists(&mainWindow);
  const int depth = suspension.Depth();
  KSettingsStore::Window window = s.Window();
  window.actions = list;
  TfrmShortcuts form;
  RunModal(
      form, [&] { return form.Execute(s.path, window); },
      [&] {
        ClickRow(form, "actionSave");
        form.edtShortcut->setFocus();
        QTest::keyClick(form.edtShortcut, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(suspension.Depth(), depth);
        EXPECT_EQ(form.lblAssignedAction->Caption(), "File - Open");
        Click(form.btnAssignShortcut);
        form.edtShortcut->setFocus();
        form.close();
      });
  EXPECT_EQ(suspension.Depth(), depth);
  EXPECT_EQ(list->Find("actionSave")->ShortCut(), CtrlO);
  EXPECT_EQ(list->Find("actionOpen")->ShortCut(), None);
  EXPECT_NE(ReadFile(s.path).find("<Shortcut Name=\"actionSave\" Value=\"Ctrl+O\"/>"),
            std::string::npos);
}

// Reset asks first; Yes gives the 66 defaults and nothing else.
TEST(TfrmShortcuts, ResetGivesExactlyTheDefaults) {
  OMBRISK_NEED_DISPLAY();
  SettingsFixture s;
  const auto& table = TfrmShortcuts::DefaultShortcuts();
  ASSERT_EQ(table.size(), 66u);
  // Every action of the table, with another shortcut than its default.
  int n = 0;
  for (const auto& row : table) {
    s.actions.Add(row.name, row.name, "Any",
                  static_cast<std::uint16_t>(Alt | Ctrl | (0x70 + n++ % 24)));
  }
  s.actions.Add("actionImportGeometry", "Import geometry", "File", Ctrl | 'I');
  s.actions.Add("actionObjectListChange", "Objects list change", "Objects", Alt | 'L')->SetTag(1);
  InstallQuestionHandler();
  KScriptedPrompter prompter;
  prompter.Answer(KPrompter::No);
  prompter.Answer(KPrompter::Yes);
  TfrmShortcuts form;
  std::vector<std::uint16_t> before;
  RunModal(
      form, [&] { return form.Execute(s.path, s.Window()); },
      [&] {
        for (int i = 0; i < s.actions.Count(); ++i) before.push_back(s.actions.At(i)->ShortCut());
        Click(form.btnResetAllShortcuts);
        for (int i = 0; i < s.actions.Count(); ++i) {
          EXPECT_EQ(s.actions.At(i)->ShortCut(), before[static_cast<std::size_t>(i)]);
        }
        Click(form.btnResetAllShortcuts);
        EXPECT_EQ(form.edtShortcut->text().toStdString(),
                  ShortCutToText(
                      form.Actions()[static_cast<std::size_t>(form.lstActions->GetSelectedID())]
                          ->ShortCut()));
        form.close();
      });
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_EQ(prompter.asked[0].message.text, "Are you sure ?");
  EXPECT_EQ(prompter.asked[0].message.caption, "Question");
  EXPECT_EQ(prompter.asked[0].owner, &form);
  SetQuestionHandler(nullptr);

  namespace VK = KVirtualKey;
  const std::vector<std::pair<const char*, int>> spotChecks = {
      {"actionWireframeRenderMode", Shift | 'W'},
      {"actionPublishScript", Shift | VK::F12},
      {"actionSaveAs", Shift | Ctrl | 'S'},
      {"actionSwitchMaterialAndGeometry", Ctrl | VK::Grave},
      {"actionGoToFirstFrame", Shift | VK::BracketLeft},
      {"actionNextKeyframe", VK::BracketRight},
      {"actionPreviousFrame", VK::Comma},
      {"actionNextFrame", VK::Period},
      {"actionSetFocusToView", VK::Escape},
      {"actionKeyboardShortucts", Shift | Ctrl | Alt | 'K'},
      {"actionSelectObject", '6'},
      {"actionImportGeometry", None},
      {"actionObjectListChange", Alt | 'L'},
  };
  for (const auto& [name, shortCut] : spotChecks) {
    EXPECT_EQ(s.actions.Find(name)->ShortCut(), shortCut) << name;
  }
  std::set<std::uint16_t> given;
  for (const auto& row : table) {
    const std::uint16_t shortCut = s.actions.Find(row.name)->ShortCut();
    EXPECT_NE(shortCut, None) << row.name << " \"" << row.text << "\" names no key";
    given.insert(shortCut);
  }
  EXPECT_EQ(given.size(), 66u) << "two defaults share a shortcut";
}

}  // namespace
