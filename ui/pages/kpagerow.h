#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "primitives/kcreatorrange.h"
#include "ui/pages/kpagebinding.h"

class KControl;
class KImageList;

// One row of a page group as data: the control's kind, caption and name,
// where it stands, its widths, range, typing limit and starting value, and
// what it edits (KPageBinding: getter, setter, enabling rule). A group is
// built from a list of rows (KPropertyPage::CreateGroup), which places,
// names and binds every control to the change protocol.
//
// Kinds and their caption: Label is a caption label with a value label
// (bold, highlighted) in the value column; Edit and ReadOnlyEdit a caption
// label with a text edit in the value column; Combo a caption label with an
// image combo box (Items are its fixed entries); Button a push button with
// the caption on it; Float, Int and Color their own edits, Check a check
// box and Radio a radio button, each showing its caption itself (a radio
// button's click commits its value, Initial, at once).
//
// Place: Left and Top in the group; a negative Left takes the group's value
// column (labelled rows) or its control column, a negative Top stacks the
// row below the one before (8 px below a label, 4 px below a control);
// SameRow keeps the top of the row before.
struct KPageRow {
  enum class Kind { Label, Edit, ReadOnlyEdit, Check, Radio, Float, Int, Color, Combo, Button };

  Kind kind = Kind::Label;
  const char* caption = "";
  const char* name = "";
  int left = -1;
  int top = -1;
  bool sameRow = false;
  // The control's width (edits, combo boxes, check boxes, buttons, value
  // labels), its caption's width and its entry box's width (spin and colour
  // edits); 0 keeps the control's own. A width that would cut the control's
  // text in the program's font is widened by the builder (AddRows).
  int width = 0;
  int captionWidth = 70;
  int editWidth = 0;
  // The control's range (both 0: its own), the typing limit (0: its own)
  // and the value at creation (a radio button's: the value it commits).
  double min = 0;
  double max = 0;
  int maxLength = 0;
  double initial = 0;
  // A check box with the mark at its left (true) or its right edge.
  bool leftAligned = true;
  std::vector<std::pair<int, const char*>> items;
  // A combo box's pictures, shown in its drop-down list: the list, and for
  // each item its picture and the one under the mouse.
  const KImageList* images = nullptr;
  std::vector<std::pair<int, int>> itemImages;
  KPageBinding binding;
  // A button's action.
  std::function<void()> click;

  static KPageRow Make(Kind kind, const char* caption, const char* name) {
    KPageRow row;
    row.kind = kind;
    row.caption = caption;
    row.name = name;
    return row;
  }
  static KPageRow Label(const char* caption, const char* value) {
    KPageRow row = Make(Kind::Label, caption, "");
    row.valueText = value;
    return row;
  }
  static KPageRow Edit(const char* caption, const char* name) {
    return Make(Kind::Edit, caption, name);
  }
  static KPageRow ReadOnlyEdit(const char* caption, const char* name) {
    return Make(Kind::ReadOnlyEdit, caption, name);
  }
  static KPageRow Check(const char* caption, const char* name) {
    return Make(Kind::Check, caption, name);
  }
  static KPageRow Radio(const char* caption, const char* name) {
    return Make(Kind::Radio, caption, name);
  }
  static KPageRow Float(const char* caption, const char* name) {
    return Make(Kind::Float, caption, name);
  }
  static KPageRow Int(const char* caption, const char* name) {
    return Make(Kind::Int, caption, name);
  }
  static KPageRow Color(const char* caption, const char* name) {
    return Make(Kind::Color, caption, name);
  }
  static KPageRow Combo(const char* caption, const char* name) {
    return Make(Kind::Combo, caption, name);
  }
  static KPageRow Button(const char* caption, std::function<void()> onClick) {
    KPageRow row = Make(Kind::Button, caption, "");
    row.click = std::move(onClick);
    return row;
  }

  KPageRow& At(int x, int y) {
    left = x;
    top = y;
    return *this;
  }
  KPageRow& AtLeft(int x) {
    left = x;
    return *this;
  }
  KPageRow& OnSameRow(int x) {
    left = x;
    sameRow = true;
    return *this;
  }
  KPageRow& Width(int w) {
    width = w;
    return *this;
  }
  KPageRow& Widths(int caption, int edit) {
    captionWidth = caption;
    editWidth = edit;
    return *this;
  }
  KPageRow& Range(double low, double high) {
    min = low;
    max = high;
    return *this;
  }
  // The field range a creator declares for the parameter.
  template <class T>
  KPageRow& Range(const KCreatorRange<T>& range) {
    return Range(Low(range), High(range));
  }
  // The ends of a creator's field range; a field open upwards takes up to
  // the edits' largest value.
  static constexpr double EditLargest = 99999;
  template <class T>
  static double Low(const KCreatorRange<T>& range) {
    return static_cast<double>(range.fieldMin);
  }
  template <class T>
  static double High(const KCreatorRange<T>& range) {
    return range.FieldBounded() ? static_cast<double>(range.fieldMax) : EditLargest;
  }
  KPageRow& MaxLength(int length) {
    maxLength = length;
    return *this;
  }
  KPageRow& Initial(double value) {
    initial = value;
    return *this;
  }
  KPageRow& MarkRight() {
    leftAligned = false;
    return *this;
  }
  KPageRow& Items(std::vector<std::pair<int, const char*>> list) {
    items = std::move(list);
    return *this;
  }
  KPageRow& Pictures(const KImageList* list, std::vector<std::pair<int, int>> perItem) {
    images = list;
    itemImages = std::move(perItem);
    return *this;
  }
  KPageRow& Bind(KPageBinding b) {
    binding = std::move(b);
    return *this;
  }

  // A Label row's value text.
  const char* valueText = "";
};
