#pragma once

#include <QDialog>
#include <QString>

class KButton;
class KControl;
class QKeyEvent;

// The base of the program's small modal dialogs: a client area of a fixed
// size on a panel of the controls' background, a fixed border with only the
// close button, the program's font, and the class library's modal results
// (Ok 1, Cancel 2; the window's close button answers Cancel). Qt centres a
// dialog on its owner's window when it is shown.
//
// The form sees every key pressed in its window before the focused control
// does (FormKeyPress); by default Esc closes it with Cancel, and Enter
// presses the focused button, or else the form's default button.
class KModalForm : public QDialog {
 public:
  enum Result : int { None = 0, Ok = 1, Cancel = 2 };

  KModalForm(QWidget* owner, const QString& caption, int clientWidth, int clientHeight);
  ~KModalForm() override;

  // The panel the form's controls stand on, as large as the client area.
  KControl* Client() const { return client_; }
  int ClientWidth() const { return width(); }
  int ClientHeight() const { return height(); }
  // Gives the form and its client another fixed size.
  void SetClientSize(int width, int height);
  // The button Enter presses (none by default).
  void SetDefaultButton(KButton* button) { defaultButton_ = button; }

  // Shows the form modally until a modal result closes it; that result.
  int ShowModal();
  int ModalResult() const { return result(); }
  // Closes the form with this result.
  void SetModalResult(int result) { done(result); }

  void reject() override { done(Cancel); }

 protected:
  // A key pressed anywhere in the form, before the focused control gets
  // it; true when the form took it. The default takes Esc, which closes the
  // form with Cancel, and Enter, which presses a button (see above).
  virtual bool FormKeyPress(QKeyEvent& event);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  KControl* client_;
  KButton* defaultButton_ = nullptr;
};
