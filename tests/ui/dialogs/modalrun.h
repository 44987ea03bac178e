#pragma once

// What the dialogs' tests share: a script run inside a dialog's modal loop
// once the dialog is shown and active, clicks on its controls, the files
// the dialogs write, and screenshots into build/artifacts/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/kactionlist.h"
#include "platform/kcanvas.h"
#include "platform/kcontrol.h"
#include "platform/ksettingsstore.h"
#include "support/glharness.h"
#include "ui/kmodalform.h"

// Runs execute (which shows the form modally) with the script run inside
// the form's modal loop; a form the script leaves open fails the test and
// is closed with Cancel. The result of execute.
inline int RunModal(KModalForm& form, const std::function<int()>& execute,
                    const std::function<void()>& script) {
  bool ran = false;
  QTimer::singleShot(0, &form, [&] {
    ran = true;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form, kEventMs));
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form, kEventMs));
    QApplication::processEvents();
    script();
    QApplication::processEvents();
    if (form.isVisible()) {
      ADD_FAILURE() << "the script left the dialog open";
      form.done(KModalForm::Cancel);
    }
  });
  const int result = execute();
  EXPECT_TRUE(ran);
  return result;
}

// A left click in the middle of a control (or at a point of it).
inline void Click(QWidget* control, QPoint at = QPoint(-1, -1)) {
  if (at.x() < 0) at = control->rect().center();
  QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
}

inline std::uint32_t PixelOf(const QImage& image, int x, int y) {
  return KCanvas::FromRgb(image.pixel(x, y));
}

// Whether the colour appears in the rectangle of the picture.
inline bool HasColor(const QImage& image, const QRect& area, std::uint32_t color) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (PixelOf(image, x, y) == color) return true;
    }
  }
  return false;
}

// The form as it shows, saved as build/artifacts/<name>.png for a person
// to look at.
inline QImage Screenshot(QWidget& form, const char* name) {
  QApplication::processEvents();
  const QImage image = form.grab().toImage();
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  QDir().mkpath(folder);
  EXPECT_TRUE(image.save(folder + "/" + name + ".png"));
  return image;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The main window's state that the settings file stores, in a folder of
// the test's own.
struct SettingsFixture {
  std::filesystem::path folder;
  std::string path;
  KActionList actions;
  std::array<std::string, 4> recent{"/docs/a.omb", "", "", ""};
  KOptions options;
  std::string publishDirectory = "/docs/publish/";
  std::string openSaveDirectory = "/docs/";

  SettingsFixture() {
    folder = std::filesystem::temp_directory_path() /
             ("ombrisk_dialogs_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    path = (folder / "Ombrisk3D.xml").string();
  }
  ~SettingsFixture() { std::filesystem::remove_all(folder); }

  KSettingsStore::Window Window() {
    return {&actions, &recent, &options, &publishDirectory, &openSaveDirectory};
  }
};
