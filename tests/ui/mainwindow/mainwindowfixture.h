#pragma once
// The main window on the test's X server, made by the program's own
// creation code (in the program's font, with its pictures), with its working folders in a home of
// its own and the message boxes answered by a script.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "platform/kaction.h"
#include "platform/kcontrol.h"
#include "platform/kglwindow.h"
#include "scene/kscene.h"
#include "support/findcontrol.h"
#include "support/glharness.h"
#include "support/scriptedprompter.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kcontrolscontainer.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/controls/kpanel.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kroundpagecontainer.h"
#include "ui/controls/ksplitter.h"
#include "ui/kprogram.h"
#include "ui/kprogramdata.h"
#include "ui/mainwindow/kdocumentcommands.h"
#include "ui/mainwindow/klayoutcommands.h"
#include "ui/mainwindow/kobjectcommands.h"
#include "ui/mainwindow/kobjectlistpanel.h"
#include "ui/mainwindow/kplaybackcommands.h"
#include "ui/mainwindow/kpublishingcommands.h"
#include "ui/mainwindow/ksurfacecommands.h"
#include "ui/mainwindow/ktransformcommands.h"
#include "ui/mainwindow/kviewspanel.h"
#include "ui/pages/kcommand.h"
#include "ui/pages/kpageset.h"
#include "ui/pages/ktimelinepage.h"
#include "ui/tfrmimportgeometry.h"
#include "ui/tfrmombrisk3d.h"

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (GLTestApplication::Get(&why) == nullptr) {
      if (GLTestDisplayProvided()) {
        FAIL() << why;
      }
      GTEST_SKIP() << why;
    }
    ASSERT_TRUE(home_.isValid());
    setenv("HOME", home_.path().toUtf8().constData(), 1);
    // A desktop's home, with its documents folder.
    ASSERT_TRUE(QDir(home_.path()).mkpath("Documents"));
    PrepareHome(home_.path().toStdString());
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    // The program's data lies beside the program in the build tree, not
    // beside the test.
    KProgramData::SetPlayerFolder(std::string(OMBRISK_BINARY_DIR) + "/ruffle");
    window = KProgram::CreateMainWindow();
    ASSERT_NE(window, nullptr);
    window->resize(1200, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 60000));
    window->activateWindow();
    if (QGuiApplication::platformName() == "wayland") {
      // A compositor without a keyboard (the tests' headless Weston) makes
      // no window active; the application takes the window as its active
      // one, as the compositor's keyboard focus would make it.
      QT_WARNING_PUSH
      QT_WARNING_DISABLE_DEPRECATED
      if (!window->isActiveWindow()) QApplication::setActiveWindow(window.get());
      QT_WARNING_POP
    } else {
      (void)QTest::qWaitForWindowActive(window.get(), kEventMs);
    }
    ASSERT_TRUE(window->ViewsPanel().CheckViews());
  }

  // What a test's home holds besides its documents folder, made before the
  // window.
  virtual void PrepareHome(const std::string& home) { (void)home; }

  void TearDown() override {
    if (window) {
      // Nothing asks on the way out of a test.
      if (window->Host().Scene() != nullptr) window->Host().Scene()->ClearModified();
      window.reset();
    }
  }

  KScene& Scene() { return *window->Host().Scene(); }
  KAction& Action(KCommand id) {
    KAction* action = window->Host().Action(id);
    EXPECT_NE(action, nullptr) << CommandName(id);
    return *action;
  }
  std::string Home() const { return home_.path().toStdString(); }

  KScriptedPrompter prompter;
  std::unique_ptr<TfrmOmbrisk3D> window;

 private:
  QTemporaryDir home_;
};

// Messages and traces name a command by its name.
inline std::ostream& operator<<(std::ostream& out, KCommand id) { return out << CommandName(id); }

// Closes the import's options dialog once it is up: with "Import", or with
// the window's close button (Cancel).
inline void AnswerOptionsDialog(TfrmImportGeometry* dialog, bool import) {
  auto* timer = new QTimer(dialog);
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, dialog, [dialog, import, timer] {
    if (!dialog->isVisible()) {
      return;
    }
    timer->deleteLater();
    timer->stop();
    if (import) {
      dialog->btnImport->OnClick(dialog->btnImport);
    } else {
      dialog->close();
    }
  });
  timer->start();
}

// A click of the left button in the middle of the control, and the events
// it causes handled.
inline void ClickCentre(KControl* control) {
  QTest::mouseClick(control, Qt::LeftButton, {},
                    QPoint(control->width() / 2, control->height() / 2));
  QApplication::processEvents();
}
