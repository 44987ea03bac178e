#include "ui/kmodalform.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/kcontrol.h"
#include "platform/kmodalloop.h"
#include "platform/kuifont.h"
#include "ui/controls/kbutton.h"

KModalForm::KModalForm(QWidget* owner, const QString& caption, int clientWidth, int clientHeight)
    : QDialog(owner) {
  setWindowTitle(caption);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(UiFont());
  setFixedSize(clientWidth, clientHeight);
  client_ = new KControl(this);
  client_->SetBounds(0, 0, clientWidth, clientHeight);
  // The keys of every control of the form pass the form first.
  qApp->installEventFilter(this);
}

KModalForm::~KModalForm() { qApp->removeEventFilter(this); }

void KModalForm::SetClientSize(int width, int height) {
  setFixedSize(width, height);
  client_->SetBounds(0, 0, width, height);
}

int KModalForm::ShowModal() { return KModalLoop::Run(*this); }

bool KModalForm::FormKeyPress(QKeyEvent& event) {
  if (event.key() == Qt::Key_Escape) {
    SetModalResult(Cancel);
    return true;
  }
  if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
    auto* button = dynamic_cast<KButton*>(focusWidget());
    if (button == nullptr) button = defaultButton_;
    if (button == nullptr || !button->isEnabled() || !button->isVisible()) return false;
    // The field being typed in takes its text as it does when left.
    if (QWidget* focused = focusWidget(); focused != nullptr && focused != button)
      focused->clearFocus();
    button->Click();
    return true;
  }
  return false;
}

bool KModalForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && isVisible() && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this &&
      (focusWidget() == watched || (focusWidget() == nullptr && watched == this))) {
    // A key a control passes on reaches its parents too: only the focused
    // control's copy counts.
    if (FormKeyPress(*static_cast<QKeyEvent*>(event))) {
      event->accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
