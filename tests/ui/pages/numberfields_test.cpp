// Every kind of number field of the window, typed as a person types: the
// numerical transform pop-up's fields, the page fields of negative ranges
// (the arrow's Alfa, the camera's mouse input), and fields whose range is
// positive (a box's size, an arrow's segments). What is typed over the
// selected value or into an emptied field is what the object gets, the
// sign, the digits and the separator, then brought into the field's range;
// a decimal comma and a decimal point give the same value in the user's
// locale and in a comma locale. The suite also runs under LANG=de_DE.UTF-8
// and C.UTF-8 (tests/ui/pages/CMakeLists.txt).
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QWindow>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "objects/kcamera.h"
#include "objects/kgeometryinstance.h"
#include "pagefixture.h"
#include "primitives/kgeometryresourcearrowcreator.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "ui/controls/kspineditbase.h"
#include "ui/pages/karrowpage.h"
#include "ui/pages/kboxpage.h"
#include "ui/pages/kcamerapage.h"

namespace {

class NumberFieldTest : public PageTest {
 protected:
  // One number field: where it is, how it is opened and left, the range it
  // brings a value into, and the value its object holds.
  struct Field {
    const char* what;
    float min;
    float max;
    bool whole;
    float start;  // the value it shows before the typing
    std::function<void(float)> set;
    std::function<KSpinEditBase*()> open;
    std::function<void()> close;
    std::function<float()> value;
  };

  // Keys into the window of the control that has the keyboard (the pop-up's
  // or the main window), where the shortcut dispatch sees them first. The
  // window is the focused control's own, not the one the server last made
  // active: on a busy machine that news can come after the first keys.
  static QWindow* KeyWindow() {
    QWidget* focused = QApplication::focusWidget();
    if (focused != nullptr && focused->window()->windowHandle() != nullptr) {
      return focused->window()->windowHandle();
    }
    return QGuiApplication::focusWindow();
  }
  static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(KeyWindow(), static_cast<Qt::Key>(key), modifiers);
    QApplication::processEvents();
  }
  static void TypeText(const std::string& text) {
    for (const char c : text) {
      QTest::keyClick(KeyWindow(), c);
    }
    QApplication::processEvents();
  }

  // The value the typed text stands for, in the field's range.
  static float Expected(const Field& field, double typed) {
    const double value = field.whole ? std::round(typed) : typed;
    return static_cast<float>(std::clamp<double>(value, field.min, field.max));
  }

  KHintWindow* TransformPopUp() { return FindControl<KHintWindow>(*window, "hwTransform"); }

  std::vector<Field> Fields() {
    std::vector<Field> fields;
    // The pop-up of F8 with the Move tool, on a box.
    const unsigned moved = Create(KCommand::CreateBox);
    fields.push_back(
        {"the transform pop-up's X", -99999, 99999, false, -8,
         [this, moved](float v) {
           Select(moved);
           KGeometryInstance* box = Scene().GetGeometryInstance(moved);
           box->SetPosition(KPoint(v, 0, 0), false);
           box->SetPosition(KPoint(v, 0, 0), true);
         },
         [this] {
           Execute(KCommand::MoveObject);
           Key(Qt::Key_F8);
           // The keyboard goes to the pop-up once the server has made it the
           // active window.
           EXPECT_TRUE(QTest::qWaitFor(
               [&] { return TransformPopUp()->isVisible() && TransformPopUp()->isActiveWindow(); },
               kEventMs));
           return static_cast<KSpinEditBase*>(
               FindControl<KFloatSpinEdit>(*window, "edtTransformX"));
         },
         [this] {
           // A click in the views: the pop-up loses the keyboard and closes.
           window->activateWindow();
           Leave();
           TransformPopUp()->HideWindow();
           // The main window is active again before the next opening, so
           // that its late activation cannot take the pop-up's keyboard.
           EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), kEventMs));
           QApplication::processEvents();
         },
         [this, moved] { return Scene().GetGeometryInstance(moved)->Parameters.BasePosition.x; }});
    // A box's size, of a positive range.
    const unsigned sized = Create(KCommand::CreateBox);
    const auto boxOf = [this, sized] {
      Select(sized);
      return Scene().GetSelected<KGeometryResourceBoxCreator>();
    };
    fields.push_back({"the box's Size", 0.001f, 99999, false, 8,
                      [boxOf](float v) { boxOf()->SetSize(v, true); },
                      [this] { return Control<KSpinEditBase>(Page(KPageSet::Box), "edtBoxSize"); },
                      [this] { Leave(); }, [boxOf] { return boxOf()->GetParameters().Size; }});
    // The arrow's Alfa, -360 to 360, and its segments, 1 to 50.
    const unsigned arrow = Create(KCommand::CreateArrow);
    const auto arrowOf = [this, arrow] {
      Select(arrow);
      return Scene().GetSelected<KGeometryResourceArrowCreator>();
    };
    fields.push_back(
        {"the arrow's Alfa", -360, 360, true, -8,
         [arrowOf](float v) { arrowOf()->SetAlfa(static_cast<int>(v), true); },
         [this] { return Control<KSpinEditBase>(Page(KPageSet::Arrow), "edtArrowAlfa"); },
         [this] { Leave(); },
         [arrowOf] { return static_cast<float>(arrowOf()->GetParameters().Alfa); }});
    fields.push_back(
        {"the arrow's Segments", 1, 50, true, 8,
         [arrowOf](float v) { arrowOf()->SetSegments(static_cast<int>(v), true); },
         [this] { return Control<KSpinEditBase>(Page(KPageSet::Arrow), "edtArrowSegments"); },
         [this] { Leave(); },
         [arrowOf] { return static_cast<float>(arrowOf()->GetParameters().Segments); }});
    // A target camera's lower bound of the Z axis rotation, its block on.
    const unsigned camera = Create(KCommand::CreateTargetCamera);
    const auto cameraOf = [this, camera] {
      Select(camera);
      return Scene().Objects().Find<KCamera>(camera);
    };
    cameraOf()->SetMouseEventsRotateX(true, true);
    fields.push_back(
        {"the camera's From", -99999, 99999, false, -8,
         [cameraOf](float v) { cameraOf()->SetMouseEventsMinRotateX(v, true); },
         [this] {
           auto* page = window->Host().Pages()->Get<KCameraPage>(KPageSet::Camera);
           return Control<KSpinEditBase>(page->MouseEvents(), "edtCameraMouseEventsMinRotateX");
         },
         [this] { Leave(); }, [cameraOf] { return cameraOf()->Parameters.MouseEventsMinRotateX; }});
    return fields;
  }
};

TEST_F(NumberFieldTest, WhatIsTypedIsTheValueThenClampedOverASelectionAndIntoAnEmptyField) {
  // Under LANG=de_DE.UTF-8 the user's locale is one of a decimal comma.
  const char* lang = std::getenv("LANG");
  if (lang != nullptr && std::string(lang).rfind("de_DE", 0) == 0) {
    ASSERT_EQ(QLocale::system().decimalPoint(), ",");
  }
  struct Case {
    const char* typed;
    double value;
  };
  const Case cases[] = {{"-8", -8},     {"-2", -2},   {"-0.5", -0.5}, {"-45", -45},
                        {"-400", -400}, {"2.5", 2.5}, {"2,5", 2.5}};
  std::vector<Field> fields = Fields();
  const QLocale user;
  for (const QLocale& locale : {user, QLocale(QLocale::German, QLocale::Germany)}) {
    QLocale::setDefault(locale);
    for (const Field& field : fields) {
      for (const bool emptied : {false, true}) {
        for (const Case& c : cases) {
          SCOPED_TRACE(testing::Message()
                       << field.what << ": \"" << c.typed << "\" "
                       << (emptied ? "into the emptied field" : "over the selected value")
                       << " in the locale " << locale.name().toStdString());
          field.set(field.start);
          KSpinEditBase* edit = field.open();
          ASSERT_NE(edit, nullptr);
          ASSERT_EQ(edit->isEnabled(), true);
          Focus(edit);
          Press(Qt::Key_A, Qt::ControlModifier);
          ASSERT_EQ(edit->Edit()->selectedText(), edit->Edit()->text());
          if (emptied) {
            Press(Qt::Key_Backspace);
            ASSERT_EQ(edit->Edit()->text(), "");
          }
          TypeText(c.typed);
          EXPECT_EQ(edit->Edit()->text().toStdString(), c.typed);
          const std::size_t steps = UndoCount();
          Press(Qt::Key_Return);
          field.close();
          EXPECT_FLOAT_EQ(field.value(), Expected(field, c.value));
          const bool changed = Expected(field, c.value) != field.start;
          EXPECT_EQ(UndoCount(), steps + (changed ? 1 : 0));
        }
      }
    }
  }
  QLocale::setDefault(user);
}

// Values typed with a decimal comma are the values typed with a point, and
// what the window writes of them does not depend on the locale: the
// document saved and the movie and page published under the German locale
// (the C library's and the program's) are the bytes written under C.
TEST_F(NumberFieldTest, TheDocumentAndTheMovieAreTheSameBytesInACommaLocale) {
  const unsigned box = Create(KCommand::CreateBox);
  KControl* size = Control(Page(KPageSet::Box), "edtBoxSize");
  Type(size, "2,5", Finish::Enter);
  Leave();
  ASSERT_FLOAT_EQ(Scene().GetSelected<KGeometryResourceBoxCreator>()->GetParameters().Size, 2.5f);
  Type(size, "2.5", Finish::Enter);
  Leave();
  Execute(KCommand::MoveObject);
  Key(Qt::Key_F8);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return TransformPopUp()->isVisible() && TransformPopUp()->isActiveWindow(); },
      kEventMs));
  TypeText("-1,25");
  Press(Qt::Key_Return);
  window->activateWindow();
  Leave();
  TransformPopUp()->HideWindow();
  QApplication::processEvents();
  ASSERT_FLOAT_EQ(Scene().GetGeometryInstance(box)->Parameters.BasePosition.x, -1.25f);

  namespace fs = std::filesystem;
  const auto tree = [](const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files[fs::relative(entry.path(), folder).string()] =
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
  };
  const std::string before = std::setlocale(LC_ALL, nullptr);
  const QLocale user;
  std::map<std::string, std::string> written[2];
  const char* const locales[] = {"C", "de_DE.UTF-8"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(locales[i]);
    ASSERT_NE(std::setlocale(LC_ALL, locales[i]), nullptr)
        << "the locale " << locales[i] << " is not generated (tools/setup.sh generates it)";
    QLocale::setDefault(i == 0 ? QLocale::c() : QLocale(QLocale::German, QLocale::Germany));
    const fs::path folder = fs::path(Home()) / (i == 0 ? "c" : "de");
    fs::create_directories(folder / "movie");
    prompter.ChooseFile((folder / "scene.omb").string());
    Execute(KCommand::SaveAs);
    prompter.ChooseFile((folder / "movie" / "scene").string());
    Execute(KCommand::Publish);
    written[i] = tree(folder);
    EXPECT_EQ(written[i].count("scene.omb"), 1u);
    EXPECT_EQ(written[i].count("movie/scene.swf"), 1u);
    EXPECT_EQ(written[i].count("movie/scene.html"), 1u);
  }
  std::setlocale(LC_ALL, before.c_str());
  QLocale::setDefault(user);
  EXPECT_TRUE(written[0] == written[1]) << "the files differ between the locales";
}

}  // namespace
