#pragma once

#include <QString>

class KCheckBox;
class KFloatSpinEdit;
class KRadioButton;
class KSpinEdit;
class QObject;

// The value controls of the primitives' "Parameters" groups, named and
// placed: spin edits with a 70-pixel caption, and check boxes and radio
// buttons with the box first and the caption after it.
class KParameterControls {
 public:
  static KFloatSpinEdit* Float(QObject* owner, const QString& caption, const QString& name,
                               int left, int top, float min);
  static KSpinEdit* Int(QObject* owner, const QString& caption, const QString& name, int left,
                        int top, int min, int max);
  static KCheckBox* Check(QObject* owner, const QString& caption, const QString& name, int left,
                          int top);
  static KRadioButton* Radio(QObject* owner, const QString& caption, const QString& name, int left,
                             int top);
};
