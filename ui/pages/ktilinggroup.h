#pragma once

#include <QString>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "ui/controls/kbutton.h"
#include "ui/controls/kcaptionfit.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kspinedit.h"
#include "ui/pages/kpagecontrols.h"
#include "ui/pages/kpropertypage.h"
#include "ui/pages/ktilingpicture.h"
#include "ui/pages/ktilingrandomizer.h"
#include "ui/pages/ktilingrules.h"

// The group "Tiling" of the tiled primitives' pages (torus, box, sphere,
// plane), built from the page's own random rows: the "Tiling" switch (and
// the box's "Skew tiling"), the filled, empty and offset counts of the two
// axes, the logical sum, its picture and the "Randomized parameters" group
// with its check boxes and four buttons. TCreator is the page's creator; its
// block holds the tile pattern's fields (KTilingParameters). The value
// controls are bound to the selected creator through the page's binding,
// which also shows their values (the page refreshes the group's rows).
//
// Control names follow the page's kind: "cbTorusTiling",
// "edtTorusFilledAxis1", "rbTorusLogicalSumXor", "cbTorusRandomRadius1",
// "btnTorusRandom" and so on.
template <class TCreator>
class KTilingGroup {
 public:
  using Block = typename TCreator::Block;
  static constexpr bool HasSkew = requires(Block block) { block.SkewTiling; };

  // The creator the randomiser works on: null without a scene or a selected
  // creator of the kind.
  using Selected = std::function<TCreator*()>;

  static constexpr int Width = 535;

  // Builds the group on owner (the page's group container) and binds its
  // controls through the page; ownRows are the page's own randomised
  // parameters, shown above "Logical sum" and drawn first. Returns the group.
  KGroupBox* Build(KPropertyPage& page, QObject* owner, const QString& kind,
                   std::vector<KRandomRow<TCreator>> ownRows, Selected selected) {
    selected_ = std::move(selected);
    rows_ = std::move(ownRows);
    const std::size_t ownCount = rows_.size();
    for (const KRandomRow<TCreator>& row : CommonRows()) rows_.push_back(row);
    random_ = KTilingRandomizer::MakeDefaultSource();

    group_ = new KGroupBox(owner);
    group_->SetCaption("Tiling");
    group_->setObjectName("gb" + kind + "Tiling");
    group_->SetBounds(0, 0, Width, group_->height());

    tiling_ = KPageControls::MakeCheck(group_, "Tiling", "cb" + kind + "Tiling", 15, 15, 100, true);
    page.BindControl(
        tiling_, KPageRow::Kind::Check,
        KPageBinding::OfParameter(&TCreator::SetTiling, [](const Block& p) { return p.Tiling; }));
    // The enabling rule follows every click, also one no creator took.
    for (KNotifyEvent* event : {&tiling_->OnClick, &tiling_->OnExit}) {
      *event = [this, handler = *event](KControl* sender) {
        if (handler) handler(sender);
        UpdateControls();
      };
    }
    if constexpr (HasSkew) {
      skew_ = KPageControls::MakeCheck(group_, "Skew tiling", "cb" + kind + "SkewTiling",
                                       15 + tiling_->width(), 15, 100, true);
      page.BindControl(skew_, KPageRow::Kind::Check,
                       KPageBinding::OfParameter(&TCreator::SetSkewTiling,
                                                 [](const Block& p) { return p.SkewTiling; }));
    }

    // The counts: axis 1 on the left, axis 2 on the right, their captions
    // in one width that shows each whole.
    static constexpr const char* kRows[3] = {"Filled", "Empty", "Offset"};
    for (int row = 0; row < 3; ++row) {
      for (int axis = 0; axis < 2; ++axis) {
        const QString caption = QString("%1 (axis %2)").arg(kRows[row]).arg(axis + 1);
        KSpinEdit* edit = new KSpinEdit(group_);
        edit->setObjectName("edt" + kind + kRows[row] + "Axis" + QString::number(axis + 1));
        edit->SetCaption(caption);
        edit->SetEditWith(30);
        edit->SetMaxLength(3);
        edit->SetMinValue(row == 0 ? 1 : 0);
        edit->SetMaxValue(99999);
        const int field = row * 2 + axis;
        const Count& count = Counts()[static_cast<std::size_t>(field)];
        page.BindControl(edit, KPageRow::Kind::Int,
                         KPageBinding::OfParameter(count.set, count.get));
        counts_[static_cast<std::size_t>(field)] = edit;
      }
    }
    std::apply([](auto*... edits) { KCaptionFit::Column(80, edits...); }, counts_);
    int top = 15 + tiling_->height() + 10;
    int right = 15;
    for (int row = 0; row < 3; ++row) {
      int left = 15;
      for (int axis = 0; axis < 2; ++axis) {
        KSpinEdit* edit = counts_[static_cast<std::size_t>(row * 2 + axis)];
        edit->SetBounds(left, top, edit->width(), edit->height());
        left += edit->width() + 10;
        right = left;
      }
      top += counts_[0]->height() + 4;
    }
    top += 10 - 4;

    sumLabel_ = new KLabel(group_);
    sumLabel_->setObjectName("lbl" + kind + "LogicalSum");
    sumLabel_->SetCaption("Logical sum:");
    sumLabel_->SetAlignment(KLabel::Alignment::Right);
    sumLabel_->SetBounds(15, top + 2, 70, 16);
    sumLabel_->SetWidth(std::max(70, sumLabel_->CaptionLayout().cell.width()));
    static constexpr const char* kSums[3] = {"OR", "AND", "XOR"};
    static constexpr const char* kSumNames[3] = {"Or", "And", "Xor"};
    for (int k = 0; k < 3; ++k) {
      KRadioButton* radio = new KRadioButton(group_);
      radio->setObjectName("rb" + kind + "LogicalSum" + kSumNames[k]);
      radio->SetCaption(kSums[k]);
      radio->SetLeftAligment(true);
      radio->SetBounds(135 + 60 * k, top, 60, radio->height());
      // A sum other than 0 and 2 shows AND.
      page.BindControl(radio, KPageRow::Kind::Radio,
                       KPageBinding::OfParameter(
                           &TCreator::SetLogicalSum,
                           [](const Block& p) {
                             return static_cast<int>(KTilingRules::RadioOfLogicalSum(p.LogicalSum));
                           }),
                       k);
      sums_[static_cast<std::size_t>(k)] = radio;
    }
    top += sums_[0]->height() + 4;
    picture_ = new KTilingPicture(group_);
    picture_->SetBounds(15, top, picture_->width(), picture_->height());

    // "Randomized parameters": the page's rows and "Logical sum" on the
    // left, the six counts on the right.
    randomFrame_ = KPageControls::MakeFrame(group_, "Randomized parameters", right, 15, 220, 195);
    randomBoxes_.assign(rows_.size(), nullptr);
    int leftRow = 0;
    for (std::size_t i = 0; i <= ownCount; ++i) {
      randomBoxes_[i] = MakeRandomBox(kind, rows_[i], 15, 15 + 21 * leftRow++);
    }
    // Visiting order F1 F2 E1 E2 O1 O2; shown axis by axis.
    static constexpr std::size_t kShown[6] = {0, 2, 4, 1, 3, 5};
    int rightRow = 0;
    for (std::size_t k : kShown) {
      const std::size_t i = ownCount + 1 + k;
      randomBoxes_[i] = MakeRandomBox(kind, rows_[i], 115, 15 + 21 * rightRow++);
    }
    int buttonTop = 15 + 21 * std::max(leftRow, rightRow) + 1;
    checkAll_ = MakeButton("Check all", "btn" + kind + "CheckAll", 15, buttonTop);
    uncheckAll_ = MakeButton("Uncheck all", "btn" + kind + "UncheckAll", 115, buttonTop);
    buttonTop += checkAll_->height() + 1;
    randomButton_ = MakeButton("Random", "btn" + kind + "Random", 15, buttonTop);
    slightRandom_ = MakeButton("Slight random", "btn" + kind + "SlightRandom", 115, buttonTop);
    // The two columns as wide as their widest caption asks, the buttons
    // under the boxes; the frame holds them, its foot below the buttons.
    int column = 100;
    for (KCheckBox* box : randomBoxes_) column = std::max(column, box->WholeWidth() + 4);
    for (KButton* button : {checkAll_, uncheckAll_, randomButton_, slightRandom_})
      column = std::max(column, button->WholeWidth());
    for (KCheckBox* box : randomBoxes_)
      box->SetBounds(box->x() == 15 ? 15 : 15 + column, box->y(), column, box->height());
    for (KButton* button : {checkAll_, uncheckAll_, randomButton_, slightRandom_})
      button->SetBounds(button->x() == 15 ? 15 : 15 + column, button->y(), column,
                        button->height());
    randomFrame_->SetBounds(right, 15, std::max(220, 15 + 2 * column + 5),
                            std::max(195, buttonTop + slightRandom_->height() + 4));
    group_->SetWidth(std::max(Width, randomFrame_->x() + randomFrame_->width() + 10));
    checkAll_->OnClick = [this](KControl*) { SetAllRandomBoxes(true); };
    uncheckAll_->OnClick = [this](KControl*) { SetAllRandomBoxes(false); };
    randomButton_->OnClick = [this](KControl*) { Randomize(5, 50); };
    slightRandom_->OnClick = [this](KControl*) { Randomize(2, 20); };

    UpdateControls();
    return group_;
  }

  // The enabling rule: everything but the switch, the picture and the
  // random frame is usable exactly while "Tiling" is checked.
  void UpdateControls() {
    const bool on = tiling_->Checked();
    if (skew_ != nullptr) skew_->SetEnabled(on);
    for (KSpinEdit* edit : counts_) edit->SetEnabled(on);
    sumLabel_->SetEnabled(on);
    for (KRadioButton* radio : sums_) radio->SetEnabled(on);
    for (KCheckBox* box : randomBoxes_) box->SetEnabled(on);
    for (KButton* button : {checkAll_, uncheckAll_, randomButton_, slightRandom_})
      button->SetEnabled(on);
  }

  // "Random" (5, 50) and "Slight random" (2, 20): one undo step of every
  // checked parameter, none when no box is checked.
  void Randomize(int range, int percent) {
    TCreator* creator = selected_ ? selected_() : nullptr;
    if (creator == nullptr) return;
    const std::size_t count = randomBoxes_.size();
    std::unique_ptr<bool[]> checked = std::make_unique<bool[]>(count);
    for (std::size_t i = 0; i < count; ++i) checked[i] = randomBoxes_[i]->Checked();
    KTilingRandomizer::Randomize<TCreator>(
        *creator, rows_, std::span<const bool>(checked.get(), count), range, percent, random_);
  }

  void SetRandomSource(KRandomSource source) { random_ = std::move(source); }

  KGroupBox* Group() const { return group_; }
  KCheckBox* TilingBox() const { return tiling_; }
  KCheckBox* SkewTilingBox() const { return skew_; }
  // Filled 1, filled 2, empty 1, empty 2, offset 1, offset 2.
  KSpinEdit* CountEdit(int field) const { return counts_[static_cast<std::size_t>(field)]; }
  KRadioButton* LogicalSumRadio(int k) const { return sums_[static_cast<std::size_t>(k)]; }
  KLabel* LogicalSumLabel() const { return sumLabel_; }
  // The random boxes in the randomiser's order: the page's rows, "Logical
  // sum", filled 1, filled 2, empty 1, empty 2, offset 1, offset 2.
  const std::vector<KCheckBox*>& RandomBoxes() const { return randomBoxes_; }
  KButton* CheckAllButton() const { return checkAll_; }
  KButton* UncheckAllButton() const { return uncheckAll_; }
  KButton* RandomButton() const { return randomButton_; }
  KButton* SlightRandomButton() const { return slightRandom_; }
  KGroupBox* RandomFrame() const { return randomFrame_; }
  KTilingPicture* Picture() const { return picture_; }

 private:
  // A count's setter and field: filled 1, filled 2, empty 1, empty 2,
  // offset 1, offset 2.
  struct Count {
    void (TCreator::*set)(int, bool);
    int (*get)(const Block&);
  };
  static const std::array<Count, 6>& Counts() {
    static const std::array<Count, 6> counts = {{
        {&TCreator::SetFilledAxis1, [](const Block& p) { return p.FilledAxis1; }},
        {&TCreator::SetFilledAxis2, [](const Block& p) { return p.FilledAxis2; }},
        {&TCreator::SetEmptyAxis1, [](const Block& p) { return p.EmptyAxis1; }},
        {&TCreator::SetEmptyAxis2, [](const Block& p) { return p.EmptyAxis2; }},
        {&TCreator::SetOffsetAxis1, [](const Block& p) { return p.OffsetAxis1; }},
        {&TCreator::SetOffsetAxis2, [](const Block& p) { return p.OffsetAxis2; }},
    }};
    return counts;
  }

  // "Logical sum" and the six counts, in the randomiser's order.
  static std::array<KRandomRow<TCreator>, 7> CommonRows() {
    return {{
        {"Logical sum", "LogicalSum", KRandomDraw::Choice,
         [](const TCreator& c) { return double(c.GetParameters().LogicalSum); },
         [](TCreator& c, double v) { c.SetLogicalSum(static_cast<int>(v), false); }},
        {"Filled (axis 1)", "FilledAxis1", KRandomDraw::Step,
         [](const TCreator& c) { return double(c.GetParameters().FilledAxis1); },
         [](TCreator& c, double v) { c.SetFilledAxis1(static_cast<int>(v), false); }},
        {"Filled (axis 2)", "FilledAxis2", KRandomDraw::Step,
         [](const TCreator& c) { return double(c.GetParameters().FilledAxis2); },
         [](TCreator& c, double v) { c.SetFilledAxis2(static_cast<int>(v), false); }},
        {"Empty (axis 1)", "EmptyAxis1", KRandomDraw::Step,
         [](const TCreator& c) { return double(c.GetParameters().EmptyAxis1); },
         [](TCreator& c, double v) { c.SetEmptyAxis1(static_cast<int>(v), false); }},
        {"Empty (axis 2)", "EmptyAxis2", KRandomDraw::Step,
         [](const TCreator& c) { return double(c.GetParameters().EmptyAxis2); },
         [](TCreator& c, double v) { c.SetEmptyAxis2(static_cast<int>(v), false); }},
        {"Offset (axis 1)", "OffsetAxis1", KRandomDraw::Step,
         [](const TCreator& c) { return double(c.GetParameters().OffsetAxis1); },
         [](TCreator& c, double v) { c.SetOffsetAxis1(static_cast<int>(v), false); }},
        {"Offset (axis 2)", "OffsetAxis2", KRandomDraw::Step,
         [](const TCreator& c) { return double(c.GetParameters().OffsetAxis2); },
         [](TCreator& c, double v) { c.SetOffsetAxis2(static_cast<int>(v), false); }},
    }};
  }

  KCheckBox* MakeRandomBox(const QString& kind, const KRandomRow<TCreator>& row, int left,
                           int top) {
    return KPageControls::MakeCheck(
        randomFrame_, row.caption, "cb" + kind + "Random" + row.controlName, left, top, 100, false);
  }

  KButton* MakeButton(const QString& caption, const QString& name, int left, int top) {
    return KPageControls::MakeButton(randomFrame_, caption, name, left, top, 95);
  }

  void SetAllRandomBoxes(bool checked) {
    for (KCheckBox* box : randomBoxes_) box->SetChecked(checked);
  }

  Selected selected_;
  std::vector<KRandomRow<TCreator>> rows_;
  KRandomSource random_;
  KGroupBox* group_ = nullptr;
  KCheckBox* tiling_ = nullptr;
  KCheckBox* skew_ = nullptr;
  std::array<KSpinEdit*, 6> counts_{};
  KLabel* sumLabel_ = nullptr;
  std::array<KRadioButton*, 3> sums_{};
  KTilingPicture* picture_ = nullptr;
  KGroupBox* randomFrame_ = nullptr;
  std::vector<KCheckBox*> randomBoxes_;
  KButton* checkAll_ = nullptr;
  KButton* uncheckAll_ = nullptr;
  KButton* randomButton_ = nullptr;
  KButton* slightRandom_ = nullptr;
};
