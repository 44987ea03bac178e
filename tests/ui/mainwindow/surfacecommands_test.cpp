// The surface commands and the renaming of the current surface from the
// main window.
#include <gtest/gtest.h>

#include <QTimer>
#include <string>

#include "history/khistory.h"
#include "mainwindowfixture.h"
#include "objects/kmaterial.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/kinneredit.h"
#include "ui/tfrmmaterialname.h"

namespace {

using SurfaceCommandsTest = MainWindowTest;

std::string CurrentName(KScene& scene) {
  const KMaterial* material = scene.GetCurrentMaterial();
  return material != nullptr ? material->Parameters.Name : std::string("<none>");
}

// The surface page's buttons show what their commands can do: "Delete
// surface" is disabled while a mesh wears the current surface, and a click
// on it then does nothing and asks nothing.
TEST_F(SurfaceCommandsTest, TheButtonsAreEnabledWhileTheirCommandsAre) {
  auto* copy = FindControl<KImageButton>(*window, "btnCopySurface");
  auto* remove = FindControl<KImageButton>(*window, "btnDeleteSurface");
  auto* create = FindControl<KImageButton>(*window, "btnCreateSurface");
  auto expectButtons = [&](bool copyOn, bool deleteOn, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_TRUE(create->Enabled());
    EXPECT_EQ(copy->Enabled(), copyOn);
    EXPECT_EQ(remove->Enabled(), deleteOn);
    EXPECT_EQ(Action(KCommand::CopySurface).Enabled(), copyOn);
    EXPECT_EQ(Action(KCommand::DeleteSurface).Enabled(), deleteOn);
  };
  expectButtons(false, false, "a new scene");
  Action(KCommand::ShowMaterial).Execute();
  QApplication::processEvents();
  ClickCentre(create);
  expectButtons(true, true, "a surface nothing wears");
  Action(KCommand::CreateBox).Execute();
  expectButtons(true, false, "the box's surface");
  const std::size_t surfaces = Scene().Objects().Materials().size();
  const std::size_t steps = window->Host().History()->GetUndoCount();
  Action(KCommand::ShowMaterial).Execute();
  QApplication::processEvents();
  ClickCentre(remove);
  EXPECT_EQ(Scene().Objects().Materials().size(), surfaces);
  EXPECT_EQ(window->Host().History()->GetUndoCount(), steps);
  EXPECT_TRUE(prompter.asked.empty());
  // The first surface is free again: its button follows at once.
  Scene().SetCurrentMaterial(Scene().Objects().Materials().begin()->first, nullptr);
  expectButtons(true, true, "the first surface made current");
  ClickCentre(remove);
  EXPECT_EQ(Scene().Objects().Materials().size(), surfaces - 1);
  expectButtons(true, false, "back to the box's surface");
  // The undo brings back both the surface and the buttons' state.
  Action(KCommand::Undo).Execute();
  EXPECT_EQ(Scene().Objects().Materials().size(), surfaces);
  expectButtons(true, true, "the free surface back and current");
}

TEST_F(SurfaceCommandsTest, CreateCopyAndDeleteEachOneStepWithTheirNames) {
  EXPECT_FALSE(Action(KCommand::CopySurface).Enabled());
  EXPECT_FALSE(Action(KCommand::DeleteSurface).Enabled());
  Action(KCommand::CreateSurface).Execute();
  EXPECT_EQ(CurrentName(Scene()), "Surface 1");
  // Primitives and surfaces draw on one counter.
  Action(KCommand::CreateBox).Execute();
  EXPECT_EQ(CurrentName(Scene()), "Surface 2");
  const unsigned used = Scene().GetCurrentMaterial()->Id;
  // The box's surface is in use: Delete is refused and records nothing.
  EXPECT_TRUE(Action(KCommand::CopySurface).Enabled());
  EXPECT_FALSE(Action(KCommand::DeleteSurface).Enabled());
  std::size_t steps = window->Host().History()->GetUndoCount();
  Action(KCommand::DeleteSurface).Execute();
  EXPECT_NE(Scene().GetMaterial(used), nullptr);
  EXPECT_EQ(window->Host().History()->GetUndoCount(), steps);

  Action(KCommand::CopySurface).Execute();
  EXPECT_EQ(CurrentName(Scene()), "Surface 2 clone");
  Action(KCommand::CopySurface).Execute();
  EXPECT_EQ(CurrentName(Scene()), "Surface 2 clone clone");
  EXPECT_EQ(window->Host().History()->GetUndoCount(), steps + 2);

  // A copy is free: it goes, and the lowest surface becomes current.
  ASSERT_TRUE(Action(KCommand::DeleteSurface).Enabled());
  const unsigned copy = Scene().GetCurrentMaterial()->Id;
  Action(KCommand::DeleteSurface).Execute();
  EXPECT_EQ(Scene().GetMaterial(copy), nullptr);
  EXPECT_EQ(CurrentName(Scene()), "Surface 1");
  EXPECT_EQ(window->Host().History()->GetUndoCount(), steps + 3);
  Action(KCommand::Undo).Execute();
  EXPECT_NE(Scene().GetMaterial(copy), nullptr);
}

TEST_F(SurfaceCommandsTest, RenameWithOkIsOneStepAndCancelNone) {
  Action(KCommand::CreateSurface).Execute();
  TfrmMaterialName* dialog = window->Surfaces().MaterialName();
  ASSERT_NE(dialog, nullptr);
  struct Case {
    const char* typed;
    bool ok;
    const char* name;
    std::size_t newSteps;
  };
  const Case cases[] = {
      {"Chrome", false, "Surface 1", 0},
      {"Chrome", true, "Chrome", 1},
      {"Chrome", true, "Chrome", 0},  // unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.ok ? " Ok" : " Cancel"));
    const std::size_t steps = window->Host().History()->GetUndoCount();
    QTimer::singleShot(50, dialog, [dialog, c] {
      dialog->edtName->setText(c.typed);
      KButton* button = c.ok ? dialog->btnOk : dialog->btnCancel;
      button->OnClick(button);
    });
    window->Surfaces().SurfaceListDblClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, kEventMs));
    EXPECT_EQ(CurrentName(Scene()), c.name);
    EXPECT_EQ(window->Host().History()->GetUndoCount(), steps + c.newSteps);
  }
}

}  // namespace
