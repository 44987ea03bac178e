#pragma once

#include "ui/kmodalform.h"

class KButton;
class KFileProblem;
class KCheckBox;
class KGroupBox;
class KImageListBox;
class KInnerEdit;
class KLabel;
class KPanel;
class KScene;
class KTexture;
class KTexturePreview;

// The "Texture manager" dialog: the scene's textures in a list, the
// selected one's picture, name and "Always publish" flag, and the buttons
// that add a texture from a JPEG, PNG or BMP file, replace its picture or
// remove it. Every change goes through the scene and the texture as its
// own undo step; a rename shows in the list while it is typed and becomes
// one step when the name field is left (closing the dialog leaves it).
class TfrmTextureManager : public KModalForm {
 public:
  // The filter of the open dialog.
  static constexpr const char* ImageFilter =
      "All supported images|*.jpg;*.png;*.bmp|JPG images|*.jpg|PNG images|*.png|BMP "
      "images|*.bmp";

  explicit TfrmTextureManager(QWidget* owner = nullptr);

  // The scene to work on (null: none): the list refilled, its first item
  // selected and shown.
  void SetScene(KScene* scene);
  KScene* Scene() const { return scene_; }

  void RefreshTextureList();
  void ShowSelectedTexture();

  void btnAddClick();
  void btnReplaceClick();
  void btnRemoveClick();
  void cbAlwaysPublishClick();
  void edtTextureNameChange();
  void edtTextureNameExit();

  // Closing moves the focus to "Ok" first, so that a name being typed is
  // committed before the form goes.
  void done(int result) override;

  KPanel* imgPanel;
  KTexturePreview* imgTexture;
  KGroupBox* gbTextures;
  KImageListBox* lstTextures;
  KLabel* lblName;
  KInnerEdit* edtTextureName;
  KCheckBox* cbAlwaysPublish;
  KButton* btnAdd;
  KButton* btnRemove;
  KButton* btnReplace;
  KButton* btnOk;

 private:
  // The selected item's texture, or null.
  KTexture* SelectedTexture() const;
  bool ChooseImage(std::string& path);
  // The loader's outcome after Add or Replace from the file at path: what is
  // wrong with the file, or the loader's note.
  void Report(const std::string& path, const KFileProblem& problem, const std::string& information);

  KScene* scene_ = nullptr;
  // A typed name not committed yet.
  bool renaming_ = false;
};
