// Actions with their menu items and buttons, and the window's shortcut
// keys, on real widgets.

#include "platform/kaction.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "platform/kactionlink.h"
#include "platform/kactionlist.h"
#include "platform/kactionmenuitem.h"
#include "platform/kmenutitle.h"
#include "platform/kshortcutdispatcher.h"
#include "platform/kshortcutsuspension.h"
#include "platform/kshortcuttext.h"
#include "support/glharness.h"

namespace {

using namespace KShortCut;

// A button that follows its action, as the program's own buttons do.
class LinkedButton : public QPushButton, public KActionLink {
 public:
  explicit LinkedButton(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] {
      if (KAction* action = Action()) action->Execute();
    });
  }
  void ActionChanged(const KAction& action) override {
    setText(QString::fromStdString(action.Caption()));
    setEnabled(action.Enabled());
    setCheckable(action.AutoCheck() || action.Checked());
    setChecked(action.Checked());
  }
};

// A main window: a menu bar, a text field that has the focus and a button,
// its action list and its shortcut dispatch.
class ActionWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    OMBRISK_NEED_DISPLAY();
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    bar_ = new QMenuBar(window_.get());
    bar_->setNativeMenuBar(false);
    layout->setMenuBar(bar_);
    edit_ = new QLineEdit(window_.get());
    layout->addWidget(edit_);
    button_ = new LinkedButton(window_.get());
    layout->addWidget(button_);
    actions_ = new KActionList(window_.get());
    dispatcher_ = new KShortcutDispatcher(window_.get());
    dispatcher_->AddActionList(actions_);
    window_->resize(300, 200);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), kEventMs));
    // The active window, as the user's is: Qt's own shortcuts (a menu
    // bar's mnemonics) are live only there.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get(), kEventMs));
    edit_->setFocus();
  }

  // A counting action.
  KAction* Add(const std::string& name, std::uint16_t shortCut, KActionList* list = nullptr) {
    KAction* action = (list ? list : actions_)->Add(name, name, "Test", shortCut);
    action->OnExecute = [this](KAction& sender) { fired_.push_back(sender.Name()); };
    return action;
  }

  // Presses a key as the window system delivers it: to the window, which
  // hands it to its focused control.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window_->windowHandle(), key, modifiers);
  }

  // Opens the menu and clicks the item.
  void Choose(QMenu* menu, QAction* item) {
    menu->popup(window_->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, kEventMs));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
    QTest::qWait(10);
    menu->hide();
  }

  std::unique_ptr<QWidget> window_;
  QMenuBar* bar_ = nullptr;
  QLineEdit* edit_ = nullptr;
  LinkedButton* button_ = nullptr;
  KActionList* actions_ = nullptr;
  KShortcutDispatcher* dispatcher_ = nullptr;
  std::vector<std::string> fired_;
};

TEST_F(ActionWindow, StateReachesEveryMenuItemAndButton) {
  KAction* snap = Add("actionSnap", 'S');
  snap->SetAutoCheck(true);
  QMenu* menu = AddMenuTitle(bar_, "Timeline");
  QAction* item = KActionMenuItem::AddTo(menu, snap);
  QMenu* other = AddMenuTitle(bar_, "Tools");
  QAction* second = KActionMenuItem::AddTo(other, snap);
  button_->SetAction(snap);
  EXPECT_EQ(item->text(), "actionSnap\tS");
  EXPECT_EQ(button_->text(), "actionSnap");

  snap->SetEnabled(false);
  EXPECT_FALSE(item->isEnabled());
  EXPECT_FALSE(second->isEnabled());
  EXPECT_FALSE(button_->isEnabled());
  // Disabled, it fires from nowhere; the key goes on to the text field.
  Press(Qt::Key_S);
  item->trigger();
  EXPECT_FALSE(snap->Execute());
  EXPECT_TRUE(fired_.empty());
  EXPECT_EQ(edit_->text(), "s");

  snap->SetEnabled(true);
  snap->SetChecked(true);
  EXPECT_TRUE(item->isEnabled() && button_->isEnabled());
  EXPECT_TRUE(item->isChecked() && second->isChecked() && button_->isChecked());
  snap->SetCaption("Snap");
  snap->SetShortCut(Shift | Ctrl | 'S');
  EXPECT_EQ(item->text(), "Snap\tShift+Ctrl+S");
  EXPECT_EQ(button_->text(), "Snap");
  snap->SetShortCut(None);
  EXPECT_EQ(item->text(), "Snap");
}

TEST_F(ActionWindow, FiresFromTheKeyTheMenuAndTheButtonAlike) {
  KAction* snap = Add("actionSnap", 'S');
  snap->SetAutoCheck(true);
  QMenu* menu = AddMenuTitle(bar_, "Timeline");
  QAction* item = KActionMenuItem::AddTo(menu, snap);
  button_->SetAction(snap);

  // The key is the action's before the focused text field's.
  Press(Qt::Key_S);
  EXPECT_EQ(fired_.size(), 1u);
  EXPECT_TRUE(snap->Checked());
  EXPECT_TRUE(item->isChecked() && button_->isChecked());
  EXPECT_EQ(edit_->text(), "");

  Choose(menu, item);
  EXPECT_EQ(fired_.size(), 2u);
  EXPECT_FALSE(snap->Checked());
  EXPECT_FALSE(item->isChecked() || button_->isChecked());

  QTest::mouseClick(button_, Qt::LeftButton);
  EXPECT_EQ(fired_.size(), 3u);
  EXPECT_TRUE(snap->Checked());
  EXPECT_TRUE(item->isChecked() && button_->isChecked());

  // A checked action without auto-check keeps its state when its item,
  // which Qt turns over by itself, is chosen.
  KAction* fixed = Add("actionFixed", None);
  fixed->SetChecked(true);
  QAction* fixedItem = KActionMenuItem::AddTo(menu, fixed);
  Choose(menu, fixedItem);
  EXPECT_EQ(fired_.back(), "actionFixed");
  EXPECT_TRUE(fixed->Checked());
  EXPECT_TRUE(fixedItem->isChecked());

  // A key no action has goes on to the field (the button took the focus).
  edit_->setFocus();
  Press(Qt::Key_X);
  EXPECT_EQ(edit_->text(), "x");
}

TEST_F(ActionWindow, TheFirstEnabledActionOfAShortcutFires) {
  KAction* first = Add("first", Ctrl | 'D');
  KAction* second = Add("second", Ctrl | 'D');
  auto* more = new KActionList(window_.get());
  dispatcher_->AddActionList(more);
  Add("third", Ctrl | 'D', more);
  QMenu* menu = AddMenuTitle(bar_, "Edit");
  KActionMenuItem::AddTo(menu, first);
  KActionMenuItem::AddTo(menu, second);

  Press(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(fired_, std::vector<std::string>({"first"}));
  first->SetEnabled(false);
  Press(Qt::Key_D, Qt::ControlModifier);
  second->SetEnabled(false);
  Press(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(fired_, std::vector<std::string>({"first", "second", "third"}));
  // Modifiers are part of the shortcut.
  Press(Qt::Key_D);
  Press(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(fired_.size(), 3u);
}

// A key whose actions are all disabled is offered to the owner with the
// first of them, which may take it; a key an enabled action has, or one
// typed into a text field, is not offered.
TEST_F(ActionWindow, AKeyOfDisabledActionsOnlyIsOfferedToTheOwner) {
  KAction* first = Add("first", '3');
  KAction* second = Add("second", '3');
  std::vector<std::string> offered;
  bool take = true;
  dispatcher_->OnDisabledKey = [&](KAction& action) {
    offered.push_back(action.Name());
    return take;
  };
  first->SetEnabled(false);
  Press(Qt::Key_3);
  EXPECT_EQ(fired_, std::vector<std::string>({"second"}));
  EXPECT_TRUE(offered.empty());

  second->SetEnabled(false);
  Press(Qt::Key_3);
  EXPECT_TRUE(offered.empty()) << "typed into the field";
  EXPECT_EQ(edit_->text(), "3");

  // The button has the focus: the key is offered; taken, the button does
  // not see it.
  button_->setFocus();
  int buttonKeys = 0;
  struct KeyCount : QObject {
    int* count;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::KeyPress) ++*count;
      return false;
    }
  } counter;
  counter.count = &buttonKeys;
  button_->installEventFilter(&counter);
  Press(Qt::Key_3);
  EXPECT_EQ(offered, std::vector<std::string>({"first"}));
  EXPECT_EQ(buttonKeys, 0);
  take = false;
  Press(Qt::Key_3);
  EXPECT_EQ(offered.size(), 2u);
  EXPECT_EQ(buttonKeys, 1) << "a key the owner leaves goes on to the control";
  EXPECT_EQ(fired_.size(), 1u);
  button_->removeEventFilter(&counter);
}

TEST_F(ActionWindow, ActionsInNoMenuAndAltLettersFire) {
  // The menu bar's titles take no Alt+letter: Alt+F stays the action's.
  QMenu* file = AddMenuTitle(bar_, "&File");
  EXPECT_EQ(file->title(), "File");
  EXPECT_EQ(AddMenuTitle(bar_, "Save && close")->title(), "Save && close");
  KActionMenuItem::AddTo(file, Add("actionOpen", Ctrl | 'O'));
  Add("actionFrontView", Alt | 'F');
  Add("actionGoToFirstFrame", Shift | KVirtualKey::BracketLeft);
  Add("actionCenterPivotPointToObject", Shift | '6');
  Add("actionSwitchMaterialAndGeometry", Ctrl | KVirtualKey::Grave);
  Add("actionSetFocusToView", KVirtualKey::Escape);

  Press(Qt::Key_F, Qt::AltModifier);
  Press(Qt::Key_BraceLeft, Qt::ShiftModifier);
  Press(Qt::Key_AsciiCircum, Qt::ShiftModifier);
  Press(Qt::Key_QuoteLeft, Qt::ControlModifier);
  Press(Qt::Key_Escape);
  Press(Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(fired_,
            std::vector<std::string>(
                {"actionFrontView", "actionGoToFirstFrame", "actionCenterPivotPointToObject",
                 "actionSwitchMaterialAndGeometry", "actionSetFocusToView", "actionOpen"}));
  // Another window's keys are its own.
  QWidget dialog;
  auto* field = new QLineEdit(&dialog);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kEventMs));
  field->setFocus();
  QTest::keyClick(dialog.windowHandle(), Qt::Key_F, Qt::AltModifier);
  QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
  EXPECT_EQ(fired_.size(), 6u);
}

TEST_F(ActionWindow, SuspendedShortcutsLeaveTheKeysToTheTextField) {
  Add("actionSnap", 'S');
  Add("actionSetFocusToView", KVirtualKey::Escape);
  KShortcutSuspension suspension;
  suspension.RegisterActionLists(edit_);
  {
    KSuspendedShortcuts typing(suspension);
    Press(Qt::Key_S);
    Press(Qt::Key_Escape);
  }
  EXPECT_EQ(edit_->text(), "s");
  EXPECT_EQ(fired_, std::vector<std::string>({"actionSetFocusToView"}));
  Press(Qt::Key_S);
  EXPECT_EQ(fired_.back(), "actionSnap");
  EXPECT_EQ(edit_->text(), "s");
}

// Counts the focus leaving a widget.
class FocusOutCount : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) ++count;
    return false;
  }
};

// Of the keys with Ctrl, a text field keeps those it uses (copy); the others
// run their commands even while the shortcuts are suspended for the field,
// whose entry ends first: its focus goes and comes back.
TEST_F(ActionWindow, KeysWithCtrlAreTheFieldsOrElseTheirCommandsWhileSuspended) {
  Add("actionCopyKeyframeValues", Ctrl | 'C');
  Add("actionSave", Ctrl | 'S');
  Add("actionSnap", 'S');
  KShortcutSuspension& suspension = KShortcutSuspension::Instance();
  suspension.RegisterActionLists(edit_);
  FocusOutCount outs;
  edit_->installEventFilter(&outs);
  edit_->setText("abc");
  edit_->selectAll();
  {
    KSuspendedShortcuts typing(suspension);
    Press(Qt::Key_C, Qt::ControlModifier);
    Press(Qt::Key_S);
    EXPECT_EQ(outs.count, 0);
    Press(Qt::Key_S, Qt::ControlModifier);
  }
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "abc");
  EXPECT_EQ(edit_->text(), "s");
  EXPECT_EQ(fired_, std::vector<std::string>({"actionSave"}));
  EXPECT_EQ(outs.count, 1);
  EXPECT_TRUE(edit_->hasFocus());
  // Without a field, Ctrl+C is the command's.
  button_->setFocus();
  Press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(fired_.back(), "actionCopyKeyframeValues");
  edit_->removeEventFilter(&outs);
}

TEST_F(ActionWindow, LinksEndWithEitherSide) {
  auto action = std::make_unique<KAction>("actionSave");
  int runs = 0;
  action->OnExecute = [&runs](KAction&) { ++runs; };
  QMenu* menu = AddMenuTitle(bar_, "File");
  QAction* item = KActionMenuItem::AddTo(menu, action.get());
  button_->SetAction(action.get());
  {
    LinkedButton extra(window_.get());
    extra.SetAction(action.get());
    EXPECT_EQ(action->Links().size(), 3u);
  }
  EXPECT_EQ(action->Links().size(), 2u);
  delete item;
  EXPECT_EQ(action->Links().size(), 1u);
  // A handler that rebuilds the menu takes the chosen item away with it.
  KAction* rebuild = Add("actionRebuild", None);
  rebuild->OnExecute = [menu](KAction&) { menu->clear(); };
  KActionMenuItem::AddTo(menu, rebuild)->trigger();
  EXPECT_TRUE(menu->actions().isEmpty());
  EXPECT_TRUE(rebuild->Links().empty());
  action.reset();
  EXPECT_EQ(button_->Action(), nullptr);
  QTest::mouseClick(button_, Qt::LeftButton);
  EXPECT_EQ(runs, 0);
}

}  // namespace
