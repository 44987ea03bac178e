#include "ui/pages/kpropertypage.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "core/kmemory.h"
#include "platform/kcanvas.h"
#include "platform/kprompter.h"
#include "platform/kuifont.h"
#include "platform/kunicodetext.h"
#include "scene/kscene.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kcoloredit.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kgroupboxcontainer.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpalette.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kspinedit.h"
#include "ui/controls/ktextedit.h"
#include "ui/pages/kpagecontrols.h"
#include "ui/pages/kpagehost.h"

namespace {

constexpr int LabelHeight = 13;
constexpr int LabelGap = 8;
constexpr int ControlGap = 4;
constexpr std::uint32_t KindColor = 0x00C0FF;

// The text's width in pixels in the program's font, as the controls draw
// it (which they take when they are shown).
int Measure(const QString& text, bool bold = false) {
  return KCanvas::TextWidthIn(UiFont(bold), text);
}

// A row with a caption label in the group's caption column.
bool Labelled(const KPageRow& row) {
  switch (row.kind) {
    case KPageRow::Kind::Label:
    case KPageRow::Kind::Edit:
    case KPageRow::Kind::ReadOnlyEdit:
    case KPageRow::Kind::Combo:
      return row.caption[0] != '\0';
    default:
      return false;
  }
}

// A row of an edit that shows its caption itself in a caption column of its
// own (spin and colour edits).
bool OwnCaption(const KPageRow& row) {
  return row.kind == KPageRow::Kind::Float || row.kind == KPageRow::Kind::Int ||
         row.kind == KPageRow::Kind::Color;
}

KLabel* MakeLabel(KGroupBox* group, const char* caption, int left, int top, int width, bool value) {
  auto* label = new KLabel(group);
  const QString text = QString::fromLatin1(caption);
  if (value) {
    // The value shows whole, however long the text the page gives.
    width = std::max(width, Measure(text, true));
  }
  label->SetBounds(left, top, width, LabelHeight);
  label->SetCaption(text);
  if (value) {
    label->setFont(UiFont(true));
    label->SetFontColor(KindColor);
    label->SetAlignment(KLabel::Alignment::Left);
  } else {
    label->SetFontColor(KPalette::NormalText);
    label->SetAlignment(KLabel::Alignment::Right);
  }
  return label;
}

// A spin, float spin or colour edit of the row, its caption in the width
// of its column; the range (both 0: its own) and the typing limit (0: its
// own) of a spin edit; the starting value.
template <class Edit>
Edit* MakeEdit(KGroupBox* group, const KPageRow& row, const QString& caption, int captionWidth) {
  using Value = decltype(std::declval<Edit&>().Value());
  auto* edit = new Edit(group);
  edit->SetCaption(caption);
  edit->SetCaptionWith(captionWidth);
  if (row.editWidth > 0) {
    edit->SetEditWith(row.editWidth);
  }
  if constexpr (!std::is_same_v<Edit, KColorEdit>) {
    if (row.min != 0 || row.max != 0) {
      edit->SetMinValue(static_cast<Value>(row.min));
      edit->SetMaxValue(static_cast<Value>(row.max));
    }
    if (row.maxLength > 0) {
      edit->SetMaxLength(row.maxLength);
    }
  }
  edit->SetValue(static_cast<Value>(row.initial));
  return edit;
}

}  // namespace

KPropertyPage::KPropertyPage(KPageHost& host, KPage* page) : host_(host), page_(page) {}

KPropertyPage::~KPropertyPage() {
  // The controls go with the window; their handlers must not outlive the
  // rows they refer to.
  for (const auto& row : rows_) {
    if (row->control != nullptr) {
      row->control->OnChange = nullptr;
      row->control->OnClick = nullptr;
      row->control->OnEnter = nullptr;
      row->control->OnExit = nullptr;
    }
  }
}

KScene* KPropertyPage::Scene() const { return host_.Scene(); }

KGroupBoxContainer* KPropertyPage::CreateGroupContainer(int width) {
  auto* container = new KGroupBoxContainer(page_);
  container->SetAnchors(0);
  container->SetBounds(0, 0, width, page_->Height());
  container->SetAlign(KAlign::Client);
  return container;
}

KPropertyPage::GroupState* KPropertyPage::State(const KGroupBox* group) {
  for (GroupState& state : groups_) {
    if (state.group == group) {
      return &state;
    }
  }
  return nullptr;
}

KGroupBox* KPropertyPage::CreateGroup(KGroupBoxContainer* container, const QString& caption,
                                      int width, const std::vector<KPageRow>& rows,
                                      const GroupLayout& layout) {
  auto* group = new KGroupBox(container);
  group->SetCaption(caption);
  group->SetBounds(group->Left(), 0, width, std::max(container->Height(), 100));
  group->setObjectName(caption);
  groups_.push_back(GroupState{group, layout.firstTop});
  if (!AddRows(group, rows, layout)) {
    return nullptr;
  }
  return group;
}

KPropertyPage::Fit KPropertyPage::FitRows(const std::vector<KPageRow>& rows,
                                          const GroupLayout& layout, int shift) {
  // The caption column takes the widest caption of the labelled rows, and
  // the value column moves right by what it grows.
  Fit fit;
  int widest = layout.labelWidth;
  for (const KPageRow& row : rows) {
    if (Labelled(row)) {
      widest = std::max(widest, Measure(QString::fromLatin1(row.caption)));
    }
  }
  fit.shift = std::max(shift, widest - layout.labelWidth);
  // The spin and colour edits standing in one column (the same left and
  // caption width) keep one caption width, wide enough for each caption; a
  // column that ends where the caption labels end grows with them.
  for (const KPageRow& row : rows) {
    if (!OwnCaption(row)) {
      continue;
    }
    const int left = row.left >= 0 ? row.left : layout.controlLeft;
    const bool aligned = left + row.captionWidth == layout.labelLeft + layout.labelWidth;
    const int wanted = std::max(row.captionWidth + (aligned ? fit.shift : 0),
                                Measure(QString::fromLatin1(row.caption)) + 2);
    bool found = false;
    for (Fit::Column& column : fit.columns) {
      if (column.left == left && column.specified == row.captionWidth) {
        column.width = std::max(column.width, wanted);
        found = true;
      }
    }
    if (!found) {
      fit.columns.push_back({left, row.captionWidth, wanted});
    }
  }
  return fit;
}

int KPropertyPage::Fit::CaptionWidth(int left, int specified) const {
  for (const Column& column : columns) {
    if (column.left == left && column.specified == specified) {
      return column.width;
    }
  }
  return specified;
}

bool KPropertyPage::AddRows(KGroupBox* group, const std::vector<KPageRow>& rows,
                            const GroupLayout& layout) {
  GroupState* state = State(group);
  if (state == nullptr) {
    groups_.push_back(GroupState{group, layout.firstTop});
    state = &groups_.back();
  }
  const Fit fit = FitRows(rows, layout, state->shift);
  state->shift = fit.shift;
  int rowTop = state->nextTop;
  int lastTop = rowTop;
  // How far the controls made before on the row passed the places they were
  // given, so that the rest of the row moves along.
  int rowRight = 0;
  int rowGrowth = 0;
  for (const KPageRow& row : rows) {
    int top = row.sameRow ? lastTop : (row.top >= 0 ? row.top : rowTop);
    lastTop = top;
    if (!row.sameRow) {
      rowRight = 0;
      rowGrowth = 0;
    }
    int growth = 0;
    KControl* control = MakeControl(group, row, layout, fit, rowGrowth, rowRight, top, growth);
    if (control == nullptr) {
      return false;
    }
    rowGrowth += growth;
    rowRight = control->Left() + control->Width();
    if (!row.sameRow) {
      rowTop = top;
    } else {
      rowTop = std::max(rowTop, top);
    }
    auto made = std::make_unique<Row>();
    made->row = row;
    made->group = group;
    made->control = control;
    Bind(*made);
    rows_.push_back(std::move(made));
  }
  State(group)->nextTop = rowTop;
  FitGroupWidth(group);
  return true;
}

void KPropertyPage::FitGroupWidth(KGroupBox* group, int margin) {
  // The group holds its controls whole.
  int right = group->Width();
  for (KControl* control : KControl::Components(group)) {
    right = std::max(right, control->Left() + control->Width() + margin);
  }
  if (right > group->Width()) {
    group->SetWidth(right);
  }
}

// Makes the row's control at its place; top becomes where the next row
// begins, growth what the control grew past its given width.
KControl* KPropertyPage::MakeControl(KGroupBox* group, const KPageRow& row,
                                     const GroupLayout& layout, const Fit& fit, int rowGrowth,
                                     int rowRight, int& top, int& growth) {
  const QString caption = QString::fromLatin1(row.caption);
  // An explicit place in the value column moves with it; a control on the
  // row of another moves along with what grew before it, and never stands
  // over it.
  int explicitLeft = row.left;
  if (explicitLeft >= layout.valueLeft) {
    explicitLeft += fit.shift;
  }
  if (row.sameRow && explicitLeft >= 0) {
    explicitLeft = std::max(explicitLeft + rowGrowth, rowRight);
  }
  const int controlLeft = explicitLeft >= 0 ? explicitLeft : layout.controlLeft;
  const int valueLeft = explicitLeft >= 0 ? explicitLeft : layout.valueLeft + fit.shift;
  const int labelWidth = layout.labelWidth + fit.shift;
  // A spin or colour edit's caption width in its column.
  const int captionLeft = row.left >= 0 ? row.left : layout.controlLeft;
  const int captionWidth = fit.CaptionWidth(captionLeft, row.captionWidth);
  KControl* control = nullptr;
  int next = top;
  growth = 0;
  switch (row.kind) {
    case KPageRow::Kind::Label: {
      MakeLabel(group, row.caption, layout.labelLeft, top, labelWidth, false);
      control =
          MakeLabel(group, row.valueText, valueLeft, top, row.width > 0 ? row.width : 70, true);
      next = top + LabelHeight + LabelGap;
      break;
    }
    case KPageRow::Kind::Edit:
    case KPageRow::Kind::ReadOnlyEdit: {
      MakeLabel(group, row.caption, layout.labelLeft, top, labelWidth, false);
      auto* edit = new KTextEdit(group);
      edit->SetBounds(valueLeft, top, row.width > 0 ? row.width : 70, 16);
      edit->SetReadOnly(row.kind == KPageRow::Kind::ReadOnlyEdit);
      if (row.maxLength > 0) {
        edit->SetMaxLength(row.maxLength);
      }
      control = edit;
      next = top + std::max(LabelHeight, edit->Height()) + LabelGap;
      break;
    }
    case KPageRow::Kind::Combo: {
      if (row.caption[0] != '\0') {
        MakeLabel(group, row.caption, layout.labelLeft, top + 4, labelWidth, false);
      }
      auto* combo = new KImageComboBox(group);
      KPageControls::ApplyComboColors(combo);
      if (row.images != nullptr) {
        combo->SetImages(row.images);
      }
      for (std::size_t i = 0; i < row.items.size(); ++i) {
        const auto [image, over] =
            i < row.itemImages.size() ? row.itemImages[i] : std::pair<int, int>(-1, -1);
        combo->AddItem(image, over, row.items[i].first, QString::fromLatin1(row.items[i].second));
      }
      if (!row.items.empty()) {
        combo->SetItemIndex(0);
      }
      // Fixed items show whole; a list filled later keeps the given width.
      const int width = row.width > 0 ? row.width : 115;
      const int fitted = row.items.empty() ? width : std::max(width, combo->WholeWidth());
      combo->SetBounds(valueLeft, top, fitted, combo->Height());
      growth = fitted - width;
      control = combo;
      next = top + combo->Height() + ControlGap;
      break;
    }
    case KPageRow::Kind::Button: {
      auto* button = new KButton(group);
      button->SetCaption(caption);
      const int width = row.width > 0 ? row.width : button->Width();
      const int fitted = std::max(width, button->WholeWidth());
      button->SetBounds(valueLeft, top, fitted, button->Height());
      growth = fitted - width;
      control = button;
      next = top + button->Height() + ControlGap;
      break;
    }
    case KPageRow::Kind::Check: {
      auto* box = new KCheckBox(group);
      box->SetCaption(caption);
      box->SetLeftAligment(row.leftAligned);
      // A mark at the right edge stands in the value column, and moves with
      // it.
      int width = row.width > 0 ? row.width : 90;
      if (!row.leftAligned && controlLeft < layout.valueLeft) {
        width += fit.shift;
      }
      const int fitted = std::max(width, box->WholeWidth() + 4);
      box->SetBounds(controlLeft, top, fitted, box->Height());
      growth = fitted - width;
      box->SetChecked(row.initial != 0);
      control = box;
      next = top + box->Height() + ControlGap;
      break;
    }
    case KPageRow::Kind::Radio: {
      auto* radio = new KRadioButton(group);
      radio->SetCaption(caption);
      radio->SetLeftAligment(row.leftAligned);
      const int width = row.width > 0 ? row.width : 120;
      const int fitted = std::max(width, radio->WholeWidth() + 4);
      radio->SetBounds(controlLeft, top, fitted, radio->Height());
      growth = fitted - width;
      control = radio;
      next = top + radio->Height() + ControlGap;
      break;
    }
    case KPageRow::Kind::Float:
    case KPageRow::Kind::Int:
    case KPageRow::Kind::Color: {
      KControl* edit = nullptr;
      if (row.kind == KPageRow::Kind::Float) {
        edit = MakeEdit<KFloatSpinEdit>(group, row, caption, captionWidth);
      } else if (row.kind == KPageRow::Kind::Int) {
        edit = MakeEdit<KSpinEdit>(group, row, caption, captionWidth);
      } else {
        edit = MakeEdit<KColorEdit>(group, row, caption, captionWidth);
      }
      edit->move(controlLeft, top);
      growth = captionWidth - row.captionWidth;
      control = edit;
      next = top + edit->Height() + ControlGap;
      break;
    }
  }
  control->setObjectName(QString::fromLatin1(row.name));
  if (!group->Expanded()) {
    control->hide();
  }
  top = next;
  return control;
}

void KPropertyPage::Bind(Row& row) {
  KControl* control = row.control;
  Row* target = &row;
  switch (row.row.kind) {
    case KPageRow::Kind::Label:
    case KPageRow::Kind::ReadOnlyEdit:
      return;
    case KPageRow::Kind::Button:
      if (row.row.click) {
        control->OnClick = [target](KControl*) { target->row.click(); };
      }
      return;
    case KPageRow::Kind::Combo:
      if (row.row.binding.set) {
        control->OnChange = [this, target](KControl*) { Changing(*target, true); };
      }
      return;
    case KPageRow::Kind::Radio:
      if (row.row.binding.set) {
        control->OnClick = [this, target](KControl*) {
          if (static_cast<KRadioButton*>(target->control)->Checked()) {
            Changing(*target, true);
          }
        };
      }
      return;
    case KPageRow::Kind::Check:
      control->OnClick = [this, target](KControl*) { Changing(*target, false); };
      break;
    case KPageRow::Kind::Edit:
    case KPageRow::Kind::Float:
    case KPageRow::Kind::Int:
    case KPageRow::Kind::Color:
      control->OnChange = [this, target](KControl*) { Changing(*target, false); };
      break;
  }
  if (!row.row.binding.set) {
    return;
  }
  control->OnEnter = [this, target](KControl*) { Enter(*target); };
  control->OnExit = [this, target](KControl*) { Commit(*target); };
}

KPageValue KPropertyPage::ReadControl(const Row& row) const {
  KPageValue value;
  switch (row.row.kind) {
    case KPageRow::Kind::Float:
      value.number = static_cast<KFloatSpinEdit*>(row.control)->Value();
      break;
    case KPageRow::Kind::Int:
      value.number = static_cast<KSpinEdit*>(row.control)->Value();
      break;
    case KPageRow::Kind::Color:
      value.number = static_cast<KColorEdit*>(row.control)->Value();
      break;
    case KPageRow::Kind::Check:
      value.number = static_cast<KCheckBox*>(row.control)->Checked() ? 1 : 0;
      break;
    case KPageRow::Kind::Combo: {
      // The item's id, and its caption for a list of names.
      const auto* combo = static_cast<KImageComboBox*>(row.control);
      value.number = combo->ItemIndexID();
      value.text = KUnicodeText::FromQString(combo->ItemCaption());
      break;
    }
    case KPageRow::Kind::Radio:
      value.number = row.row.initial;
      break;
    case KPageRow::Kind::Edit:
      value.text = KUnicodeText::FromQString(static_cast<KTextEdit*>(row.control)->Text());
      break;
    case KPageRow::Kind::Label:
    case KPageRow::Kind::ReadOnlyEdit:
    case KPageRow::Kind::Button:
      break;
  }
  return value;
}

void KPropertyPage::BindControl(KControl* control, KPageRow::Kind kind, KPageBinding binding,
                                double value) {
  auto made = std::make_unique<Row>();
  made->row = KPageRow::Make(kind, "", "");
  made->row.binding = std::move(binding);
  made->row.initial = value;
  made->control = control;
  // Refreshed with the group box it stands in.
  for (QWidget* owner = control->parentWidget(); owner != nullptr && made->group == nullptr;
       owner = owner->parentWidget()) {
    made->group = dynamic_cast<KGroupBox*>(owner);
  }
  Bind(*made);
  rows_.push_back(std::move(made));
}

bool KPropertyPage::Current(const Row& row, const KScene& scene, unsigned& id) const {
  const KPageBinding& binding = row.row.binding;
  return KPageObjects::CurrentId(scene, binding.subject, id) &&
         (!binding.has || binding.has(scene, id));
}

void KPropertyPage::Set(Row& row, KScene& scene, unsigned id, const KPageValue& value,
                        bool commit) {
  // A change that memory does not allow (a mesh it would rebuild) is
  // refused by its object, which keeps its value: the user is told, and the
  // page shows the value kept.
  // An entry that ends on the value kept is not told again when its
  // rebuild is refused once more.
  const KPageBinding& binding = row.row.binding;
  const bool told = row.refused && commit && binding.get &&
                    binding.get(scene, id).number == value.number &&
                    binding.get(scene, id).text == value.text;
  row.refused = false;
  if (RanOutOfMemory([&] { binding.set(scene, id, value, commit); })) {
    // The page shows the value kept before the box takes the focus (whose
    // leaving ends the entry on what the control shows).
    row.refused = true;
    row.entered.reset();
    host_.BeginUpdate();
    Refresh();
    host_.EndUpdate();
    if (!told) ShowOutOfMemory(KMemoryShortage::Now(), host_.Window());
    return;
  }
  if (binding.after) {
    binding.after();
  }
}

void KPropertyPage::Enter(Row& row) {
  row.entered.reset();
  KScene* scene = Scene();
  unsigned id = 0;
  if (scene != nullptr && row.row.binding.has && Current(row, *scene, id)) {
    row.entered = Row::Entry{scene, id};
  }
}

void KPropertyPage::Changing(Row& row, bool commit) {
  KScene* scene = Scene();
  const KPageBinding& binding = row.row.binding;
  if (scene == nullptr || host_.Updating() || !binding.set) {
    return;
  }
  unsigned id = 0;
  if (row.entered.has_value()) {
    // The entry's own object, wherever the selection went meanwhile; none
    // when its scene was replaced.
    if (row.entered->scene != scene) {
      return;
    }
    id = row.entered->id;
    if (binding.has && !binding.has(*scene, id)) {
      return;
    }
    row.entered->changed = true;
  } else if (!Current(row, *scene, id)) {
    return;
  }
  Set(row, *scene, id, ReadControl(row), commit);
}

void KPropertyPage::Commit(Row& row) {
  const std::optional<Row::Entry> entered = row.entered;
  row.entered.reset();
  KScene* scene = Scene();
  const KPageBinding& binding = row.row.binding;
  if (scene == nullptr || !binding.set) {
    return;
  }
  if (entered.has_value() && (entered->scene != scene || !entered->changed)) {
    // The scene the entry began in is gone, and its objects with it; or
    // the entry changed nothing, and nothing of it is left to end.
    return;
  }
  unsigned id = 0;
  const bool current = Current(row, *scene, id);
  if (entered.has_value() && (host_.Updating() || !current || id != entered->id)) {
    // The subject moved on under the entry: it ends on the object it began
    // on, with that object's own value.
    if (binding.has && binding.has(*scene, entered->id) && binding.get) {
      binding.set(*scene, entered->id, binding.get(*scene, entered->id), true);
    }
    return;
  }
  if (host_.Updating() || !current) {
    return;
  }
  Set(row, *scene, id, ReadControl(row), true);
}

void KPropertyPage::Show(Row& state, const KScene& scene) {
  const KPageRow& row = state.row;
  const KPageBinding& binding = row.binding;
  unsigned id = 0;
  if (!binding.has || !Current(state, scene, id)) {
    return;
  }
  KControl* control = state.control;
  if (binding.get && !binding.shownByPage) {
    const KPageValue value = binding.get(scene, id);
    switch (row.kind) {
      case KPageRow::Kind::Float:
        if (auto* edit = dynamic_cast<KFloatSpinEdit*>(control)) edit->SetValue(value.As<float>());
        break;
      case KPageRow::Kind::Int:
        if (auto* edit = dynamic_cast<KSpinEdit*>(control)) edit->SetValue(value.As<int>());
        break;
      case KPageRow::Kind::Color:
        if (auto* edit = dynamic_cast<KColorEdit*>(control)) edit->SetValue(value.As<int>());
        break;
      case KPageRow::Kind::Check:
        if (auto* box = dynamic_cast<KCheckBox*>(control)) box->SetChecked(value.As<bool>());
        break;
      case KPageRow::Kind::Radio:
        // Checked exactly while the value is the button's own: a value of
        // none of the buttons checks none.
        if (auto* radio = dynamic_cast<KRadioButton*>(control)) {
          radio->SetChecked(value.number == row.initial);
        }
        break;
      case KPageRow::Kind::Combo:
        if (auto* combo = dynamic_cast<KImageComboBox*>(control)) {
          combo->SetItemIndexID(value.As<int>());
        }
        break;
      case KPageRow::Kind::Edit:
      case KPageRow::Kind::ReadOnlyEdit:
        if (auto* edit = dynamic_cast<KTextEdit*>(control)) {
          edit->SetText(KUnicodeText::ToQString(value.text));
        }
        break;
      case KPageRow::Kind::Label:
      case KPageRow::Kind::Button:
        break;
    }
  }
  if (binding.enabled) {
    control->SetEnabled(binding.enabled(scene, id));
  }
}

void KPropertyPage::RefreshBindings() {
  const KScene* scene = Scene();
  if (scene == nullptr) {
    return;
  }
  for (const auto& state : rows_) {
    Show(*state, *scene);
  }
}

void KPropertyPage::RefreshRows(const KGroupBox* group) {
  const KScene* scene = Scene();
  if (scene == nullptr) {
    return;
  }
  for (const auto& state : rows_) {
    if (state->group != nullptr && state->group == group) {
      Show(*state, *scene);
    }
  }
}

KControl* KPropertyPage::RowControl(const KGroupBox* group, const QString& name) const {
  for (const auto& row : rows_) {
    if (row->group == group && QString::fromLatin1(row->row.name) == name) {
      return row->control;
    }
  }
  return nullptr;
}
