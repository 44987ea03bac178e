#include "ui/tfrmtexturemanager.h"

#include <QApplication>
#include <QCursor>
#include <string>

#include "core/kfileproblem.h"
#include "objects/ktexture.h"
#include "platform/kprompter.h"
#include "platform/kuifont.h"
#include "scene/kscene.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kpanel.h"
#include "ui/ktexturepreview.h"
#include "ui/tfrmmaterialname.h"

namespace {

constexpr int ButtonWidth = 120;

}  // namespace

TfrmTextureManager::TfrmTextureManager(QWidget* owner)
    : KModalForm(owner, "Texture manager", 514, 350) {
  KControl* client = Client();
  // The form's own colour behind every control.
  auto* back = new KPanel(client);
  back->SetColor(0x454545);
  back->SetBounds(0, 0, ClientWidth(), ClientHeight());

  imgPanel = new KPanel(back);
  imgPanel->SetColor(0x2F2F2F);
  imgPanel->SetBounds(255, 8, 252, 202);
  imgTexture = new KTexturePreview(imgPanel);
  imgTexture->SetBounds(1, 1, 250, 200);
  imgTexture->Clear();

  gbTextures = new KGroupBox(back);
  gbTextures->SetCaption("Available textures");
  gbTextures->SetCanExpand(false);
  gbTextures->SetBounds(0, 0, 250, ClientHeight());
  gbTextures->SetAlign(KAlign::Left);
  lstTextures = new KImageListBox(gbTextures);
  lstTextures->SetBounds(15, 15, gbTextures->Width() - 25, gbTextures->Height() - 25);
  lstTextures->OnChange = [this](KControl*) { ShowSelectedTexture(); };

  const int top = imgPanel->Top() + imgPanel->Height() + 4;
  lblName = new KLabel(back);
  lblName->SetCaption("Name");
  lblName->SetFontColor(0x999999);
  lblName->SetAlignment(KLabel::Alignment::Left);
  lblName->SetBounds(imgPanel->Left(), top, 50, 16);

  edtTextureName = new KInnerEdit(back);
  const int editLeft = lblName->Width() + imgPanel->Left() + 10;
  edtTextureName->setGeometry(editLeft, top, ClientWidth() - editLeft - 10, 16);
  edtTextureName->SetColors(0x00C0FF, 0x2F2F2F);
  edtTextureName->setFont(UiFont(true));
  edtTextureName->SetMaxLength(TfrmMaterialName::MaxNameLength);
  edtTextureName->setEnabled(false);
  edtTextureName->OnChange = [this] { edtTextureNameChange(); };
  edtTextureName->OnExit = [this] { edtTextureNameExit(); };

  cbAlwaysPublish = new KCheckBox(back);
  cbAlwaysPublish->SetCaption("Always publish");
  cbAlwaysPublish->SetBounds(editLeft, top + 16 + 4, 150, cbAlwaysPublish->Height());
  cbAlwaysPublish->SetEnabled(false);
  cbAlwaysPublish->OnClick = [this](KControl*) { cbAlwaysPublishClick(); };

  const int buttonsTop = top + 16 + cbAlwaysPublish->Height() + 8;
  auto button = [&](const char* caption, int left, int y) {
    auto* b = new KButton(back);
    b->SetCaption(caption);
    b->SetBounds(left, y, ButtonWidth, b->Height());
    return b;
  };
  btnAdd = button("Add", imgPanel->Left(), buttonsTop);
  btnRemove = button("Remove", ClientWidth() - ButtonWidth - 10, buttonsTop);
  btnReplace = button("Replace", btnRemove->Left(), btnRemove->Top() + btnRemove->Height() + 4);
  btnOk = button("Ok", btnRemove->Left(), btnReplace->Top() + btnReplace->Height() + 4);
  btnRemove->SetEnabled(false);
  btnReplace->SetEnabled(false);
  btnAdd->OnClick = [this](KControl*) { btnAddClick(); };
  btnRemove->OnClick = [this](KControl*) { btnRemoveClick(); };
  btnReplace->OnClick = [this](KControl*) { btnReplaceClick(); };
  btnOk->OnClick = [this](KControl*) { SetModalResult(Ok); };
  SetDefaultButton(btnOk);
}

void TfrmTextureManager::SetScene(KScene* scene) {
  scene_ = scene;
  renaming_ = false;
  RefreshTextureList();
  if (lstTextures->GetCount() > 0) {
    lstTextures->SetItemIndex(0);
  }
  ShowSelectedTexture();
}

void TfrmTextureManager::RefreshTextureList() {
  lstTextures->BeginUpdate();
  const int index = lstTextures->ItemIndex();
  lstTextures->Clear();
  if (scene_ != nullptr) {
    for (const auto& [id, texture] : scene_->Objects().Textures()) {
      lstTextures->AddItem(-1, -1, static_cast<int>(id),
                           TfrmMaterialName::NameToText(texture->Parameters.Name));
    }
  }
  lstTextures->SetItemIndex(index);
  lstTextures->EndUpdate();
  const bool any = lstTextures->GetCount() > 0;
  btnRemove->SetEnabled(any);
  btnReplace->SetEnabled(any);
  edtTextureName->setEnabled(any);
  cbAlwaysPublish->SetEnabled(any);
}

KTexture* TfrmTextureManager::SelectedTexture() const {
  if (scene_ == nullptr || lstTextures->GetCount() == 0 || lstTextures->ItemIndex() < 0) {
    return nullptr;
  }
  return scene_->GetTexture(static_cast<unsigned>(lstTextures->GetSelectedID()));
}

void TfrmTextureManager::ShowSelectedTexture() {
  if (lstTextures->GetCount() > 0 && scene_ != nullptr) {
    const KTexture* texture = SelectedTexture();
    if (texture == nullptr) {
      return;
    }
    edtTextureName->SetTextQuietly(TfrmMaterialName::NameToText(texture->Parameters.Name));
    cbAlwaysPublish->SetChecked(texture->Parameters.AlwaysPublish);
    const int w = imgTexture->Width();
    const int h = imgTexture->Height();
    imgTexture->SetPixels(texture->DrawToBitmap(static_cast<unsigned>(w), static_cast<unsigned>(h)),
                          w, h);
    return;
  }
  edtTextureName->SetTextQuietly(QString());
  imgTexture->Clear();
}

bool TfrmTextureManager::ChooseImage(std::string& path) {
  KPrompter::FileRequest request;
  request.filter = ImageFilter;
  request.mustExist = true;
  return Prompter().ChooseFile(request, this, path);
}

void TfrmTextureManager::Report(const std::string& path, const KFileProblem& problem,
                                const std::string& information) {
  if (problem.IsSet()) {
    ShowError(KTexture::LoadingErrorText(path, problem), this);
  } else if (!information.empty()) {
    ShowInformation(information, this);
  }
}

void TfrmTextureManager::btnAddClick() {
  std::string path;
  if (!ChooseImage(path) || scene_ == nullptr) {
    return;
  }
  KFileProblem problem;
  std::string information;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  KTexture* texture = scene_->CreateTexture(path, problem, information);
  QApplication::restoreOverrideCursor();
  if (texture != nullptr) {
    scene_->MarkModified();
  }
  Report(path, problem, information);
  if (texture == nullptr) {
    return;
  }
  RefreshTextureList();
  lstTextures->SetItemIndex(lstTextures->GetCount() - 1);
  ShowSelectedTexture();
}

void TfrmTextureManager::btnReplaceClick() {
  std::string path;
  if (!ChooseImage(path) || scene_ == nullptr) {
    return;
  }
  KTexture* texture = SelectedTexture();
  if (texture == nullptr) {
    return;
  }
  KFileProblem problem;
  std::string information;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = texture->ReplaceImage(path, problem, information);
  QApplication::restoreOverrideCursor();
  if (ok) {
    scene_->MarkModified();
  }
  Report(path, problem, information);
  if (!ok) {
    return;
  }
  RefreshTextureList();
  ShowSelectedTexture();
}

void TfrmTextureManager::btnRemoveClick() {
  if (scene_ == nullptr || lstTextures->GetCount() == 0 || lstTextures->ItemIndex() < 0) {
    return;
  }
  renaming_ = false;
  scene_->DeleteTexture(static_cast<unsigned>(lstTextures->GetSelectedID()));
  RefreshTextureList();
  if (lstTextures->GetCount() > 0) {
    lstTextures->SetItemIndex(0);
  }
  ShowSelectedTexture();
}

void TfrmTextureManager::cbAlwaysPublishClick() {
  KTexture* texture = SelectedTexture();
  if (texture == nullptr) {
    return;
  }
  texture->SetAlwaysPublish(cbAlwaysPublish->Checked(), true);
  RefreshTextureList();
}

void TfrmTextureManager::edtTextureNameChange() {
  KTexture* texture = SelectedTexture();
  if (texture == nullptr) {
    return;
  }
  renaming_ = true;
  texture->SetName(TfrmMaterialName::TextToName(edtTextureName->text()), false);
  RefreshTextureList();
}

void TfrmTextureManager::edtTextureNameExit() {
  KTexture* texture = SelectedTexture();
  renaming_ = false;
  if (texture == nullptr) {
    return;
  }
  texture->SetName(TfrmMaterialName::TextToName(edtTextureName->text()), true);
  RefreshTextureList();
}

void TfrmTextureManager::done(int result) {
  btnOk->setFocus(Qt::OtherFocusReason);
  // Where the focus could not move (the form not active), the name typed is
  // committed all the same.
  if (renaming_) {
    edtTextureNameExit();
  }
  KModalForm::done(result);
}
