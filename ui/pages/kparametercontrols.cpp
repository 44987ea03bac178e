/*
 * Makes one control per call with the owner, object name and caption it is given, and places it at
 * the given left and top. No handler is set here, so the caller connects the returned control to
 * its value.
 */
#include "ui/pages/kparametercontrols.h"

#include "ui/controls/kcheckbox.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kspinedit.h"

KFloatSpinEdit* KParameterControls::Float(QObject* owner, const QString& caption,
                                          const QString& name, int left, int top, float min) {
  auto* edit = new KFloatSpinEdit(owner);
  edit->setObjectName(name);
  edit->SetCaption(caption);
  edit->SetCaptionWith(70);
  // Only the lower limit is given; the upper one stays the control's own, unlike in Int.
  edit->SetMinValue(min);
  // The current width and height are passed back, so only the position changes.
  edit->SetBounds(left, top, edit->width(), edit->height());
  return edit;
}

KSpinEdit* KParameterControls::Int(QObject* owner, const QString& caption, const QString& name,
                                   int left, int top, int min, int max) {
  auto* edit = new KSpinEdit(owner);
  edit->setObjectName(name);
  edit->SetCaption(caption);
  edit->SetCaptionWith(70);
  edit->SetMinValue(min);
  edit->SetMaxValue(max);
  edit->SetBounds(left, top, edit->width(), edit->height());
  return edit;
}

KCheckBox* KParameterControls::Check(QObject* owner, const QString& caption, const QString& name,
                                     int left, int top) {
  auto* box = new KCheckBox(owner);
  box->setObjectName(name);
  box->SetCaption(caption);
  box->SetLeftAligment(true);
  // The width is 120 pixels however long the caption is; the height stays the control's own.
  box->SetBounds(left, top, 120, box->height());
  return box;
}

KRadioButton* KParameterControls::Radio(QObject* owner, const QString& caption, const QString& name,
                                        int left, int top) {
  auto* radio = new KRadioButton(owner);
  radio->setObjectName(name);
  radio->SetCaption(caption);
  radio->SetLeftAligment(true);
  radio->SetBounds(left, top, 120, radio->height());
  return radio;
}
