#include "ui/tfrmshortcuts.h"

#include <QKeyEvent>

#include "core/kmessages.h"
#include "platform/kaction.h"
#include "platform/kactionlist.h"
#include "platform/kshortcuttext.h"
#include "platform/kuifont.h"
#include "platform/kvirtualkeymap.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kpalette.h"
#include "ui/controls/kscrollbar.h"
#include "ui/pages/kcommand.h"

namespace {

constexpr int LabelHeight = 16;
// The notices' red, RGB FF4040.
constexpr std::uint32_t NoticeColor = 0x4040FF;
// The field's bold text, RGB FFC000.
constexpr std::uint32_t FieldTextColor = 0x00C0FF;

KLabel* MakeLabel(KControl* client, std::uint32_t color, KLabel::Alignment alignment) {
  auto* label = new KLabel(client);
  label->SetFontColor(color);
  label->SetAlignment(alignment);
  return label;
}

}  // namespace

const std::vector<TfrmShortcuts::DefaultShortcut>& TfrmShortcuts::DefaultShortcuts() {
  static const std::vector<DefaultShortcut> table = [] {
    std::vector<DefaultShortcut> rows;
    for (const KCommandEntry& entry : CommandEntries()) {
      if (entry.ResetShortcut()[0] != '\0') {
        rows.push_back({CommandName(entry.id), entry.ResetShortcut()});
      }
    }
    return rows;
  }();
  return table;
}

TfrmShortcuts::TfrmShortcuts(QWidget* owner) : KModalForm(owner, "Keyboard shortcuts", 500, 279) {
  KControl* client = Client();
  lstActions = new KImageListBox(client);
  lstActions->SetBounds(0, 0, 250, ClientHeight());
  lstActions->OnChange = [this](KControl*) { ShowSelectedShortcut(); };

  lblShortcut = MakeLabel(client, KPalette::NormalText, KLabel::Alignment::Right);
  lblShortcut->SetCaption("Shortcut");

  edtShortcut = new KInnerEdit(client);
  edtShortcut->SetColors(FieldTextColor, KPalette::EditBackground);
  edtShortcut->setFont(UiFont(true));
  edtShortcut->setReadOnly(true);
  // The field reads and shows the very shortcuts a suspension would take.
  edtShortcut->SetSuspendWhileFocused(false);

  btnAssignShortcut = new KButton(client);
  btnAssignShortcut->SetCaption("Assign shortcut");
  btnAssignShortcut->SetEnabled(false);
  btnAssignShortcut->OnClick = [this](KControl*) { AssignShortcutClick(); };

  lblAssignedTo = MakeLabel(client, NoticeColor, KLabel::Alignment::Left);
  lblAssignedAction = MakeLabel(client, NoticeColor, KLabel::Alignment::Left);

  btnResetAllShortcuts = new KButton(client);
  btnResetAllShortcuts->SetCaption("Reset all shortcuts");
  btnResetAllShortcuts->OnClick = [this](KControl*) { ResetAllShortcutsClick(); };
  PlaceControls();
}

void TfrmShortcuts::PlaceControls() {
  const int top = frameGeometry().height() / 3;
  lblShortcut->SetBounds(260, top, 70, LabelHeight);
  edtShortcut->setGeometry(335, top, 150, LabelHeight);
  const int buttonTop = top + LabelHeight + 8;
  btnAssignShortcut->SetBounds(335, buttonTop, 150, btnAssignShortcut->Height());
  const int noticeTop = buttonTop + btnAssignShortcut->Height() + 8;
  lblAssignedTo->SetBounds(260, noticeTop, 220, LabelHeight);
  lblAssignedAction->SetBounds(260, noticeTop + LabelHeight + 4, 220, LabelHeight);
  const int resetHeight = btnResetAllShortcuts->Height();
  btnResetAllShortcuts->SetBounds(260, ClientHeight() - resetHeight - 4, ClientWidth() - 270,
                                  resetHeight);
}

void TfrmShortcuts::showEvent(QShowEvent* event) {
  KModalForm::showEvent(event);
  // The window's frame is known once it is shown.
  PlaceControls();
}

std::string TfrmShortcuts::RowText(const KAction& action) {
  return action.Category() + " - " + action.Caption();
}

int TfrmShortcuts::Execute(const std::string& settingsPath,
                           const KSettingsStore::Window& settings) {
  std::vector<KAction*> actions;
  for (int i = 0; i < settings.actions->Count(); ++i) {
    KAction* action = settings.actions->At(i);
    if (action->Tag() == 0) {
      actions.push_back(action);
    }
  }
  SetActions(actions);
  const int result = ShowModal();
  // A write that fails is logged by the store and shown to nobody.
  KSettingsStore::Save(settingsPath, settings);
  return result;
}

void TfrmShortcuts::SetActions(const std::vector<KAction*>& actions) {
  actions_ = actions;
  lstActions->BeginUpdate();
  lstActions->Clear();
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    lstActions->AddItem(-1, -1, static_cast<int>(i), QString::fromStdString(RowText(*actions_[i])));
  }
  lstActions->SortByCaption();
  lstActions->EndUpdate();
  lstActions->ScrollBar()->SetPos(0);
  lstActions->SetItemIndex(0);
  ShowSelectedShortcut();
}

void TfrmShortcuts::ShowSelectedShortcut() {
  const int id = lstActions->GetSelectedID();
  std::string text;
  if (id >= 0 && id < static_cast<int>(actions_.size())) {
    text = ShortCutToText(actions_[static_cast<std::size_t>(id)]->ShortCut());
  }
  edtShortcut->SetTextQuietly(QString::fromStdString(text));
  btnAssignShortcut->SetEnabled(false);
  lblAssignedTo->SetCaption(QString());
  lblAssignedAction->SetCaption(QString());
}

void TfrmShortcuts::ShortcutKeyDown(int virtualKey, Qt::KeyboardModifiers modifiers) {
  using namespace KVirtualKey;
  if (virtualKey == Shift || virtualKey == Control || virtualKey == Menu || virtualKey == Space ||
      virtualKey == Delete) {
    return;
  }
  std::uint16_t shortCut = static_cast<std::uint16_t>(virtualKey);
  if (modifiers & Qt::ShiftModifier) shortCut |= KShortCut::Shift;
  if (modifiers & Qt::ControlModifier) shortCut |= KShortCut::Ctrl;
  if (modifiers & Qt::AltModifier) shortCut |= KShortCut::Alt;
  edtShortcut->SetTextQuietly(QString::fromStdString(ShortCutToText(shortCut)));
  btnAssignShortcut->SetEnabled(true);
  lblAssignedTo->SetCaption(QString());
  lblAssignedAction->SetCaption(QString());
  // A key without a name is no shortcut, which no action holds.
  if (virtualKey == 0) {
    return;
  }
  for (const KAction* action : actions_) {
    if (action->ShortCut() == shortCut) {
      lblAssignedTo->SetCaption("Already assigned to: ");
      lblAssignedAction->SetCaption(QString::fromStdString(RowText(*action)));
      break;
    }
  }
}

void TfrmShortcuts::AssignShortcutClick() {
  const int id = lstActions->GetSelectedID();
  if (id >= 0 && id < static_cast<int>(actions_.size())) {
    const std::uint16_t shortCut = TextToShortCut(edtShortcut->text().toStdString());
    if (shortCut != KShortCut::None) {
      for (KAction* action : actions_) {
        if (action->ShortCut() == shortCut) {
          action->SetShortCut(KShortCut::None);
        }
      }
    }
    actions_[static_cast<std::size_t>(id)]->SetShortCut(shortCut);
  }
  btnAssignShortcut->SetEnabled(false);
}

void TfrmShortcuts::ResetAllShortcutsClick() {
  if (!ShowQuestion("Are you sure ?", static_cast<QWidget*>(this))) {
    return;
  }
  for (KAction* action : actions_) {
    action->SetShortCut(KShortCut::None);
  }
  for (const DefaultShortcut& row : DefaultShortcuts()) {
    SetShortcutByName(row.name, row.text);
  }
  ShowSelectedShortcut();
}

void TfrmShortcuts::SetShortcutByName(const std::string& name, const std::string& text) {
  for (KAction* action : actions_) {
    if (action->Name() == name) {
      action->SetShortCut(TextToShortCut(text));
      return;
    }
  }
}

bool TfrmShortcuts::FormKeyPress(QKeyEvent& event) {
  if (focusWidget() == edtShortcut) {
    if (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) {
      return false;
    }
    ShortcutKeyDown(VirtualKeyOfQtKey(event.key(), event.modifiers()), event.modifiers());
    return true;
  }
  return KModalForm::FormKeyPress(event);
}
