// The application object when an event's handler runs out of memory: the
// failure ends neither the event loop nor the program, the modal dialog the
// user was in goes as cancelled, and the user is told.

#include "platform/kapplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <new>
#include <string>

#include "core/kmemoryshortage.h"
#include "platform/kdialogprompter.h"
#include "support/glharness.h"
#include "support/scriptedprompter.h"

namespace {

// The words of a command that ran out of memory, read at the refusal: the
// bound that is short (here the machine's free memory, or a limit the
// test runs under) with its size.
bool NamesTheMemoryThatIsShort(const std::string& text) {
  const std::string start = "Not enough memory: the command needs more than ";
  const std::string than = KMemoryShortage::Now().Than();
  const std::string kind = than.substr(0, than.find('('));
  return text.starts_with(start + kind + "(") && text.ends_with("). The scene is kept.") &&
         (text.find(" GiB") != std::string::npos || text.find(" MiB") != std::string::npos);
}

// An object whose handler runs out of memory on every event posted to it.
class KOutOfMemoryObject : public QObject {
 public:
  static constexpr QEvent::Type Type = static_cast<QEvent::Type>(QEvent::User + 83);

  int handled = 0;

  bool event(QEvent* event) override {
    if (event->type() != Type) return QObject::event(event);
    ++handled;
    throw std::bad_alloc();
  }

  void Post() { QCoreApplication::postEvent(this, new QEvent(Type)); }
};

// Runs answer on the first visible modal widget `wanted` accepts, from the
// event loop that widget runs.
void WhenModalShows(std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> answer) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, wanted, answer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || !wanted(modal)) return;
    timer->stop();
    timer->deleteLater();
    answer(modal);
  });
  timer->start();
}

bool IsFileDialog(QWidget* modal) { return qobject_cast<QFileDialog*>(modal) != nullptr; }
bool IsMessageBox(QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; }

// A file dialog whose folder model or icons run out of memory while the
// user is in it: the dialog goes as cancelled, the chosen name is left as
// it was, and the error box says that memory ran out.
TEST(Application, MemoryRunningOutInAFileDialogCancelsItAndSaysSo) {
  OMBRISK_NEED_DISPLAY();
  ASSERT_NE(dynamic_cast<KApplication*>(QCoreApplication::instance()), nullptr);
  KScriptedPrompter prompter;  // the box that tells; the dialog is real
  prompter.Answer(KPrompter::Ok);
  KOutOfMemoryObject failing;
  bool shown = false;
  WhenModalShows(IsFileDialog, [&](QWidget*) {
    shown = true;
    failing.Post();
  });
  KPrompter::FileRequest open;
  open.filter = "Ombrisk 3D files|*.omb";
  open.initialFolder = QDir::tempPath().toStdString();
  open.mustExist = true;
  std::string chosen = "kept";
  EXPECT_FALSE(KDialogPrompter::Instance().ChooseFile(open, nullptr, chosen));
  EXPECT_TRUE(shown);
  EXPECT_EQ(failing.handled, 1);
  EXPECT_EQ(chosen, "kept");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].message.caption, "Error");
  EXPECT_TRUE(NamesTheMemoryThatIsShort(prompter.asked[0].message.text))
      << prompter.asked[0].message.text;
}

// Outside any dialog (a command, a paint) the real error box says so, and
// the events after the failure are handled as before.
TEST(Application, MemoryRunningOutInAHandlerIsToldAndTheLoopGoesOn) {
  OMBRISK_NEED_DISPLAY();
  QWidget main;
  main.show();
  KDialogPrompter::Instance().SetMainWindow(&main);
  QEventLoop loop;
  bool after = false;
  QString title;
  QString text;
  QWidget* owner = nullptr;
  WhenModalShows(IsMessageBox, [&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    title = box->windowTitle();
    text = box->text();
    owner = box->parentWidget();
    box->close();
    // An event after the failure is handled as any other.
    QTimer::singleShot(0, &loop, [&] {
      after = true;
      loop.quit();
    });
  });
  KOutOfMemoryObject failing;
  failing.Post();
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_TRUE(after);
  EXPECT_EQ(failing.handled, 1);
  EXPECT_EQ(title, "Error");
  EXPECT_TRUE(NamesTheMemoryThatIsShort(text.toStdString())) << text.toStdString();
  EXPECT_EQ(owner, &main);
  KDialogPrompter::Instance().SetMainWindow(nullptr);
}

}  // namespace
