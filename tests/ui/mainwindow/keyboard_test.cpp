// The keyboard in the window's pop-ups and fields, pressed as a person
// presses it (the keys go to the window that has the keyboard): a pop-up
// takes the keyboard when it opens, its field focused with the text
// selected, Enter applies and Esc closes; a field keeps the keys that type
// and leaves the window its commands of Ctrl; Delete in the object list
// deletes.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QWindow>

#include "history/khistory.h"
#include "mainwindowfixture.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "platform/kshortcutsuspension.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "ui/controls/kimagetreeview.h"
#include "ui/controls/kobjectlist.h"
#include "ui/controls/kspinedit.h"
#include "ui/controls/ktextedit.h"

namespace {

class KeyboardTest : public MainWindowTest {
 protected:
  // Whether the window (a pop-up or the main window) takes the keyboard.
  static bool KeyboardIn(const QWidget* popupOrWindow) {
    return QTest::qWaitFor(
        [&] { return QGuiApplication::focusWindow() == popupOrWindow->windowHandle(); }, kEventMs);
  }
  // Keys pressed into whichever window has the keyboard.
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(QGuiApplication::focusWindow(), key, modifiers);
    QApplication::processEvents();
  }
  static void TypeText(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
      QTest::keyClick(QGuiApplication::focusWindow(), *c);
    }
    QApplication::processEvents();
  }
  static KInnerEdit* FocusedField() {
    return dynamic_cast<KInnerEdit*>(QApplication::focusWidget());
  }
  unsigned Box() {
    Action(KCommand::CreateBox).Execute();
    return Scene().Selection().GetId();
  }
  const std::string& NameOf(unsigned id) {
    return Scene().GetGeometryInstance(id)->Parameters.Name;
  }
  // The size of the selected box.
  float Size() {
    const auto* creator = Scene().GetSelected<KGeometryResourceBoxCreator>();
    return creator != nullptr ? creator->GetParameters().Size : -1;
  }
  // The widget or the control around it has the name.
  static bool Named(const QWidget* widget, const char* name) {
    return widget != nullptr &&
           (widget->objectName() == name ||
            (widget->parentWidget() != nullptr && widget->parentWidget()->objectName() == name));
  }
  // The keyboard in the active view, as after a click into it.
  void KeysToTheView() {
    window->Host().ActiveView()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(KeyboardIn(window.get()));
  }
  KInnerEdit* FieldOf(const char* name) {
    return FindControl<KSpinEditBase>(*window, name)->Edit();
  }
  // A click into the field, as a person gives it the keyboard.
  static void ClickInto(KInnerEdit* field) {
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, field->height() / 2));
    QApplication::processEvents();
  }
};

TEST_F(KeyboardTest, EachPopUpTakesTheKeyboardEnterAppliesAndEscCloses) {
  const unsigned box = Box();
  const std::string name = NameOf(box);
  auto* rename = FindControl<KHintWindow>(*window, "wndRename");
  auto* clone = FindControl<KHintWindow>(*window, "wndClone");
  auto* goToFrame = FindControl<KHintWindow>(*window, "hwGoToFrame");
  // Opens the pop-up from the view's keys or the list's double click and
  // expects its field to have the keyboard with the whole text selected.
  const auto opens = [&](KHintWindow* popup, const std::function<void()>& open, const char* field,
                         const std::string& text) {
    KeysToTheView();
    open();
    ASSERT_TRUE(popup->isVisible());
    ASSERT_TRUE(KeyboardIn(popup)) << field;
    ASSERT_TRUE(Named(FocusedField(), field)) << field;
    EXPECT_EQ(FocusedField()->selectedText().toStdString(), text) << field;
  };

  // Rename: the typed name replaces the selected one, Enter renames; Esc
  // closes without renaming.
  const std::size_t steps = window->Host().History()->GetUndoCount();
  opens(
      rename, [&] { window->ObjectList().List()->Tree()->OnDblClick(nullptr); }, "edtRenameName",
      name);
  TypeText("Crate 6");
  EXPECT_EQ(Action(KCommand::SelectObject).Checked(), false) << "6 reached Select";
  Press(Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rename->isVisible(); }, kEventMs));
  EXPECT_EQ(NameOf(box), "Crate 6");
  EXPECT_EQ(window->Host().History()->GetUndoCount(), steps + 1);
  EXPECT_TRUE(KeyboardIn(window.get()));
  opens(
      rename, [&] { window->ObjectList().ShowRenamePopup(); }, "edtRenameName", "Crate 6");
  TypeText("x");
  Press(Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rename->isVisible(); }, kEventMs));
  EXPECT_EQ(NameOf(box), "Crate 6");
  EXPECT_TRUE(KeyboardIn(window.get()));

  // Clone with Ctrl+D from the view: Enter clones under the typed name.
  opens(
      clone, [&] { Press(Qt::Key_D, Qt::ControlModifier); }, "edtCloneName", "Crate 6");
  TypeText("Copy");
  Press(Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !clone->isVisible(); }, kEventMs));
  ASSERT_EQ(Scene().Objects().Instances().size(), 2u);
  EXPECT_EQ(NameOf(Scene().Selection().GetId()), "Copy");

  // Go to frame with Alt+G: the frame typed and Enter.
  opens(
      goToFrame, [&] { Press(Qt::Key_G, Qt::AltModifier); }, "edtFrame", "1");
  TypeText("12");
  Press(Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !goToFrame->isVisible(); }, kEventMs));
  EXPECT_EQ(Scene().GetCurrentFrame(), 12);

  // The group pop-up has no field: its first list has the keyboard, Esc
  // closes it, and Enter applies wherever the focus is.
  auto* group = FindControl<KHintWindow>(*window, "wndGroup");
  Scene().SelectObject(box, nullptr);
  Scene().AddToSelection(Scene().Objects().Instances().rbegin()->first, nullptr);
  Action(KCommand::GroupGeometry).Execute();
  ASSERT_NE(Scene().GetSelected<KGeometryGroup>(), nullptr);
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
    KeysToTheView();
    Action(KCommand::ModifyGeometryGroup).Execute();
    ASSERT_TRUE(KeyboardIn(group));
    EXPECT_EQ(QApplication::focusWidget(), FindControl<QWidget>(*window, "lbGroupMembers"));
    const std::size_t before = window->Host().History()->GetUndoCount();
    Press(key);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !group->isVisible(); }, kEventMs)) << key;
    EXPECT_EQ(window->Host().History()->GetUndoCount(), before) << "the members stay as they were";
  }
  EXPECT_EQ(KShortcutSuspension::Instance().Depth(), 0);
}

// T puts the keyboard in no field of the timeline layout, and T again
// leaves the layout with the name as it was. The name field clicked into
// takes the keys that type (S is no Snap, T no layout), and the window's
// shortcuts come back once the field is left.
TEST_F(KeyboardTest, TheTimelineLayoutsNameFieldTakesTheKeysThatTypeOnceClickedInto) {
  const unsigned box = Box();
  const std::string name = NameOf(box);
  KeysToTheView();
  Press(Qt::Key_T);
  ASSERT_TRUE(QTest::qWaitFor([&] { return FindControl<QWidget>(*window, "pnlViews")->isHidden(); },
                              kEventMs));
  EXPECT_EQ(FocusedField(), nullptr) << "the keyboard is in a field";
  Press(Qt::Key_T);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !(FindControl<QWidget>(*window, "pnlViews")->isHidden()); }, kEventMs))
      << "T stays in the layout";
  EXPECT_EQ(NameOf(box), name);

  Press(Qt::Key_T);
  KInnerEdit* field = nullptr;
  for (KTextEdit* edit : window->findChildren<KTextEdit*>("edtObjectName")) {
    if (edit->isVisible()) field = edit->Edit();
  }
  ASSERT_NE(field, nullptr);
  ClickInto(field);
  ASSERT_EQ(FocusedField(), field);
  Press(Qt::Key_A, Qt::ControlModifier);
  TypeText("ast");
  EXPECT_EQ(NameOf(box), "ast");
  EXPECT_FALSE(Action(KCommand::Snap).Checked());
  EXPECT_TRUE(FindControl<QWidget>(*window, "pnlViews")->isHidden()) << "T left the layout";
  // Esc leaves the field; the letters are shortcuts again.
  Press(Qt::Key_Escape);
  Press(Qt::Key_S);
  EXPECT_TRUE(Action(KCommand::Snap).Checked());
  Press(Qt::Key_S);
  Press(Qt::Key_T);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !(FindControl<QWidget>(*window, "pnlViews")->isHidden()); }, kEventMs));
}

// A value typed and applied with Enter: Ctrl+Z takes it back, even as the
// first step of a history, Ctrl+Shift+Z brings it again; typing not yet
// applied is the field's own to undo, and so are copy and paste. Ctrl+S
// saves from the field and Ctrl+N starts a new scene from it.
TEST_F(KeyboardTest, TheCommandsOfCtrlWorkFromAField) {
  Box();
  const std::string path = Home() + "/fields.omb";
  prompter.ChooseFile(path);
  Action(KCommand::SaveAs).Execute();
  window->Host().History()->Clear();
  window->Host().UpdateUndoActions();
  const float size = Size();
  ASSERT_GT(size, 0);
  KInnerEdit* field = FieldOf("edtBoxSize");
  ClickInto(field);
  ASSERT_EQ(QApplication::focusWidget(), field);
  Press(Qt::Key_A, Qt::ControlModifier);
  TypeText("3");
  Press(Qt::Key_Return);
  EXPECT_FLOAT_EQ(Size(), 3);
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FLOAT_EQ(Size(), size);
  EXPECT_EQ(field->text(), KFloatSpinEdit::Format(size));
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, kEventMs))
      << "the field keeps the keyboard";
  Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FLOAT_EQ(Size(), 3);

  // Typed, not applied: Ctrl+Z takes the typing back with the value.
  const std::size_t steps = window->Host().History()->GetUndoCount();
  Press(Qt::Key_A, Qt::ControlModifier);
  TypeText("7");
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(field->text(), KFloatSpinEdit::Format(3));
  EXPECT_FLOAT_EQ(Size(), 3);
  EXPECT_EQ(window->Host().History()->GetUndoCount(), steps);
  Press(Qt::Key_A, Qt::ControlModifier);
  Press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), KFloatSpinEdit::Format(3));

  // Ctrl+S from the field saves what it holds; Ctrl+N then finds nothing
  // to ask about.
  TypeText("4");
  Press(Qt::Key_Return);
  Press(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(Scene().IsModified());
  const std::size_t asked = prompter.asked.size();
  Press(Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(prompter.asked.size(), asked);
  EXPECT_TRUE(Scene().Objects().Instances().empty());
  ASSERT_TRUE(window->Documents().OpenScene(path));
  ASSERT_EQ(Scene().Objects().Instances().size(), 1u);
  Scene().SelectObject(Scene().Objects().Instances().begin()->first, nullptr);
  EXPECT_FLOAT_EQ(Size(), 4);
}

TEST_F(KeyboardTest, DeleteInTheObjectListDeletesTheSelection) {
  Box();
  KImageTreeView* tree = window->ObjectList().List()->Tree();
  // A click on the selected row gives the list the keyboard.
  QTest::mouseClick(tree, Qt::LeftButton, {}, QPoint(40, tree->RowHeight() / 2));
  QApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == tree; }, kEventMs));
  Press(Qt::Key_Delete);
  EXPECT_TRUE(Scene().Objects().Instances().empty());
  Action(KCommand::Undo).Execute();
  EXPECT_EQ(Scene().Objects().Instances().size(), 1u);
}

}  // namespace
