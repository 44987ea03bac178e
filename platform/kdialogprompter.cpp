#include "platform/kdialogprompter.h"

#include <QBoxLayout>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kmemoryreserve.h"
#include "platform/kmodalloop.h"

namespace {

QMessageBox::Icon IconOf(KPrompter::Icon icon) {
  switch (icon) {
    case KPrompter::Icon::Question:
      return QMessageBox::Question;
    case KPrompter::Icon::Information:
      return QMessageBox::Information;
    case KPrompter::Icon::Warning:
      return QMessageBox::Warning;
    case KPrompter::Icon::Error:
      return QMessageBox::Critical;
    case KPrompter::Icon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

constexpr struct {
  int button;
  QMessageBox::StandardButton standard;
} Buttons[] = {
    {KPrompter::Yes, QMessageBox::Yes},
    {KPrompter::No, QMessageBox::No},
    {KPrompter::Ok, QMessageBox::Ok},
    {KPrompter::Cancel, QMessageBox::Cancel},
};

// What a box closed without a button answers.
int ClosedAnswer(int buttons) {
  if (buttons & KPrompter::Cancel) return KPrompter::Cancel;
  if (buttons & KPrompter::No) return KPrompter::No;
  return KPrompter::Ok;
}

// The note in a row of its own above the dialog's controls. The system's
// own dialog has no room for it: the note takes Qt's.
void AddNote(QFileDialog& dialog, const QString& note) {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  auto* label = new QLabel(note, &dialog);
  label->setObjectName("fileDialogNote");
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  if (grid == nullptr) {
    // A layout of another kind: the note goes first in it.
    if (auto* box = qobject_cast<QBoxLayout*>(dialog.layout())) box->insertWidget(0, label);
    return;
  }
  struct Placed {
    QLayoutItem* item;
    int row, column, rowSpan, columnSpan;
  };
  std::vector<Placed> placed;
  while (grid->count() > 0) {
    Placed p{nullptr, 0, 0, 1, 1};
    grid->getItemPosition(0, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
    p.item = grid->takeAt(0);
    placed.push_back(p);
  }
  const int columns = std::max(1, grid->columnCount());
  grid->addWidget(label, 0, 0, 1, columns);
  for (const Placed& p : placed)
    grid->addItem(p.item, p.row + 1, p.column, p.rowSpan, p.columnSpan);
}

}  // namespace

KDialogPrompter& KDialogPrompter::Instance() {
  static KDialogPrompter prompter;
  return prompter;
}

void KDialogPrompter::SetMainWindow(QWidget* window) { mainWindow_ = window; }

QWidget* KDialogPrompter::OwnerOf(QWidget* owner) const {
  return owner != nullptr ? owner : mainWindow_.data();
}

int KDialogPrompter::ShowMessage(const Message& message, QWidget* owner) {
  // At the memory limit the room kept back for a box is given back first.
  if (KModalLoop::TooLittleRoom(BoxRoom)) KMemoryReserve::Release();
  int answer = ClosedAnswer(message.buttons);
  const bool shown =
      !KModalLoop::TooLittleRoom(BoxRoom) && TryAllocate([&] { answer = ShowBox(message, owner); });
  KMemoryReserve::Restore();
  if (shown) return answer;
  // Too little memory for the box: the text is not lost, and the answer is
  // that of a box closed without a button (Cancel where there is one).
  WriteErrorLog("KDialogPrompter::ShowMessage Memory error: %s", message.text.c_str());
  std::fprintf(stderr, "ombrisk3d: %s: %s\n", message.caption.c_str(), message.text.c_str());
  return ClosedAnswer(message.buttons);
}

int KDialogPrompter::ShowBox(const Message& message, QWidget* owner) {
  QMessageBox box(IconOf(message.icon), QString::fromStdString(message.caption),
                  QString::fromStdString(message.text), QMessageBox::NoButton, OwnerOf(owner));
  // The text is shown as it stands, never read as markup.
  box.setTextFormat(Qt::PlainText);
  int buttons = message.buttons;
  if ((buttons & (Ok | Yes | No | Cancel)) == 0) buttons = Ok;
  for (const auto& b : Buttons) {
    if (buttons & b.button) {
      QPushButton* button = box.addButton(b.standard);
      if (message.defaultButton == b.button) box.setDefaultButton(button);
    }
  }
  // Esc (and the close button) answers as a closed box does.
  for (const auto& b : Buttons) {
    if (b.button == ClosedAnswer(buttons)) box.setEscapeButton(b.standard);
  }
  KModalLoop::Run(box, 0);
  QAbstractButton* clicked = box.clickedButton();
  for (const auto& b : Buttons) {
    if ((buttons & b.button) && clicked != nullptr && clicked == box.button(b.standard)) {
      return b.button;
    }
  }
  return ClosedAnswer(buttons);
}

QStringList KDialogPrompter::NameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns) pattern = pattern.trimmed();
    patterns.removeAll(QString());
    if (patterns.isEmpty()) continue;
    filters << parts[i].trimmed() + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
  }
  return filters;
}

bool KDialogPrompter::ChooseFile(const FileRequest& request, QWidget* owner,
                                 std::string& fileName) {
  // At the memory limit the dialog is not even built (the libraries under
  // it crash when they cannot have their memory); one that runs out while
  // it is built is as if cancelled. Either way the user is told.
  // Under a limit that leaves less, the dialog is lent the room kept back
  // for the boxes.
  bool chosen = false;
  bool lent = false;
  const bool room = KModalLoop::MakeRoom(KModalLoop::DialogRoom, lent);
  const bool done = room && TryAllocate([&] { chosen = RunFileDialog(request, owner, fileName); });
  KModalLoop::Restore(lent);
  if (done) return chosen;
  WriteErrorLog("KDialogPrompter::ChooseFile Memory error: %s",
                room ? "the dialog ran out while it was built or shown"
                     : "too little room to build the dialog");
  ShowOutOfMemory(room ? KMemoryShortage::Now() : KMemoryShortage::Needing(KModalLoop::DialogRoom),
                  owner);
  return false;
}

bool KDialogPrompter::RunFileDialog(const FileRequest& request, QWidget* owner,
                                    std::string& fileName) {
  QFileDialog dialog(OwnerOf(owner));
  if (!request.title.empty()) dialog.setWindowTitle(QString::fromStdString(request.title));
  if (!request.note.empty()) AddNote(dialog, QString::fromStdString(request.note));
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(!request.save && request.mustExist ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.save && request.overwritePrompt));
  const QStringList filters = NameFilters(request.filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (!request.initialFolder.empty()) {
    dialog.setDirectory(QFile::decodeName(request.initialFolder.c_str()));
  }
  if (!request.fileName.empty()) dialog.selectFile(QFile::decodeName(request.fileName.c_str()));
  if (KModalLoop::Run(dialog) != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  fileName = QFile::encodeName(chosen.first()).toStdString();
  return true;
}
