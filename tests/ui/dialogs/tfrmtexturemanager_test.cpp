#include "ui/tfrmtexturemanager.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <string>

#include "history/khistory.h"
#include "objects/ktexture.h"
#include "scene/kscene.h"
#include "support/glharness.h"
#include "support/scriptedprompter.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kinneredit.h"
#include "ui/dialogs/modalrun.h"
#include "ui/ktexturepreview.h"

namespace {

// Image files of one colour each in a folder of the test's own, and a file
// that is no image at all.
class TextureFiles {
 public:
  TextureFiles() {
    EXPECT_TRUE(folder_.isValid());
    Write("wide.png", 500, 100, Qt::red, "PNG");
    Write("small.bmp", 64, 32, Qt::green, "BMP");
    Write("photo.jpg", 64, 64, Qt::blue, "JPG");
    std::ofstream(Path("broken.png"), std::ios::binary) << "this is no picture";
  }
  std::string Path(const char* name) const { return folder_.filePath(name).toStdString(); }

 private:
  void Write(const char* name, int w, int h, Qt::GlobalColor color, const char* format) {
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(color);
    EXPECT_TRUE(image.save(folder_.filePath(name), format)) << name;
  }
  QTemporaryDir folder_;
};

QImage PictureOf(TfrmTextureManager& form) { return form.imgTexture->grab().toImage(); }

// The list's captions in order.
std::vector<std::string> Captions(const KImageListBox* list) {
  std::vector<std::string> captions;
  for (int i = 0; i < list->GetCount(); ++i) {
    captions.push_back(list->Item(i).caption.toStdString());
  }
  return captions;
}

// Add, Replace and Remove, each one undo step; a file that does not decode
// is reported and changes nothing; the controls follow whether there is a
// texture; a wide picture is scaled into the box keeping its proportions.
TEST(TfrmTextureManager, AddReplaceRemoveAndABadFile) {
  OMBRISK_NEED_DISPLAY();
  TextureFiles files;
  KHistory history;
  KScene scene(&history);
  scene.ClearModified();
  KScriptedPrompter prompter;
  TfrmTextureManager form;
  RunModal(
      form,
      [&] {
        form.SetScene(&scene);
        return form.ShowModal();
      },
      [&] {
        // Nothing yet: only Add and Ok, the picture black.
        EXPECT_EQ(form.lstTextures->GetCount(), 0);
        EXPECT_TRUE(form.btnAdd->isEnabled());
        EXPECT_FALSE(form.btnRemove->isEnabled());
        EXPECT_FALSE(form.btnReplace->isEnabled());
        EXPECT_FALSE(form.edtTextureName->isEnabled());
        EXPECT_FALSE(form.cbAlwaysPublish->isEnabled());
        EXPECT_EQ(PictureOf(form).pixel(125, 100), qRgb(0, 0, 0));

        // The 500 x 100 picture is kept as 512 x 128, which the loader tells.
        prompter.ChooseFile(files.Path("wide.png"));
        prompter.Answer(KPrompter::Ok);
        Click(form.btnAdd);
        ASSERT_EQ(form.lstTextures->GetCount(), 1);
        EXPECT_EQ(form.lstTextures->ItemIndex(), 0);
        EXPECT_EQ(form.edtTextureName->text(), "wide");
        EXPECT_TRUE(scene.IsModified());
        EXPECT_TRUE(form.btnRemove->isEnabled());
        EXPECT_TRUE(form.edtTextureName->isEnabled());
        EXPECT_TRUE(form.cbAlwaysPublish->isEnabled());
        EXPECT_EQ(prompter.asked.back().message.caption, "Information");
        // Scaled by 250 / 512 into a band of about 62 rows across the
        // middle of the 250 x 200 box, black above and below.
        const QImage wide = PictureOf(form);
        EXPECT_EQ(wide.pixel(125, 100), qRgb(255, 0, 0));
        EXPECT_EQ(wide.pixel(2, 100), qRgb(255, 0, 0));
        EXPECT_EQ(wide.pixel(125, 60), qRgb(0, 0, 0));
        EXPECT_EQ(wide.pixel(125, 140), qRgb(0, 0, 0));
        Screenshot(form, "ui_dialog_texturemanager");

        prompter.ChooseFile(files.Path("small.bmp"));
        Click(form.btnAdd);
        prompter.ChooseFile(files.Path("photo.jpg"));
        Click(form.btnAdd);
        EXPECT_EQ(Captions(form.lstTextures), (std::vector<std::string>{"wide", "small", "photo"}));
        EXPECT_EQ(form.lstTextures->ItemIndex(), 2);
        // A smaller picture is drawn at its own size, centred.
        const QImage photo = PictureOf(form);
        EXPECT_EQ(qBlue(photo.pixel(125, 100)) > 200 && qRed(photo.pixel(125, 100)) < 60, true);
        EXPECT_EQ(photo.pixel(20, 100), qRgb(0, 0, 0));

        // A file that does not decode: the error box, nothing added.
        const std::size_t steps = history.GetUndoCount();
        prompter.ChooseFile(files.Path("broken.png"));
        prompter.Answer(KPrompter::Ok);
        Click(form.btnAdd);
        EXPECT_EQ(prompter.asked.back().message.caption, "Error");
        EXPECT_EQ(prompter.asked.back().message.text.rfind(
                      "Error during loading '" + files.Path("broken.png") + "' image file", 0),
                  0u)
            << prompter.asked.back().message.text;
        EXPECT_EQ(form.lstTextures->GetCount(), 3);
        EXPECT_EQ(history.GetUndoCount(), steps);
        // ... nor replaced; a cancelled dialog does nothing either.
        prompter.ChooseFile(files.Path("broken.png"));
        prompter.Answer(KPrompter::Ok);
        Click(form.btnReplace);
        prompter.CancelFile();
        Click(form.btnReplace);
        EXPECT_EQ(history.GetUndoCount(), steps);

        // Replace the photo's picture with the small green one.
        prompter.ChooseFile(files.Path("small.bmp"));
        Click(form.btnReplace);
        EXPECT_EQ(history.GetUndoCount(), steps + 1);
        EXPECT_GT(qGreen(PictureOf(form).pixel(125, 100)), 200);
        EXPECT_EQ(form.edtTextureName->text(), "photo");

        // Removing the middle one selects the first.
        form.lstTextures->SetItemIndex(1);
        form.ShowSelectedTexture();
        Click(form.btnRemove);
        EXPECT_EQ(Captions(form.lstTextures), (std::vector<std::string>{"wide", "photo"}));
        EXPECT_EQ(form.lstTextures->ItemIndex(), 0);
        EXPECT_EQ(form.edtTextureName->text(), "wide");
        Click(form.btnRemove);
        Click(form.btnRemove);
        EXPECT_EQ(form.lstTextures->GetCount(), 0);
        EXPECT_FALSE(form.btnRemove->isEnabled());
        EXPECT_FALSE(form.edtTextureName->isEnabled());
        EXPECT_EQ(form.edtTextureName->text(), "");
        Click(form.btnOk);
      });
  // Every change is its own step: three removals, a replacement, three
  // additions.
  EXPECT_EQ(history.GetUndoCount(), 7u);
  for (int i = 0; i < 3; ++i) history.Undo();
  EXPECT_EQ(scene.Objects().Textures().size(), 3u);
  history.Undo();
  history.Undo();
  EXPECT_EQ(scene.Objects().Textures().size(), 2u);
  history.Undo();
  history.Undo();
  EXPECT_TRUE(scene.Objects().Textures().empty());
}

// A typed name shows in the list at every key and becomes one undo step
// when the field is left, also when Esc closes the dialog at once or Enter
// presses its Ok; the publish flag is a step of its own.
TEST(TfrmTextureManager, RenameIsLiveAndCommittedOnceEvenOnEscOrEnter) {
  OMBRISK_NEED_DISPLAY();
  struct Way {
    Qt::Key key;
    int result;
  };
  for (const Way& way :
       {Way{Qt::Key_Escape, KModalForm::Cancel}, Way{Qt::Key_Return, KModalForm::Ok}}) {
    SCOPED_TRACE(way.key);
    TextureFiles files;
    KHistory history;
    KScene scene(&history);
    KFileProblem problem;
    std::string information;
    KTexture* texture = scene.CreateTexture(files.Path("photo.jpg"), problem, information);
    ASSERT_NE(texture, nullptr) << problem.Text();
    const std::size_t steps = history.GetUndoCount();
    TfrmTextureManager form;
    const int result = RunModal(
        form,
        [&] {
          form.SetScene(&scene);
          return form.ShowModal();
        },
        [&] {
          Click(form.cbAlwaysPublish);
          EXPECT_TRUE(texture->Parameters.AlwaysPublish);
          EXPECT_EQ(history.GetUndoCount(), steps + 1);
          form.edtTextureName->setFocus();
          form.edtTextureName->selectAll();
          QTest::keyClicks(form.edtTextureName, "Bri");
          EXPECT_EQ(Captions(form.lstTextures), (std::vector<std::string>{"Bri"}));
          QTest::keyClicks(form.edtTextureName, "ck");
          EXPECT_EQ(Captions(form.lstTextures), (std::vector<std::string>{"Brick"}));
          EXPECT_EQ(history.GetUndoCount(), steps + 1);
          QTest::keyClick(form.edtTextureName, way.key);
        });
    EXPECT_EQ(result, way.result);
    EXPECT_EQ(texture->Parameters.Name, "Brick");
    EXPECT_EQ(history.GetUndoCount(), steps + 2);
    history.Undo();
    EXPECT_EQ(texture->Parameters.Name, "photo");
    history.Undo();
    EXPECT_FALSE(texture->Parameters.AlwaysPublish);
  }
}

}  // namespace
