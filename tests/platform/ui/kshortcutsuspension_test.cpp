// Taking the actions' shortcuts away while the user types, and giving them
// back.

#include "platform/kshortcutsuspension.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "platform/kactionlist.h"
#include "platform/kshortcuttext.h"
#include "support/glharness.h"

namespace {

using namespace KShortCut;
namespace VK = KVirtualKey;

// A main window with two action lists, a control deep in its panels, and a
// suspension of the test's own (the process's one is registered once a run).
class ActionShortcutSuspension : public ::testing::Test {
 protected:
  void SetUp() override {
    OMBRISK_NEED_DISPLAY();
    window_ = std::make_unique<QWidget>();
    lists_[0] = new KActionList(window_.get());
    auto* panel = new QFrame(window_.get());
    auto* inner = new QFrame(panel);
    control_ = new QWidget(inner);
    lists_[1] = new KActionList(window_.get());
    esc_ = lists_[0]->Add("actionSetFocusToView", "Focus", "View", VK::Escape);
    f5_ = lists_[0]->Add("actionTestMovie", "Test movie", "Publish", VK::F1 + 4);
    ctrlF5_ = lists_[0]->Add("actionCtrlF5", "Ctrl+F5", "Test", Ctrl | (VK::F1 + 4));
    snap_ = lists_[0]->Add("actionSnap", "Snap", "Timeline", 'S');
    objectList_ = lists_[0]->Add("actionObjectListChange", "Objects list change", "Scene", 'L');
    objectList_->SetTag(1);
    shiftF12_ = lists_[1]->Add("actionPublishScript", "Publish script", "Publish", Shift | VK::F12);
    copy_ = lists_[1]->Add("actionCopyKeyframeValues", "Copy", "Edit", Ctrl | 'C');
    none_ = lists_[1]->Add("actionNone", "None", "Edit", None);
    suspension_.RegisterActionLists(control_);
  }

  // The shortcuts of every action, in list order.
  std::vector<std::uint16_t> ShortCuts() const {
    std::vector<std::uint16_t> all;
    for (KActionList* list : lists_) {
      for (int i = 0; i < list->Count(); ++i) all.push_back(list->At(i)->ShortCut());
    }
    return all;
  }
  std::vector<std::uint16_t> Kept() const {
    return {VK::Escape, VK::F1 + 4, Ctrl | (VK::F1 + 4), None, None, Shift | VK::F12, None, None};
  }

  std::unique_ptr<QWidget> window_;
  QWidget* control_ = nullptr;
  KActionList* lists_[2] = {};
  KAction* esc_ = nullptr;
  KAction* f5_ = nullptr;
  KAction* ctrlF5_ = nullptr;
  KAction* snap_ = nullptr;
  KAction* objectList_ = nullptr;
  KAction* shiftF12_ = nullptr;
  KAction* copy_ = nullptr;
  KAction* none_ = nullptr;
  KShortcutSuspension suspension_;
};

TEST_F(ActionShortcutSuspension, NestedKeepsEscAndFunctionKeysUntilTheOutermostRestore) {
  const std::vector<std::uint16_t> all = ShortCuts();
  suspension_.Suspend();
  EXPECT_EQ(ShortCuts(), Kept());
  suspension_.Suspend();
  EXPECT_EQ(suspension_.Depth(), 2);
  suspension_.Restore();
  EXPECT_EQ(ShortCuts(), Kept());
  suspension_.Restore();
  EXPECT_EQ(ShortCuts(), all);
  EXPECT_EQ(snap_->ShortCut(), 'S');
  EXPECT_EQ(copy_->ShortCut(), Ctrl | 'C');
  // The tags are the owner's: the action the settings file leaves out keeps
  // its mark, the others stay 0.
  EXPECT_EQ(objectList_->Tag(), 1);
  EXPECT_EQ(snap_->Tag(), 0);
  EXPECT_EQ(esc_->Tag(), 0);
  // Suspending again works as the first time.
  suspension_.Suspend();
  EXPECT_EQ(ShortCuts(), Kept());
  suspension_.Restore();
  EXPECT_EQ(ShortCuts(), all);
}

TEST_F(ActionShortcutSuspension, AnUnpairedRestoreChangesNothing) {
  const std::vector<std::uint16_t> all = ShortCuts();
  suspension_.Restore();
  suspension_.Restore();
  EXPECT_EQ(suspension_.Depth(), 0);
  EXPECT_EQ(ShortCuts(), all);
  // The next suspension takes effect at once and one restore ends it.
  suspension_.Suspend();
  EXPECT_EQ(ShortCuts(), Kept());
  suspension_.Restore();
  EXPECT_EQ(ShortCuts(), all);
}

TEST_F(ActionShortcutSuspension, TheGuardRestoresOnEveryWayOut) {
  const std::vector<std::uint16_t> all = ShortCuts();
  auto returnEarly = [&](bool early) {
    KSuspendedShortcuts guard(suspension_);
    EXPECT_EQ(ShortCuts(), Kept());
    if (early) return 1;
    {
      KSuspendedShortcuts nested(suspension_);
      EXPECT_EQ(suspension_.Depth(), 2);
    }
    EXPECT_EQ(ShortCuts(), Kept());
    return 2;
  };
  EXPECT_EQ(returnEarly(true), 1);
  EXPECT_EQ(ShortCuts(), all);
  EXPECT_EQ(returnEarly(false), 2);
  EXPECT_EQ(ShortCuts(), all);
  try {
    KSuspendedShortcuts guard(suspension_);
    throw std::runtime_error("edit failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(suspension_.Depth(), 0);
  EXPECT_EQ(ShortCuts(), all);
}

TEST_F(ActionShortcutSuspension, RegistersTheControlsWindowOnce) {
  // Only the lists of the control's window, found from deep in its panels;
  // a second registration from another window adds nothing.
  QWidget other;
  auto* otherList = new KActionList(&other);
  KAction* otherAction = otherList->Add("actionOther", "Other", "Test", 'O');
  EXPECT_TRUE(suspension_.Registered());
  suspension_.RegisterActionLists(&other);
  suspension_.Suspend();
  EXPECT_EQ(otherAction->ShortCut(), 'O');
  EXPECT_EQ(snap_->ShortCut(), None);
  // An action that joins a list while suspended keeps its own shortcut at
  // the restore; a list gone meanwhile is passed over.
  KAction* late = lists_[1]->Add("actionLate", "Late", "Test", 'Q');
  delete lists_[0];
  lists_[0] = nullptr;
  suspension_.Restore();
  EXPECT_EQ(late->ShortCut(), 'Q');
  EXPECT_EQ(copy_->ShortCut(), Ctrl | 'C');
}

TEST_F(ActionShortcutSuspension, AWindowMadeAfterTheRegisteredOneIsGoneRegistersItsOwn) {
  window_.reset();
  QWidget next;
  auto* list = new KActionList(&next);
  KAction* move = list->Add("actionMoveObject", "Move object", "Tools", '3');
  suspension_.RegisterActionLists(&next);
  suspension_.Suspend();
  EXPECT_EQ(move->ShortCut(), None);
  suspension_.Restore();
  EXPECT_EQ(move->ShortCut(), '3');
}

TEST_F(ActionShortcutSuspension, AnswersEachActionsOwnShortcutWhileSuspended) {
  const std::vector<std::uint16_t> all = ShortCuts();
  auto own = [&] {
    std::vector<std::uint16_t> shortCuts;
    for (KActionList* list : lists_) {
      for (int i = 0; i < list->Count(); ++i) {
        shortCuts.push_back(suspension_.ShortCutOf(*list->At(i)));
      }
    }
    return shortCuts;
  };
  EXPECT_EQ(own(), all);
  suspension_.Suspend();
  suspension_.Suspend();
  EXPECT_EQ(own(), all);
  // One that joins meanwhile has only its own.
  KAction* late = lists_[1]->Add("actionLate", "Late", "Test", 'Q');
  EXPECT_EQ(suspension_.ShortCutOf(*late), 'Q');
  suspension_.Restore();
  EXPECT_EQ(suspension_.ShortCutOf(*snap_), 'S');
  suspension_.Restore();
  EXPECT_EQ(suspension_.ShortCutOf(*snap_), 'S');
  EXPECT_EQ(snap_->ShortCut(), 'S');
  // An action of no registered list answers the shortcut it has.
  suspension_.Suspend();
  KAction loose("actionLoose");
  loose.SetShortCut('W');
  EXPECT_EQ(suspension_.ShortCutOf(loose), 'W');
  suspension_.Restore();
}

TEST_F(ActionShortcutSuspension, TheProcessWideFunctionsShareOneSuspension) {
  // The process's own suspension, over a window of its own.
  QWidget window;
  auto* list = new KActionList(&window);
  KAction* snap = list->Add("actionSnap", "Snap", "Timeline", 'S');
  RegisterActionLists(&window);
  SuspendActionShortcuts();
  {
    KSuspendedShortcuts guard;
    EXPECT_EQ(KShortcutSuspension::Instance().Depth(), 2);
  }
  EXPECT_EQ(snap->ShortCut(), None);
  RestoreActionShortcuts();
  EXPECT_EQ(snap->ShortCut(), 'S');
  EXPECT_EQ(KShortcutSuspension::Instance().Depth(), 0);
}

}  // namespace
