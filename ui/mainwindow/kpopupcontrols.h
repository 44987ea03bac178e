#pragma once

class KGroupBox;
class KInnerEdit;
class KLabel;
class KRadioButton;
class QObject;
class QWidget;

// The controls of the main window's pop-up windows (clone, modify group,
// rename), made alike.
class KPopupControls {
 public:
  // A borderless edit 16 pixels high, bold orange-yellow on dark grey.
  static KInnerEdit* Edit(QWidget* parent, int left, int top, int width);
  // A group that neither expands nor takes the focus.
  static KGroupBox* Group(QObject* owner, const char* caption, int left, int top, int width,
                          int height);
  // A name label 70 pixels wide.
  static KLabel* Label(QObject* owner, const char* caption, int left, int top);
  // Widens the label to its caption in the label's font when 70 pixels are
  // not enough; the width it has then.
  static int FitLabel(KLabel* label);
  static KRadioButton* Radio(QObject* owner, const char* caption, int left, int top, int width,
                             bool checked);
};
