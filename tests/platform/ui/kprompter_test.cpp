// The message boxes and file dialogs behind the prompter: the scripted one
// of the tests, and the real ones on the test's X server, answered by the
// test.

#include "platform/kprompter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "core/kmessages.h"
#include "platform/kdialogprompter.h"
#include "support/glharness.h"
#include "support/logcapture.h"
#include "support/scriptedprompter.h"

namespace {

// One scripted prompter stands behind every call here: constructing it makes Prompter() return it,
// each call takes a queued answer, and each request is recorded in asked in call order, so the
// checks at the end can look at what was put to the user.
TEST(Prompter, ScriptedAnswersQuestionsErrorsAndFileDialogs) {
  KScriptedPrompter prompter;
  // Box answers are used up in the order queued: Cancel goes to the confirm box, Yes to
  // ShowQuestion and Ok to ShowError, so a box added between them shifts the rest.
  prompter.Answer(KPrompter::Cancel);
  prompter.Answer(KPrompter::Yes);
  prompter.Answer(KPrompter::Ok);
  prompter.ChooseFile("/u/scene.omb");
  prompter.CancelFile();

  KPrompter::Message confirm;
  confirm.caption = "Confirm";
  confirm.text = "Save changes in current scene?";
  confirm.icon = KPrompter::Icon::Question;
  confirm.buttons = KPrompter::Yes | KPrompter::No | KPrompter::Cancel;
  confirm.defaultButton = KPrompter::Cancel;
  EXPECT_EQ(Prompter().ShowMessage(confirm, nullptr), KPrompter::Cancel);
  // The model's question goes the same way.
  InstallQuestionHandler();
  EXPECT_TRUE(ShowQuestion("Are you sure ?"));
  // The handler is set for the whole program, not for this scope, so it is taken away again before
  // other tests run.
  SetQuestionHandler(nullptr);
  EXPECT_EQ(ShowError("Error during file save..."), KPrompter::Ok);

  KPrompter::FileRequest save;
  save.save = true;
  save.filter = "Ombrisk 3D files|*.omb";
  save.initialFolder = "/u/";
  save.overwritePrompt = true;
  std::string chosen;
  EXPECT_TRUE(Prompter().ChooseFile(save, nullptr, chosen));
  EXPECT_EQ(chosen, "/u/scene.omb");
  // A value no dialog would give: it shows that a cancelled dialog leaves the string alone,
  // neither clearing it nor keeping the path of the call before.
  chosen = "kept";
  EXPECT_FALSE(Prompter().ChooseFile(save, nullptr, chosen));
  EXPECT_EQ(chosen, "kept");

  // Three boxes and two file dialogs, the cancelled one included. The size is asserted because the
  // lines below index into the list.
  ASSERT_EQ(prompter.asked.size(), 5u);
  EXPECT_EQ(prompter.asked[0].message.caption, "Confirm");
  EXPECT_EQ(prompter.asked[0].message.defaultButton, KPrompter::Cancel);
  EXPECT_EQ(prompter.asked[1].message.caption, "Question");
  EXPECT_EQ(prompter.asked[1].message.text, "Are you sure ?");
  EXPECT_EQ(prompter.asked[1].message.icon, KPrompter::Icon::Question);
  EXPECT_EQ(prompter.asked[1].message.buttons, KPrompter::Yes | KPrompter::No);
  EXPECT_EQ(prompter.asked[2].message.caption, "Error");
  EXPECT_EQ(prompter.asked[2].message.icon, KPrompter::Icon::Error);
  EXPECT_EQ(prompter.asked[2].message.buttons, KPrompter::Ok);
  EXPECT_TRUE(prompter.asked[3].file);
  EXPECT_EQ(prompter.asked[3].request.filter, "Ombrisk 3D files|*.omb");
  EXPECT_TRUE(prompter.asked[3].request.overwritePrompt);
}

// Scripted prompters nest: the innermost one alive takes the questions, and each puts back the one
// before it when it is destroyed. They must therefore end in the reverse order of their making, as
// block scopes ensure.
TEST(Prompter, ScriptedGoesWhenItsScopeEnds) {
  // Taken before a scripted one exists; the last line of the test needs it to be the real one, so
  // no scripted prompter may be left from elsewhere.
  KPrompter* real = &Prompter();
  {
    KScriptedPrompter prompter;
    EXPECT_EQ(&Prompter(), &prompter);
    {
      KScriptedPrompter inner;
      inner.Answer(KPrompter::Ok);
      EXPECT_EQ(ShowInformation("Done"), KPrompter::Ok);
      EXPECT_TRUE(prompter.asked.empty());
    }
    EXPECT_EQ(&Prompter(), &prompter);
  }
  EXPECT_EQ(&Prompter(), real);
  EXPECT_EQ(real, &KDialogPrompter::Instance());
}

// The box that says memory ran out can run out itself (at the exact limit
// even its text may find no room): nothing is thrown at the command, the
// box's words go to standard error and the log, and the next memory box
// shows as any other.
TEST(Prompter, AMemoryBoxThatRunsOutItselfLeavesTheNextOneToShow) {
  class Exhausted : public KScriptedPrompter {
   public:
    int failures = 1;
    int ShowMessage(const Message& message, QWidget* owner) override {
      // The count is tested before it is lowered: with 1 the first call throws and leaves 0, and
      // the second finds 0 and goes on to the scripted answer. The throw comes before the base
      // class is reached, so the failed box is neither recorded nor given an answer.
      if (failures-- > 0) throw std::bad_alloc();
      return KScriptedPrompter::ShowMessage(message, owner);
    }
  } prompter;
  // One answer is enough for two calls, since the failing one never takes it.
  prompter.Answer(KPrompter::Ok);
  LogCapture log;
  ::testing::internal::CaptureStderr();
  // A made-up shortage with a fixed bound, so the words don't depend on the machine: 1 << 30 bytes
  // is what the text gives as 1.0 GiB.
  const KMemoryShortage shortage =
      KMemoryShortage::WithBound({KMemoryRoom::Kind::AddressSpace, 0, std::int64_t{1} << 30});
  EXPECT_NO_THROW(ShowOutOfMemory(shortage));
  // Reading the captured text also ends the capture, so it covers the first, failing call alone.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ombrisk3d: Error: " + shortage.CommandText() + "\n");
  EXPECT_EQ(shortage.CommandText(),
            "Not enough memory: the command needs more than this process may take under its "
            "address space limit (1.0 GiB, ulimit -v). The scene is kept.");
  // The whole list is compared, so both the order and the absence of further lines count: first
  // the words the user should have seen, then the reason they were not shown in a box.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "ShowOutOfMemory " + shortage.CommandText(),
                             "ShowOutOfMemory Memory error: the box that says memory ran out "
                             "could not be shown"}));
  EXPECT_TRUE(prompter.asked.empty());
  ShowOutOfMemory(shortage);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].message.caption, "Error");
  EXPECT_EQ(prompter.asked[0].message.text, shortage.CommandText());
}

// A filter string is a run of description|patterns pairs, with the patterns of a pair split at
// semicolons; each pair becomes one Qt filter with its patterns in brackets, separated by spaces.
TEST(Prompter, TurnsFiltersIntoQtsNameFilters) {
  EXPECT_EQ(KDialogPrompter::NameFilters(
                "All supported images|*.jpg;*.png;*.bmp|JPG images|*.jpg|PNG images|*.png"),
            QStringList({"All supported images (*.jpg *.png *.bmp)", "JPG images (*.jpg)",
                         "PNG images (*.png)"}));
  EXPECT_EQ(KDialogPrompter::NameFilters("Ombrisk 3D files|*.omb"),
            QStringList({"Ombrisk 3D files (*.omb)"}));
  // A description without patterns, and nothing, give no filter.
  EXPECT_EQ(KDialogPrompter::NameFilters("Lonely"), QStringList());
  // The pair "Empty" and ";" holds a separator but no pattern and is dropped as a pair, so "SWF
  // files" is still read as a description and not as patterns.
  EXPECT_EQ(KDialogPrompter::NameFilters("Empty|;|SWF files|*.swf"),
            QStringList({"SWF files (*.swf)"}));
  EXPECT_EQ(KDialogPrompter::NameFilters(""), QStringList());
}

// Runs answer on the modal box once it shows, from the event loop the box
// itself runs.
void WhenModalShows(std::function<void(QWidget*)> answer) {
  // On the heap and owned by the application, because this function returns before the modal call
  // starts; the caller then blocks in that call while the timer ticks. What answer captures by
  // reference must live until then.
  auto* timer = new QTimer(qApp);
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    // Stopped before answering, so that a later tick cannot answer a second modal widget. The
    // deletion is deferred because this code runs inside the timer's own signal.
    timer->stop();
    timer->deleteLater();
    answer(modal);
  });
  timer->start();
}

TEST(Prompter, ShowsRealMessageBoxes) {
  OMBRISK_NEED_DISPLAY();
  // The boxes are shown with a null owner, and the parent check below expects them to fall back to
  // this window.
  QWidget main;
  main.show();
  KDialogPrompter& dialogs = KDialogPrompter::Instance();
  dialogs.SetMainWindow(&main);
  // The rows with NoButton pin what Esc means: No for Yes and No, Cancel where there is a Cancel
  // button, and Ok where Ok is the only one.
  const struct {
    const char* caption;
    KPrompter::Icon icon;
    int buttons;
    QMessageBox::StandardButton press;  // NoButton: close with Esc
    int answer;
  } cases[] = {
      {"Question", KPrompter::Icon::Question, KPrompter::Yes | KPrompter::No, QMessageBox::Yes,
       KPrompter::Yes},
      {"Question", KPrompter::Icon::Question, KPrompter::Yes | KPrompter::No, QMessageBox::No,
       KPrompter::No},
      {"Question", KPrompter::Icon::Question, KPrompter::Yes | KPrompter::No, QMessageBox::NoButton,
       KPrompter::No},
      {"Confirm", KPrompter::Icon::Question, KPrompter::Yes | KPrompter::No | KPrompter::Cancel,
       QMessageBox::NoButton, KPrompter::Cancel},
      {"Error", KPrompter::Icon::Error, KPrompter::Ok, QMessageBox::Ok, KPrompter::Ok},
      {"Information", KPrompter::Icon::Information, KPrompter::Ok, QMessageBox::NoButton,
       KPrompter::Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + " answered " + std::to_string(c.answer));
    QString title;
    QString text;
    QWidget* owner = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
    // Must be set up before ShowMessage, which blocks until the box is answered; the locals it
    // fills are read only after that call returns.
    WhenModalShows([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      // Some other modal widget is closed rather than left open, so the blocking call can return
      // and the checks below fail instead of the test hanging.
      if (box == nullptr) {
        modal->close();
        return;
      }
      title = box->windowTitle();
      // The text as it stands, never read as markup.
      text = box->textFormat() == Qt::PlainText ? box->text() : QString();
      owner = box->parentWidget();
      icon = box->icon();
      buttonCount = static_cast<int>(box->buttons().size());
      if (c.press == QMessageBox::NoButton) {
        QTest::keyClick(box, Qt::Key_Escape);
      } else {
        box->button(c.press)->click();
      }
    });
    KPrompter::Message message;
    message.caption = c.caption;
    // Markup on purpose: read as rich text, the tags would vanish from the box, so the text is
    // taken only if the format is plain.
    message.text = "<b>Save</b> changes?";
    message.icon = c.icon;
    message.buttons = c.buttons;
    EXPECT_EQ(dialogs.ShowMessage(message, nullptr), c.answer);
    EXPECT_EQ(title, c.caption);
    EXPECT_EQ(text, "<b>Save</b> changes?");
    EXPECT_EQ(owner, &main);
    // Each button is one bit of the mask, so the count of set bits is the count of buttons: Yes,
    // No and Cancel together give 3.
    EXPECT_EQ(buttonCount, __builtin_popcount(static_cast<unsigned>(c.buttons)));
    // Indexed by the numeric value of KPrompter::Icon, so the entries must stay in the order of
    // that enumeration.
    const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Question,
                                       QMessageBox::Information, QMessageBox::Warning,
                                       QMessageBox::Critical};
    EXPECT_EQ(icon, icons[static_cast<int>(c.icon)]);
  }
  // The free functions and the model's question show the same boxes.
  WhenModalShows([](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) box->button(QMessageBox::Yes)->click();
  });
  InstallQuestionHandler();
  EXPECT_TRUE(ShowQuestion("Are you sure ?"));
  SetQuestionHandler(nullptr);
  QString errorTitle;
  WhenModalShows([&](QWidget* modal) {
    errorTitle = modal->windowTitle();
    // Closed without pressing a button; ShowError still has to return Ok, its only button.
    modal->close();
  });
  EXPECT_EQ(ShowError("Error during file load..."), KPrompter::Ok);
  EXPECT_EQ(errorTitle, "Error");
  // The window is a local of this test, so the prompter, which outlives it, must not keep pointing
  // at it.
  dialogs.SetMainWindow(nullptr);
}

TEST(Prompter, ShowsRealFileDialogs) {
  OMBRISK_NEED_DISPLAY();
  const QString folder = QDir::temp().filePath("ombrisk_prompter_test");
  // Leftovers of an earlier run go first: an existing movie.swf would bring up the overwrite
  // question, and the timer that answers has by then stopped.
  QDir(folder).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(folder));
  KDialogPrompter& dialogs = KDialogPrompter::Instance();

  // A save dialog: its filter, folder and name, the overwrite prompt; the
  // test types a name and accepts.
  KPrompter::FileRequest save;
  save.save = true;
  save.filter = "SWF files|*.swf|All|*.*";
  save.initialFolder = folder.toStdString();
  save.fileName = "movie.swf";
  save.overwritePrompt = true;
  QStringList filters;
  QString directory;
  bool confirmsOverwrite = false;
  bool saving = false;
  WhenModalShows([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (dialog == nullptr) {
      modal->close();
      return;
    }
    filters = dialog->nameFilters();
    directory = dialog->directory().absolutePath();
    confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    saving = dialog->acceptMode() == QFileDialog::AcceptSave;
    dialog->selectFile(QDir(folder).filePath("movie.swf"));
    // QFileDialog makes accept() protected, so it is called by name through the meta-object, which
    // does not check access.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  std::string chosen;
  ASSERT_TRUE(dialogs.ChooseFile(save, nullptr, chosen));
  EXPECT_EQ(chosen, QDir(folder).filePath("movie.swf").toStdString());
  EXPECT_EQ(filters, QStringList({"SWF files (*.swf)", "All (*.*)"}));
  EXPECT_EQ(directory, QDir(folder).absolutePath());
  EXPECT_TRUE(confirmsOverwrite);
  EXPECT_TRUE(saving);

  // An open dialog that wants an existing file, cancelled.
  KPrompter::FileRequest open;
  open.filter = "Ombrisk 3D files|*.omb";
  open.initialFolder = folder.toStdString();
  open.mustExist = true;
  // Starts as a mode other than the expected one, so the check fails if the callback never sees a
  // file dialog.
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  WhenModalShows([&](QWidget* modal) {
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) mode = dialog->fileMode();
    modal->close();
  });
  chosen = "kept";
  EXPECT_FALSE(dialogs.ChooseFile(open, nullptr, chosen));
  EXPECT_EQ(chosen, "kept");
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
  QDir(folder).removeRecursively();
}

}  // namespace
