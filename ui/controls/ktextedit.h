#pragma once

#include <QString>
#include <cstdint>

#include "platform/kcontrol.h"

class KInnerEdit;

// The plain one-line text edit of the pages: borderless, on the edit
// background, the text bold in the highlight colour.
//
// OnChange follows every change of the text, typed, pasted or set with
// SetText (which changes nothing, and so raises nothing, when the text is
// the same). OnEnter and OnExit tell the focus entering and leaving the
// edit. While it has the focus the main window's single-key shortcuts are
// suspended (the inner edit's rule). A read-only edit shows its text and
// takes no typing.
class KTextEdit : public KControl {
 public:
  static constexpr std::uint32_t TextColor = 0x00C0FF;

  explicit KTextEdit(QObject* owner);
  ~KTextEdit() override;

  QString Text() const;
  void SetText(const QString& text);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  void SetMaxLength(int length);
  KInnerEdit* Edit() const { return edit_; }

 protected:
  void Paint(KCanvas& canvas) override;
  void resizeEvent(QResizeEvent* event) override;
  void EnabledChanged() override;

 private:
  KInnerEdit* edit_ = nullptr;
  bool readOnly_ = false;
};
