#pragma once
// The real main window on the test's X server, for the property pages and
// every later test of the window: built as the program builds it, with its
// home, documents and settings folders in a temporary folder of its own and
// the message boxes answered by a script (prompter). The helpers drive the
// real widgets: actions by name, typing into a page control found by name
// (finished with Enter, Tab or nothing), spin steps, selecting objects the
// way the object list does, and the undo history's length.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>

#include "history/khistory.h"
#include "platform/kaction.h"
#include "platform/kglwindow.h"
#include "scene/kscene.h"
#include "support/glharness.h"
#include "support/scriptedprompter.h"
#include "ui/controls/kcoloredit.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/controls/kspinedit.h"
#include "ui/controls/ktextedit.h"
#include "ui/pages/kpagecontrols.h"
#include "ui/pages/kpageset.h"
#include "ui/tfrmombrisk3d.h"

class PageTest : public ::testing::Test {
 protected:
  // How a typed entry ends.
  enum class Finish { None, Enter, Tab };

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
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    window = std::make_unique<TfrmOmbrisk3D>();
    ASSERT_TRUE(window->FormCreate());
    window->resize(1200, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 60000));
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window.get(), 10000);
    ASSERT_TRUE(window->CheckViews());
  }

  void TearDown() override {
    if (window) {
      // Nothing asks on the way out of a test.
      if (window->Scene() != nullptr) {
        window->Scene()->ClearModified();
      }
      window.reset();
    }
  }

  KScene& Scene() { return *window->Scene(); }
  std::string Home() const { return home_.path().toStdString(); }
  KAction& Action(const char* name) {
    KAction* action = window->Action(name);
    EXPECT_NE(action, nullptr) << name;
    return *action;
  }
  // Runs the action as its button or menu item would.
  void Execute(const char* name) {
    KAction* action = window->Action(name);
    ASSERT_NE(action, nullptr) << name;
    action->Execute();
    QApplication::processEvents();
  }
  // Runs a creation action; the id of the object it made and selected.
  unsigned Create(const char* action) {
    Execute(action);
    return Scene().GetSelectedId();
  }
  // Selects the object as a click in the object list does (the focus
  // bounces first, then the scene selects it); 0 selects nothing.
  void Select(unsigned id) {
    window->BounceFocus();
    Scene().SelectObject(id, nullptr);
    QApplication::processEvents();
  }

  KPage* Page(int index) const { return window->pageSet->Page(index); }
  KPage* ShownPage() const { return window->pageContainer->GetActivePage(); }
  std::size_t UndoCount() const { return window->History()->GetUndoCount(); }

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
    QApplication::processEvents();
    EXPECT_TRUE(target->hasFocus());
  }
  // A key through the window, where the shortcut dispatch sees it first.
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->windowHandle(), static_cast<Qt::Key>(key), modifiers);
    QApplication::processEvents();
  }
  // Focuses the control, selects its text, types the text key by key and
  // finishes the entry.
  void Type(KControl* control, const QString& text, Finish finish = Finish::None) {
    Focus(control);
    if (KInnerEdit* entry = EntryOf(control)) {
      entry->selectAll();
    }
    for (QChar c : text) {
      QTest::keyClick(window->windowHandle(), c.toLatin1());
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
    window->activeView->setFocus(Qt::MouseFocusReason);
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

  KScriptedPrompter prompter;
  std::unique_ptr<TfrmOmbrisk3D> window;

 private:
  QTemporaryDir home_;
};
