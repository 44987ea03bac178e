#include "ui/tfrmmaterialname.h"

#include "objects/kmaterial.h"
#include "platform/kshortcutsuspension.h"
#include "platform/kuifont.h"
#include "scene/kscene.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kpalette.h"

namespace {

// The characters of Windows-1252's bytes 0x80 to 0x9F; the five bytes it
// leaves undefined keep their own value.
constexpr char16_t High1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char ByteOf(char16_t c) {
  for (int i = 0; i < 32; ++i) {
    if (High1252[i] == c) {
      return static_cast<char>(0x80 + i);
    }
  }
  if (c < 0x100 && (c < 0x80 || c >= 0xA0)) {
    return static_cast<char>(c);
  }
  return '?';
}

}  // namespace

QString TfrmMaterialName::NameToText(const std::string& name) {
  QString text;
  text.reserve(static_cast<qsizetype>(name.size()));
  for (const char ch : name) {
    const auto b = static_cast<unsigned char>(ch);
    text += QChar(b >= 0x80 && b < 0xA0 ? High1252[b - 0x80] : char16_t{b});
  }
  return text;
}

std::string TfrmMaterialName::TextToName(const QString& text) {
  std::string name;
  name.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;  // one character outside the code page
      name += '?';
      continue;
    }
    name += ByteOf(c.unicode());
  }
  return name;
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
    material->SetName(TextToName(edtName->text()));
  }
  return result;
}
