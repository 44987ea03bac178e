/*
 * Provides two controls that make the calls of the KControl base visible to tests. ProbeControl
 * writes mouse, key and focus calls as lines of text to a log, sums wheel turns and paints its
 * hover and press state as single pixels. ClickProbe hands presses and releases to the base's
 * helpers and counts the releases they accept as clicks.
 */
#pragma once

// A control that records what the base hands it, for the tests of the
// control base.
#include <string>
#include <vector>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

class ProbeControl : public KControl {
 public:
  // The log is borrowed and must outlive the control; null turns logging off. Several controls may
  // share one log to show the order of calls between them.
  explicit ProbeControl(QObject* owner, std::vector<std::string>* log = nullptr)
      : KControl(owner), log_(log) {}

  int wheelDelta = 0;
  // The answer MouseWheel returns to its caller.
  bool takeWheel = true;
  std::uint32_t background = 0x454545;
  QString text;

 protected:
  void Paint(KCanvas& canvas) override {
    // The fill comes first, as it would cover the marker pixels. Hover and press have a pixel
    // each, so both can show at once.
    canvas.SetBrushColor(background);
    canvas.FillRect(KRect{0, 0, Width(), Height()});
    if (Hover()) {
      canvas.SetPixel(0, 0, 0x0000FF);
    }
    if (Pressed()) {
      canvas.SetPixel(1, 0, 0x00FF00);
    }
    if (!text.isEmpty()) {
      canvas.SetFontColor(0xFFFFFF);
      canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
      canvas.TextOut(2, 2, text);
    }
  }
  // A double press with the left button logs "down left double".
  void MouseDown(KMouseButton button, int shift, int, int) override {
    Log(std::string("down") + Button(button) +
        ((shift & KShiftState::Double) != 0 ? " double" : ""));
  }
  void MouseUp(KMouseButton button, int, int, int) override {
    Log(std::string("up") + Button(button));
  }
  void DblClick() override {
    Log("dblclick");
    KControl::DblClick();
  }
  bool MouseWheel(int delta, int, int, int) override {
    // Added before the answer, so refused turns count too; 120 and then -120 leave 0.
    wheelDelta += delta;
    return takeWheel;
  }
  void KeyDown(int key, int) override { Log("keydown " + std::to_string(key)); }
  void KeyUp(int key, int) override { Log("keyup " + std::to_string(key)); }
  void DoEnter() override {
    // Logged before the base runs, so lines caused by the base's own handling come after this one.
    // The object name tells controls with a shared log apart.
    Log("enter " + objectName().toStdString());
    KControl::DoEnter();
  }
  void DoExit() override {
    Log("exit " + objectName().toStdString());
    KControl::DoExit();
  }

 private:
  static const char* Button(KMouseButton b) {
    return b == KMouseButton::Left ? " left" : b == KMouseButton::Right ? " right" : " middle";
  }
  void Log(const std::string& line) {
    if (log_ != nullptr) {
      log_->push_back(line);
    }
  }
  std::vector<std::string>* log_;
};

// A control with the clickable controls' press and release, counting what
// it would act on.
class ClickProbe : public KControl {
 public:
  explicit ClickProbe(QObject* owner) : KControl(owner) {}
  int clicks = 0;

 protected:
  void MouseDown(KMouseButton button, int, int, int) override { PressByMouse(button); }
  void MouseUp(KMouseButton button, int, int x, int y) override {
    // The base decides from the button and the position whether this release completes a click.
    // Mouse and space clicks share one counter.
    if (ReleaseByMouse(button, x, y)) {
      ++clicks;
    }
  }
  void KeyDown(int key, int) override { PressBySpace(key); }
  void KeyUp(int key, int) override {
    if (ReleaseBySpace(key)) {
      ++clicks;
    }
  }
};
