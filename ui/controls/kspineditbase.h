#pragma once

#include <QString>
#include <QTimer>
#include <cstdint>

#include "platform/kcontrol.h"

class KInnerEdit;
class KPictureSet;

// What the integer and the floating-point spin edits have in common: the
// caption, the inner text edit, the up and down arrows with their hover and
// press states, the repeat of a held arrow and the drag that steps once per
// pixel.
//
// The wheel over the control steps once a notch, and in the edit Up and
// Down step once, PageUp and PageDown ten times; each is a commit as an
// arrow press is: the typed text first, then the step measured at the
// value so committed. A wheel step, like a press, gives the edit the focus.
//
// An entry runs from the edit taking the focus (or the first step made
// without it) to the focus leaving it; the derived edit hears of its
// beginning (EntryBegins) with the value still as it was.
//
// A derived edit owns its value: it measures the step at a press, steps,
// reads the typed text and writes the value back, places the edit and tells
// where the arrows are. Its destructor calls DeleteEdit, so that whatever
// the inner edit reports on its way out still finds the value handling.
class KSpinEditBase : public KControl {
 public:
  ~KSpinEditBase() override;

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  int EditWith() const { return editWidth_; }
  int CaptionWith() const { return captionWidth_; }
  // The narrowest caption width that shows the caption whole.
  int CaptionFitWith() const { return captionTextWidth_ + 2; }
  void SetMaxLength(int length);

  // The caption ends 2 pixels before the entry box; its room is the
  // caption width.
  CaptionPlace CaptionLayout() const override;

  KInnerEdit* Edit() const { return edit_; }
  bool HoverUp() const { return hoverUp_; }
  bool HoverDown() const { return hoverDown_; }
  bool PressedUp() const { return pressedUp_; }
  bool PressedDown() const { return pressedDown_; }
  bool Dragging() const { return dragging_; }
  // The repeat of a held arrow: one tick (the timer's handler), whether the
  // timer runs and its current wait in ms.
  void RepeatTimer();
  bool Repeating() const { return timer_.isActive(); }
  int RepeatInterval() const { return timer_.interval(); }

  // The arrow pictures, up then down, each normal, hover, pressed,
  // disabled.
  static KPictureSet& Arrows();

 protected:
  static constexpr std::uint32_t BoxPen = 0x575757;
  static constexpr int ArrowHeight = 11;

  // The edit starts showing text.
  KSpinEditBase(QObject* owner, const QString& text);

  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseMove(int shift, int x, int y) override;
  void MouseUp(KMouseButton button, int shift, int x, int y) override;
  bool MouseWheel(int delta, int shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void EnabledChanged() override;
  void resizeEvent(QResizeEvent* event) override;

  // Places the inner edit. A resize that arrives while the base is being
  // built, before there is an edit, places nothing.
  virtual void Resize() {}
  virtual bool InUp(int x, int y) const = 0;
  virtual bool InDown(int x, int y) const = 0;
  // Shows the value in the edit.
  virtual void UpdateText() = 0;
  // Reads the edit's text into the value.
  virtual void CommitText() = 0;
  // Measures the step of the press about to be made.
  virtual void ComputeStep() = 0;
  virtual void StepUp(std::int64_t n) = 0;
  virtual void StepDown(std::int64_t n) = 0;
  // Whether a typed character other than Enter goes to the edit: the
  // digits and the editing keys, and one sign and one separator, counted in
  // what stays of the text once the key has typed over the selection.
  virtual bool AcceptsKey(QChar c) const;
  // Enter committed the text.
  virtual void EnterPressed() {}
  // An entry begins: nothing typed or stepped yet.
  virtual void EntryBegins() {}
  bool EntryOpen() const { return entryOpen_; }
  // Draws the control anew after a change of the arrows' or the focus's
  // state that the user made.
  virtual void Refresh() = 0;

  // Stops the repeat and deletes the inner edit.
  void DeleteEdit();

  // The digits and the editing controls (Backspace, Ctrl+A, C, V, X).
  static bool IsDigitOrEditing(QChar c);
  // The edit's text without its selection: what stays of it when a typed
  // character takes the selection's place, which the typing rules look at.
  QString TextBesideSelection() const;
  // A decimal separator: the point, the comma and the mark of the user's
  // locale, each taken as the point.
  static bool IsDecimalSeparator(QChar c);
  static bool HasDecimalSeparator(const QString& text);
  // The text with every decimal separator a point, ready for the C locale's
  // parser.
  static QString WithPoint(QString text);

  QTimer timer_;
  bool hoverUp_ = false;
  bool pressedUp_ = false;
  bool hoverDown_ = false;
  bool pressedDown_ = false;
  bool dragging_ = false;
  int lastDragY_ = 0;
  int editWidth_ = 60;
  int captionWidth_ = 100;
  KInnerEdit* edit_ = nullptr;
  QString caption_;
  int captionTextWidth_ = 0;
  bool editFocused_ = false;
  bool repeatUp_ = false;
  bool entryOpen_ = false;

 private:
  bool EditKeyPress(QChar& c);
  bool EditKeyDown(int key);
  // Commits the typed text, then makes steps up (down when negative).
  void StepByUser(std::int64_t steps);
  // Begins an entry when none is open.
  void OpenEntry();
  void EditEnter();
  void EditExit();
};
