/*
 * Shows the current surface's name in a small modal dialog and renames the surface when the user
 * confirms. The constructor builds the controls once, while Execute refills the edit at each call,
 * so text left from a cancelled call does not come back. The buttons only set the modal result;
 * Execute tests it after ShowModal and changes the material on Ok alone.
 */
#include "ui/tfrmmaterialname.h"

#include "objects/kmaterial.h"
#include "platform/kshortcutsuspension.h"
#include "platform/kuifont.h"
#include "platform/kunicodetext.h"
#include "scene/kscene.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kpalette.h"

QString TfrmMaterialName::NameToText(const std::string& name) {
  return KUnicodeText::ToQString(name);
}

std::string TfrmMaterialName::TextToName(const QString& text) {
  return KUnicodeText::FromQString(text);
}

TfrmMaterialName::TfrmMaterialName(QWidget* owner)
    : KModalForm(owner, "Set surface name", 333, 81) {
  KControl* client = Client();
  lblName = new KLabel(client);
  lblName->SetCaption("Name");
  lblName->SetFontColor(0x888888);
  lblName->SetAlignment(KLabel::Alignment::Left);
  lblName->SetBounds(32, 16, 44, 17);

  edtName = new KInnerEdit(client);
  edtName->setGeometry(80, 16, 217, 17);
  edtName->SetColors(0x00C0FF, KPalette::EditBackground);
  edtName->setFont(UiFont(true));
  edtName->SetMaxLength(MaxNameLength);

  btnOk = new KButton(client);
  btnOk->SetCaption("Ok");
  btnCancel = new KButton(client);
  btnCancel->SetCaption("Cancel");
  const int top = ClientHeight() - btnOk->Height() - 5;
  // The buttons stand 10 pixels either side of the middle: at a client width of 333 the middle is
  // 166, Ok ends at 156 and Cancel starts at 176.
  btnOk->SetBounds(ClientWidth() / 2 - btnOk->Width() - 10, top, btnOk->Width(), btnOk->Height());
  btnCancel->SetBounds(ClientWidth() / 2 + 10, top, btnCancel->Width(), btnCancel->Height());
  btnOk->OnClick = [this](KControl*) { SetModalResult(Ok); };
  btnCancel->OnClick = [this](KControl*) { SetModalResult(Cancel); };
  SetDefaultButton(btnOk);
}

int TfrmMaterialName::Execute(KScene* scene) {
  // Typing in the dialog must not reach the main window's actions.
  KSuspendedShortcuts suspended;
  KMaterial* material = scene != nullptr ? scene->GetCurrentMaterial() : nullptr;
  if (material == nullptr) {
    return None;
  }
  edtName->SetTextQuietly(NameToText(material->Parameters.Name));
  edtName->selectAll();
  edtName->setFocus();
  const int result = ShowModal();
  if (result == Ok) {
    // The material was fetched before the dialog opened, so it must still exist when ShowModal
    // returns.
    material->SetName(TextToName(edtName->text()));
  }
  return result;
}
