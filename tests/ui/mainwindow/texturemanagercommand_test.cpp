// The texture manager command opens the dialog on the window's scene;
// what was changed in it can be undone from the window afterwards.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "mainwindowfixture.h"
#include "objects/ktexture.h"
#include "platform/kshortcuttext.h"
#include "ui/controls/kbutton.h"
#include "ui/dialogs/modalrun.h"
#include "ui/tfrmtexturemanager.h"

namespace {

using TextureManagerCommandTest = MainWindowTest;

TEST_F(TextureManagerCommandTest, ChangesAreUndoneFromTheWindow) {
  QTemporaryDir folder;
  QImage image(32, 32, QImage::Format_RGB888);
  image.fill(Qt::yellow);
  const std::string path = folder.filePath("Marble.png").toStdString();
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
  // Undo is off at the start, so finding it enabled after the dialog closes can come from nothing
  // but the change made in there.
  EXPECT_FALSE(Action(KCommand::Undo).Enabled());
  EXPECT_EQ(Action(KCommand::TextureManager).ShortCut(), TextToShortCut("Shift+T"));
  // The file answer is set up before the dialog opens, because btnAdd asks for its file while the
  // modal run is still going on.
  prompter.ChooseFile(path);
  TfrmTextureManager& form = *window->Surfaces().TextureManager();
  // The first callable opens the dialog through the command and hands back its result; the second
  // works in the open dialog, and its click on btnOk ends the run.
  RunModal(
      form,
      [&] {
        Action(KCommand::TextureManager).Execute();
        return form.ModalResult();
      },
      [&] {
        EXPECT_EQ(form.Scene(), window->Host().Scene());
        Click(form.btnAdd);
        Click(form.btnOk);
      });
  ASSERT_EQ(Scene().Objects().Textures().size(), 1u);
  EXPECT_EQ(Scene().Objects().Textures().begin()->second->Parameters.Name, "Marble");
  EXPECT_TRUE(Scene().IsModified());
  ASSERT_TRUE(Action(KCommand::Undo).Enabled());
  Action(KCommand::Undo).Execute();
  EXPECT_TRUE(Scene().Objects().Textures().empty());
}

}  // namespace
