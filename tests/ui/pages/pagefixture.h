#pragma once
// The real main window on the test's X server, for the property pages and
// every later test of the window: built as the program builds it, with its
// home, documents and settings folders in a temporary folder of its own and
// the message boxes answered by a script (prompter). The helpers drive the
// real widgets: actions by name, typing into a page control found by name
// (finished with Enter, Tab or nothing), spin steps, selecting objects the
// way the object list does, and the undo history's length. The window starts
// in one-view mode.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "history/khistory.h"
#include "platform/kaction.h"
#include "platform/kglwindow.h"
#include "scene/kscene.h"
#include "support/corpusfolder.h"
#include "support/findcontrol.h"
#include "support/glharness.h"
#include "support/scriptedprompter.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kcoloredit.h"
#include "ui/controls/kcontrolscontainer.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/controls/kpanel.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kroundpagecontainer.h"
#include "ui/controls/kspinedit.h"
#include "ui/controls/ksplitter.h"
#include "ui/controls/ktextedit.h"
#include "ui/mainwindow/kdocumentcommands.h"
#include "ui/mainwindow/klayoutcommands.h"
#include "ui/mainwindow/kobjectcommands.h"
#include "ui/mainwindow/kobjectlistpanel.h"
#include "ui/mainwindow/kplaybackcommands.h"
#include "ui/mainwindow/kpublishingcommands.h"
#include "ui/mainwindow/ksurfacecommands.h"
#include "ui/mainwindow/ktransformcommands.h"
#include "ui/mainwindow/kviewspanel.h"
#include "ui/mainwindow/mainwindowfixture.h"
#include "ui/pages/kcommand.h"
#include "ui/pages/kpagecontrols.h"
#include "ui/pages/kpageset.h"
#include "ui/pages/ktimelinepage.h"
#include "ui/tfrmimportgeometry.h"
#include "ui/tfrmombrisk3d.h"

class PageTest : public MainWindowTest {
 protected:
  // How a typed entry ends.
  enum class Finish { None, Enter, Tab };

  void SetUp() override {
    MainWindowTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    // One view repaints for every change instead of four, which keeps the
    // tests quick; a test that needs the four runs FourViews.
    Execute(KCommand::FourViews);
    ASSERT_FALSE(window->ViewsPanel().FourViews());
  }

  // Runs the action as its button or menu item would.
  void Execute(KCommand id) {
    KAction* action = window->Host().Action(id);
    ASSERT_NE(action, nullptr) << CommandName(id);
    action->Execute();
    QApplication::processEvents();
  }
  // Runs a creation action; the id of the object it made and selected.
  unsigned Create(KCommand action) {
    Execute(action);
    return Scene().Selection().GetId();
  }
  // Selects the object as a click in the object list does (the focus
  // bounces first, then the scene selects it); 0 selects nothing.
  void Select(unsigned id) {
    window->Host().BounceFocus();
    Scene().SelectObject(id, nullptr);
    QApplication::processEvents();
  }

  // Imports a model of the shared corpus (support/corpusfolder.h) with the
  // import command, its file chosen and its options dialog confirmed; the
  // id of the first instance it made (0, and a failure, without the file;
  // the import selects the group it puts the instances in).
  unsigned Import(const char* corpusFile) {
    const std::filesystem::path path = std::filesystem::path(CorpusFolder) / corpusFile;
    if (!std::filesystem::exists(path)) {
      ADD_FAILURE() << "no corpus file " << path;
      return 0;
    }
    prompter.ChooseFile(path.string());
    TfrmImportGeometry* dialog = window->Objects().ImportDialog();
    auto* timer = new QTimer(dialog);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, dialog, [dialog, timer] {
      if (dialog->isVisible()) {
        timer->stop();
        timer->deleteLater();
        dialog->btnImport->OnClick(dialog->btnImport);
      }
    });
    timer->start();
    std::vector<unsigned> old;
    for (const auto& entry : Scene().Objects().Instances()) {
      old.push_back(entry.first);
    }
    Execute(KCommand::ImportGeometry);
    // The dialog took the activation; the window gets it back.
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window.get(), kEventMs);
    for (const auto& entry : Scene().Objects().Instances()) {
      if (std::find(old.begin(), old.end(), entry.first) == old.end()) {
        return entry.first;
      }
    }
    ADD_FAILURE() << "the import made no instance";
    return 0;
  }

  KPage* Page(int index) const { return window->Host().Pages()->Page(index); }
  KPage* ShownPage() const {
    return FindControl<KPageContainer>(*window, "pageContainer")->GetActivePage();
  }
  std::size_t UndoCount() const { return window->Host().History()->GetUndoCount(); }

  // The control of the name under the owner (a page or a group box), found
  // as the refreshers find it; a test fails on a missing one.
  template <class T = KControl>
  T* Control(const QObject* owner, const char* name) {
    auto* control = dynamic_cast<T*>(KPageControls::FindControlByName(owner, name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  // The text entry of a spin, float spin, colour or text edit.
  static KInnerEdit* EntryOf(KControl* control) {
    if (auto* e = dynamic_cast<KFloatSpinEdit*>(control)) {
      return e->Edit();
    }
    if (auto* e = dynamic_cast<KSpinEdit*>(control)) {
      return e->Edit();
    }
    if (auto* e = dynamic_cast<KColorEdit*>(control)) {
      return e->Edit();
    }
    if (auto* e = dynamic_cast<KTextEdit*>(control)) {
      return e->Edit();
    }
    return nullptr;
  }
  // Gives the control's text entry (or the control) the focus, as a click.
  void Focus(KControl* control) {
    QWidget* target = EntryOf(control);
    if (target == nullptr) {
      target = control;
    }
    target->setFocus(Qt::MouseFocusReason);
    // The focus is the keyboard's once the control's window is active,
    // which a pop-up just shown becomes only when the X server says so.
    EXPECT_TRUE(QTest::qWaitFor([target] { return target->hasFocus(); }, kEventMs));
  }
  // A key through the window, where the shortcut dispatch sees it first.
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->windowHandle(), static_cast<Qt::Key>(key), modifiers);
    QApplication::processEvents();
  }
  // Focuses the control, empties its text, types the text key by key and
  // finishes the entry.
  void Type(KControl* control, const QString& text, Finish finish = Finish::None) {
    Focus(control);
    if (KInnerEdit* entry = EntryOf(control)) {
      entry->clear();
    }
    for (QChar c : text) {
      if (c.unicode() < 0x80) {
        QTest::keyClick(window->windowHandle(), c.toLatin1());
        continue;
      }
      // A letter beyond ASCII comes as a keyboard of its language sends
      // it: a key with the letter as its text.
      const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
      QTest::sendKeyEvent(QTest::Press, window->windowHandle(), key, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, window->windowHandle(), key, QString(c), Qt::NoModifier);
    }
    if (finish == Finish::Enter) {
      Key(Qt::Key_Return);
    } else if (finish == Finish::Tab) {
      Key(Qt::Key_Tab);
    }
    QApplication::processEvents();
  }
  // Spin steps in the control's entry (Up or Down, each one step as an
  // arrow press), focusing it first.
  void Spin(KControl* control, int steps) {
    Focus(control);
    for (int i = 0; i < std::abs(steps); ++i) {
      Key(steps > 0 ? Qt::Key_Up : Qt::Key_Down);
    }
  }
  // Moves the focus to the active view, so the focused control is left.
  void Leave() {
    window->Host().ActiveView()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
  }

  // The widget as it shows now, written to build/artifacts/<name>.png.
  QImage Screenshot(QWidget* widget, const char* name) {
    QApplication::processEvents();
    const QImage picture = widget->grab().toImage();
    const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(picture.save(folder + "/" + name + ".png", "PNG"));
    return picture;
  }
};
