// The import command and its options dialog: the file through the
// prompter, the options, the scene's import of real model files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "history/khistory.h"
#include "import/kimportoptions.h"
#include "mainwindowfixture.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kgeometryinstance.h"
#include "platform/kdialogprompter.h"
#include "progresscanceller.h"
#include "slowwindowmanager.h"
#include "support/corpusfolder.h"
#include "support/gridstl.h"
#include "support/logcapture.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kimagetreeview.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kobjectlist.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kradiobutton.h"
#include "ui/dialogs/modalrun.h"
#include "ui/mainwindow/ksurfacecommands.h"
#include "ui/tfrmimportgeometry.h"
#include "ui/tfrmtexturemanager.h"

namespace {

using ImportCommandTest = MainWindowTest;

TEST(ImportGeometryDialog, StartsWithTheDefaultsAndHandsOnWhatIsShown) {
  std::string why;
  if (GLTestApplication::Get(&why) == nullptr) {
    GTEST_SKIP() << why;
  }
  TfrmImportGeometry dialog;
  // Every field away from the dialog's value first, so none is left out.
  KImportOptions options;
  options.UseScaleFactor = false;
  options.ScaleFactor = options.BoundBoxSize = options.SelfIllumination = options.Shininess = -5;
  options.CenterGeometry = options.CreateGroup = options.PickAllImages = false;
  options.ApplyToAllSurfaces = options.Specular = true;
  options.LightingMode = 7;
  dialog.GetImportOptions(&options);
  EXPECT_TRUE(options.UseScaleFactor);
  EXPECT_FLOAT_EQ(options.ScaleFactor, 0.1f);
  EXPECT_FLOAT_EQ(options.BoundBoxSize, 1.0f);
  EXPECT_TRUE(options.CenterGeometry);
  EXPECT_TRUE(options.CreateGroup);
  EXPECT_TRUE(options.PickAllImages);
  EXPECT_FALSE(options.ApplyToAllSurfaces);
  EXPECT_EQ(options.LightingMode, 0);
  EXPECT_FALSE(options.Specular);
  EXPECT_FLOAT_EQ(options.SelfIllumination, 0.1f);
  EXPECT_FLOAT_EQ(options.Shininess, 20.0f);
  // Greyed out until the values apply, and only one scale value at a time.
  EXPECT_FALSE(dialog.rbFlat->Enabled());
  EXPECT_FALSE(dialog.seShininess->Enabled());
  EXPECT_TRUE(dialog.seScaleFactor->Enabled());
  EXPECT_FALSE(dialog.seBoundBoxSize->Enabled());

  // The ranges of the spin edits.
  struct Range {
    KFloatSpinEdit* edit;
    float min;
    float max;
  };
  for (const Range& r :
       {Range{dialog.seScaleFactor, 0.001f, 100.0f}, Range{dialog.seBoundBoxSize, 0.001f, 100.0f},
        Range{dialog.seSelfIllumination, 0.0f, 1.0f}, Range{dialog.seShininess, 0.0f, 1000.0f}}) {
    EXPECT_FLOAT_EQ(r.edit->MinValue(), r.min);
    EXPECT_FLOAT_EQ(r.edit->MaxValue(), r.max);
  }

  dialog.show();
  QApplication::processEvents();
  ClickCentre(dialog.rbScaleToBoundBox);
  EXPECT_FALSE(dialog.seScaleFactor->Enabled());
  EXPECT_TRUE(dialog.seBoundBoxSize->Enabled());
  ClickCentre(dialog.cbApplyToAllSurfaces);
  EXPECT_TRUE(dialog.rbFlat->Enabled());
  struct Mode {
    KRadioButton* button;
    int mode;
  };
  for (const Mode& m :
       {Mode{dialog.rbFlat, 2}, Mode{dialog.rbSmooth, 1}, Mode{dialog.rbLightingDisabled, 0}}) {
    ClickCentre(m.button);
    dialog.GetImportOptions(&options);
    EXPECT_EQ(options.LightingMode, m.mode);
  }
  ClickCentre(dialog.rbIndividualGeometries);
  ClickCentre(dialog.cbSpecular);
  dialog.seShininess->SetValue(55.0f);
  dialog.GetImportOptions(&options);
  EXPECT_FALSE(options.UseScaleFactor);
  EXPECT_FLOAT_EQ(options.ScaleFactor, 0.1f);  // copied though disabled
  EXPECT_TRUE(options.ApplyToAllSurfaces);
  EXPECT_FALSE(options.CreateGroup);
  EXPECT_TRUE(options.Specular);
  EXPECT_FLOAT_EQ(options.Shininess, 55.0f);
}

// Enter presses Import, the dialog's default button, and the value just
// typed into a field is the one imported with.
TEST(ImportGeometryDialog, EnterImportsWithTheValueJustTyped) {
  std::string why;
  if (GLTestApplication::Get(&why) == nullptr) {
    GTEST_SKIP() << why;
  }
  TfrmImportGeometry dialog;
  const int result = RunModal(
      dialog, [&] { return dialog.ShowModal(); },
      [&] {
        KInnerEdit* field = dialog.seScaleFactor->Edit();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, "2.5");
        QTest::keyClick(field, Qt::Key_Return);
      });
  EXPECT_EQ(result, KModalForm::Ok);
  KImportOptions options;
  dialog.GetImportOptions(&options);
  EXPECT_FLOAT_EQ(options.ScaleFactor, 2.5f);
}

TEST_F(ImportCommandTest, OneFileOfEachFormatImportsAsOneStep) {
  if (!std::filesystem::is_directory(CorpusFolder)) {
    GTEST_SKIP() << "no corpus at " << CorpusFolder;
  }
  const char* const files[] = {"3ds/polyhedron.3ds", "stl/finger_tip_pad2_l.stl", "lwo/box0.5.lwo",
                               "x/sphere0.x", "dae/car_wheel.dae"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const std::size_t instances = Scene().Objects().Instances().size();
    const std::size_t steps = window->Host().History()->GetUndoCount();
    const std::size_t textures = Scene().Objects().Textures().size();
    const std::string path = (CorpusFolder / file).string();
    prompter.ChooseFile(path);
    AnswerOptionsDialog(window->Objects().ImportDialog(), true);
    Action(KCommand::ImportGeometry).Execute();
    EXPECT_GT(Scene().Objects().Instances().size(), instances);
    // One step, its textures included. The wheel takes the picture that
    // lies beside it.
    const std::size_t made = Scene().Objects().Textures().size() - textures;
    if (std::string(file) == "dae/car_wheel.dae") EXPECT_EQ(made, 1u);
    EXPECT_EQ(window->Host().History()->GetUndoCount(), steps + 1);
    EXPECT_TRUE(Action(KCommand::Undo).Enabled());
    EXPECT_EQ(window->Host().Folders().openSave,
              (CorpusFolder / file).parent_path().string() + "/");
  }
  EXPECT_NE(window->ObjectList().List()->Tree()->FirstRootItem(), nullptr);
}

// The document's bytes as a save writes them.
std::string DocumentBytes(KScene& scene, const std::string& path) {
  EXPECT_TRUE(scene.SaveAs(path));
  QFile file(QString::fromStdString(path));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll().toStdString();
}

// A textured model: one Ctrl+Z gives the document before the import byte
// for byte, its picture gone too; Ctrl+Shift+Z brings the imported one back.
TEST_F(ImportCommandTest, OneUndoTakesATexturedImportBackWhole) {
  const std::filesystem::path model = CorpusFolder / "3ds/fighter.3ds";
  if (!std::filesystem::exists(model)) GTEST_SKIP() << "no " << model;
  Action(KCommand::CreateBox).Execute();
  const std::string folder = Home() + "/";
  const std::string before = DocumentBytes(Scene(), folder + "before.omb");
  prompter.ChooseFile(model.string());
  AnswerOptionsDialog(window->Objects().ImportDialog(), true);
  Action(KCommand::ImportGeometry).Execute();
  ASSERT_EQ(Scene().Objects().Textures().size(), 1u);
  const std::string imported = DocumentBytes(Scene(), folder + "imported.omb");
  EXPECT_GT(imported.size(), before.size() + 40000) << "the 44 KB picture";

  QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(Scene().Objects().Textures().empty());
  EXPECT_EQ(DocumentBytes(Scene(), folder + "undone.omb"), before);
  QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(DocumentBytes(Scene(), folder + "redone.omb"), imported);
}

TEST_F(ImportCommandTest, CancelAndBadFilesChangeNothing) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // A DirectX file that ends in the middle of its first mesh.
  const std::string bad = folder.path().toStdString() + "/broken.x";
  {
    QFile file(QString::fromStdString(bad));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("xof 0303txt 0032\nMesh cut {\n 8;\n 0.0;0.0;0.0;,\n 1.0;");
  }
  const std::string before = window->Host().Folders().openSave;
  // No file: nothing at all.
  prompter.CancelFile();
  Action(KCommand::ImportGeometry).Execute();
  EXPECT_EQ(window->Host().Folders().openSave, before);
  EXPECT_EQ(prompter.asked.back().request.initialFolder, before);
  EXPECT_EQ(prompter.asked.back().request.filter,
            "All supported formats|*.3ds;*.stl;*.lwo;*.x;*.dae|3D Studio file|*.3ds|STL binary "
            "file|*.stl|Lightwave object|*.lwo|DirectX file|*.x|Collada|*.dae");
  // Options cancelled: nothing imported, but the folder moved.
  prompter.ChooseFile(bad);
  AnswerOptionsDialog(window->Objects().ImportDialog(), false);
  Action(KCommand::ImportGeometry).Execute();
  EXPECT_EQ(window->Host().Folders().openSave, folder.path().toStdString() + "/");
  EXPECT_FALSE(window->Host().History()->CanUndo());
  // A file no importer can read: the error, and the scene as it was.
  prompter.ChooseFile(bad);
  prompter.Answer(KPrompter::Ok);
  AnswerOptionsDialog(window->Objects().ImportDialog(), true);
  Action(KCommand::ImportGeometry).Execute();
  EXPECT_EQ(prompter.asked.back().message.text,
            "Error during file import...\nThe file ends before its data: it stops after 52 bytes, "
            "in the middle of the mesh 'cut'.\n" +
                bad);
  EXPECT_TRUE(Scene().Objects().Instances().empty());
  EXPECT_TRUE(Scene().Objects().Materials().empty());
  EXPECT_FALSE(window->Host().History()->CanUndo());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Real model files of each format cut in half, in a scratch folder: the
// box says in the user's words that the file ends before its data, then
// names the file, and names no part of the code; the scene stays as it was.
TEST_F(ImportCommandTest, AFileCutShortIsToldAsSuchWithItsName) {
  if (!std::filesystem::is_directory(CorpusFolder)) {
    GTEST_SKIP() << "no corpus at " << CorpusFolder;
  }
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QRegularExpression code(R"(::|\bK[A-Z][a-z]|\bIM:|\bImport[A-Z0-9]+:)");
  struct Case {
    const char* file;
    std::string reason;  // the whole second line; empty: its start only
  };
  const Case cases[] = {
      {"stl/cordless_drill.stl",
       "The file ends before its data: it holds 562 of the 1126 triangles its header announces."},
      {"3ds/fighter.3ds", ""},
      {"lwo/Teddy.lwo", ""},
      {"x/tiger.x", ""},
      {"dae/car_wheel.dae", "The file ends before its data: it stops after 12494 bytes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    QFile whole(QString::fromStdString((CorpusFolder / c.file).string()));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const std::string path = folder.filePath(QFileInfo(whole.fileName()).fileName()).toStdString();
    {
      QFile cut(QString::fromStdString(path));
      ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
      cut.write(bytes.left(bytes.size() / 2));
    }
    prompter.asked.clear();
    prompter.ChooseFile(path);
    prompter.Answer(KPrompter::Ok);
    AnswerOptionsDialog(window->Objects().ImportDialog(), true);
    Action(KCommand::ImportGeometry).Execute();
    const QStringList lines =
        QString::fromStdString(prompter.asked.back().message.text).split('\n');
    ASSERT_EQ(lines.size(), 3) << prompter.asked.back().message.text;
    EXPECT_EQ(lines[0], "Error during file import...");
    if (c.reason.empty())
      EXPECT_TRUE(lines[1].startsWith("The file ends before its data: it stops after " +
                                      QString::number(bytes.size() / 2) + " bytes"))
          << lines[1].toStdString();
    else
      EXPECT_EQ(lines[1].toStdString(), c.reason);
    EXPECT_FALSE(lines[1].contains(code)) << lines[1].toStdString();
    EXPECT_EQ(lines[2].toStdString(), path);
    EXPECT_EQ(prompter.asked.back().message.icon, KPrompter::Icon::Error);
    EXPECT_TRUE(Scene().Objects().Instances().empty());
    EXPECT_FALSE(window->Host().History()->CanUndo());
  }
}

TEST_F(ImportCommandTest, AMissingTextureIsAskedForOnceAndACancelEndsTheQuestions) {
  const std::filesystem::path model = CorpusFolder / "3ds/mak_robotic.3DS";
  if (!std::filesystem::exists(model)) {
    GTEST_SKIP() << "no " << model;
  }
  // The model alone, without the two images it names.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string copy = folder.path().toStdString() + "/mak_robotic.3DS";
  std::filesystem::copy_file(model, copy);
  prompter.ChooseFile(copy);
  prompter.CancelFile();  // the first image; the second is not asked for
  AnswerOptionsDialog(window->Objects().ImportDialog(), true);
  Action(KCommand::ImportGeometry).Execute();
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_TRUE(prompter.asked[1].file);
  EXPECT_EQ(prompter.asked[1].request.filter,
            "All supported images|*.jpg;*.png;*.bmp|JPG images|*.jpg|PNG images|*.png|BMP "
            "images|*.bmp");
  EXPECT_FALSE(Scene().Objects().Instances().empty());
  EXPECT_TRUE(Scene().Objects().Textures().empty());
}

// The skinned DirectX sample, whose animations name their frames after
// their keys, imports its mesh with every face (the window is written to
// build/artifacts/ui_import_skinned_x.png); its picture, which is not
// beside it, is asked for as any missing picture is. A compressed DirectX
// file is refused with a box, and a log line, that say that compressed
// DirectX files are not read.
TEST_F(ImportCommandTest, TheSkinnedSampleImportsAndACompressedFileSaysWhyItDoesNot) {
  const std::filesystem::path skinned = CorpusFolder / "x/tiny.x";
  const std::filesystem::path compressed = CorpusFolder / "x/cube_on_plane.x";
  if (!std::filesystem::exists(skinned) || !std::filesystem::exists(compressed)) {
    GTEST_SKIP() << "no corpus at " << CorpusFolder;
  }
  LogCapture log;
  prompter.ChooseFile(skinned.string());
  prompter.CancelFile();  // its picture
  // Scaled to the bound box, so that the views show it whole.
  window->Objects().ImportDialog()->rbScaleToBoundBox->SetChecked(true);
  AnswerOptionsDialog(window->Objects().ImportDialog(), true);
  Action(KCommand::ImportGeometry).Execute();
  ASSERT_EQ(prompter.asked.size(), 2u) << "the model, then its picture; no box";
  EXPECT_TRUE(prompter.asked[1].file);
  EXPECT_EQ(prompter.asked[1].request.fileName, "Tiny_skin.dds");
  ASSERT_EQ(Scene().Objects().Instances().size(), 1u);
  const KGeometryInstance* instance = Scene().Objects().Instances().begin()->second.get();
  std::size_t faces = 0;
  for (const auto& surface : Scene().GetGeometryResource(instance->ResourceId)->Surfaces)
    faces += surface->Faces.size();
  EXPECT_EQ(faces, 6841u);
  EXPECT_TRUE(Scene().Objects().Textures().empty());
  EXPECT_EQ(window->Host().History()->GetUndoCount(), 1u);
  QTest::qWait(100);
  const QString artifacts = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  QDir().mkpath(artifacts);
  window->grab().save(artifacts + "/ui_import_skinned_x.png");

  prompter.asked.clear();
  prompter.ChooseFile(compressed.string());
  prompter.Answer(KPrompter::Ok);
  AnswerOptionsDialog(window->Objects().ImportDialog(), true);
  Action(KCommand::ImportGeometry).Execute();
  ASSERT_FALSE(prompter.asked.empty());
  EXPECT_EQ(prompter.asked.back().message.text,
            "Error during file import...\nThe file is not a text or binary DirectX file: it is a "
            "compressed DirectX file, and compressed DirectX files are not read.\n" +
                compressed.string());
  EXPECT_THAT(log.Lines(), ::testing::Contains("KImportX::CheckFormat " + compressed.string() +
                                               " is a compressed DirectX file (bzip), which is "
                                               "not read"));
  EXPECT_EQ(Scene().Objects().Instances().size(), 1u);
  EXPECT_EQ(window->Host().History()->GetUndoCount(), 1u);
}

// A model that takes a while to import shows the progress dialog over the
// window (written to build/artifacts/ui_progress_import.png); its Cancel
// button takes the import back: no object, no undo step, no error box, the
// normal cursor.
TEST_F(ImportCommandTest, ALongImportShowsItsProgressAndCancelTakesItBack) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string model = folder.path().toStdString() + "/terrain.stl";
  WriteGridStl(model, 700, 700);
  const std::size_t asked = prompter.asked.size() + 1;  // the file
  prompter.ChooseFile(model);
  AnswerOptionsDialog(window->Objects().ImportDialog(), true);
  {
    ProgressCanceller cancel("Importing ", [this] {
      QApplication::processEvents();
      const QString artifacts = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
      QDir().mkpath(artifacts);
      window->screen()->grabWindow(0).save(artifacts + "/ui_progress_import.png");
    });
    Action(KCommand::ImportGeometry).Execute();
    EXPECT_TRUE(cancel.Shown()) << "the import showed no progress";
  }
  EXPECT_TRUE(Scene().Objects().Instances().empty());
  EXPECT_TRUE(Scene().Objects().Materials().empty());
  EXPECT_FALSE(window->Host().History()->CanUndo());
  EXPECT_EQ(prompter.asked.size(), asked) << "no error box";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Cancelled once its objects are built, an import has shown none of them:
// the object list, the page and the views show the scene as it was until
// the import ends, and then as it is again; an import that is let finish
// shows its object as soon as it ends.
TEST_F(ImportCommandTest, ACancelledImportNeverShowsWhatItBuilt) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string model = folder.path().toStdString() + "/terrain.stl";
  WriteGridStl(model, 700, 700);
  Action(KCommand::CreateBox).Execute();
  const unsigned box = Scene().Selection().GetId();
  KImageTreeView* tree = window->ObjectList().List()->Tree();
  // The list's top rows: the objects of the scene's top level.
  auto rows = [tree] {
    int count = 0;
    for (const KImageTreeViewItem* item = tree->FirstRootItem(); item != nullptr;
         item = item->Next())
      ++count;
    return count;
  };
  ASSERT_EQ(rows(), 1);
  KPage* boxPage = window->Host().SelectedObjectPage();
  ASSERT_NE(boxPage, nullptr);
  ASSERT_TRUE(boxPage->IsActive());
  prompter.ChooseFile(model);
  AnswerOptionsDialog(window->Objects().ImportDialog(), true);
  bool built = false;
  {
    ProgressCanceller cancel(
        "Importing ",
        [&] {
          // The scene holds the import's objects; the window shows none.
          built = true;
          EXPECT_GT(Scene().Objects().Instances().size(), 1u);
          EXPECT_EQ(rows(), 1);
          EXPECT_TRUE(boxPage->IsActive());
        },
        [&] { return Scene().Objects().Instances().size() > 1; });
    Action(KCommand::ImportGeometry).Execute();
    EXPECT_TRUE(cancel.Shown()) << "the import showed no progress once it had built";
  }
  EXPECT_TRUE(built);
  EXPECT_EQ(Scene().Objects().Instances().size(), 1u);
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(Scene().Selection().GetId(), box);

  // Let finish, the import shows at once.
  prompter.ChooseFile(model);
  AnswerOptionsDialog(window->Objects().ImportDialog(), true);
  Action(KCommand::ImportGeometry).Execute();
  EXPECT_EQ(Scene().Objects().Instances().size(), 2u);
  EXPECT_EQ(rows(), 2);
  EXPECT_NE(Scene().Selection().GetId(), box);
}

// A model that takes seconds to import (about 2.9 million faces, made by
// the test) shows its progress moving through the read, the weld and the
// normals, and Cancel pressed half way through, in the weld, ends the
// import there: the scene, the undo list and the cursor are as before, and
// nothing is said.
TEST_F(ImportCommandTest, CancelHalfWayThroughALargeImportLeavesTheSceneAsItWas) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string model = folder.path().toStdString() + "/large.stl";
  WriteGridStl(model, 1200, 1200);
  Action(KCommand::CreateBox).Execute();
  const std::size_t instances = Scene().Objects().Instances().size();
  const std::size_t resources = Scene().Objects().Resources().size();
  const std::size_t steps = window->Host().History()->GetUndoCount();
  const unsigned selected = Scene().Selection().GetId();
  prompter.ChooseFile(model);
  AnswerOptionsDialog(window->Objects().ImportDialog(), true);
  const std::size_t asked = prompter.asked.size() + 1;  // the file
  // The values the bar shows, each time the test looks.
  std::vector<int> values;
  // The values the bar is given after the click on Cancel: the work ends
  // at its next look at the window's events, not once it is through.
  std::vector<int> after;
  QMetaObject::Connection reports;
  bool followed = false;
  {
    ProgressCanceller cancel(
        "Importing ",
        [&] {
          for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(widget))
              if (auto* bar = dialog->findChild<QProgressBar*>()) {
                reports = QObject::connect(bar, &QProgressBar::valueChanged,
                                           [&](int value) { after.push_back(value); });
                followed = true;
              }
        },
        [&] {
          for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(widget)) {
              if (values.empty() || values.back() != dialog->value())
                values.push_back(dialog->value());
            }
          // Half way: past the read, in the weld.
          return !values.empty() && values.back() >= 550;
        });
    Action(KCommand::ImportGeometry).Execute();
    ASSERT_TRUE(cancel.Shown()) << "the import showed no progress";
  }
  EXPECT_TRUE(followed) << "the bar was not followed after the click";
  QObject::disconnect(reports);
  // The bar moved on its way there (the import is long enough to show a
  // cancel half way) and the cancel ended the work soon: at most one more
  // step of the bar after the click, never its end.
  EXPECT_GE(values.size(), 3u);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_LT(values.front(), 500);
  EXPECT_LT(values.back(), 1000);
  const auto stepsAfter =
      std::count_if(after.begin(), after.end(), [&](int value) { return value > values.back(); });
  EXPECT_LE(stepsAfter, 1) << "the bar went on after the click";
  std::printf("[ cancel ] clicked at %d, %d steps of the bar after it\n", values.back(),
              static_cast<int>(stepsAfter));
  EXPECT_TRUE(std::none_of(after.begin(), after.end(), [](int value) { return value >= 1000; }));
  EXPECT_EQ(Scene().Objects().Instances().size(), instances);
  EXPECT_EQ(Scene().Objects().Resources().size(), resources);
  EXPECT_EQ(window->Host().History()->GetUndoCount(), steps);
  EXPECT_EQ(Scene().Selection().GetId(), selected);
  EXPECT_EQ(prompter.asked.size(), asked) << "no error box";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A Cancel shown is a Cancel honoured until the progress dialog goes: a
// click while the bar is full (in the work's last look at its events,
// before the import's step goes into the history), twenty times over,
// Cancel held down then, and clicks at points before, each leave the
// scene, its undo and redo steps, its modified flag and the document it
// saves as they were. Let run on, the dialog then says that the last step
// cannot be cancelled (build/artifacts/ui_progress_import_last_step.png),
// with Cancel disabled, on the screen before that step begins (under a
// window manager slow to grow the dialog), and neither
// Esc, its close button nor Cancel stops it: the model lands whole, as one
// undo step.
TEST_F(ImportCommandTest, ACancelShownIsHonouredUntilTheLastStepWhichSaysItCannotBe) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string model = folder.path().toStdString() + "/large.stl";
  WriteGridStl(model, 1000, 1000);
  Action(KCommand::CreateBox).Execute();
  Action(KCommand::CreateSphere).Execute();
  ASSERT_TRUE(window->Host().History()->Undo());
  const std::string document = Home() + "/scene.omb";
  prompter.ChooseFile(document);
  Action(KCommand::SaveAs).Execute();
  ASSERT_EQ(Scene().GetPath(), document);
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string saved = bytes(document);
  ASSERT_FALSE(saved.empty());
  const std::size_t instances = Scene().Objects().Instances().size();
  const std::size_t resources = Scene().Objects().Resources().size();
  const std::size_t materials = Scene().Objects().Materials().size();
  const std::size_t undo = window->Host().History()->GetUndoCount();
  const std::size_t redo = window->Host().History()->GetRedoCount();
  const unsigned selected = Scene().Selection().GetId();
  ASSERT_EQ(redo, 1u);
  ASSERT_FALSE(Scene().IsModified());
  const QString artifacts = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  QDir().mkpath(artifacts);

  // Clicks, and at the end one press held while the work commits.
  std::vector<int> rounds = {90, 490, 760};
  rounds.insert(rounds.end(), 20, 1000);
  rounds.push_back(1000);
  int round = 0;
  for (const int at : rounds) {
    const bool held = ++round == static_cast<int>(rounds.size());
    SCOPED_TRACE(testing::Message()
                 << "round " << round << ", Cancel at " << at << (held ? ", held down" : ""));
    const std::size_t asked = prompter.asked.size() + 1;  // the file
    prompter.ChooseFile(model);
    AnswerOptionsDialog(window->Objects().ImportDialog(), true);
    {
      LateCanceller cancel(
          at,
          [&] {
            if (round == 4)
              window->screen()->grabWindow(0).save(artifacts + "/ui_progress_import_full.png");
          },
          held);
      Action(KCommand::ImportGeometry).Execute();
      if (held) QTest::mouseRelease(window.get(), Qt::LeftButton);
      EXPECT_TRUE(cancel.Clicked()) << "no Cancel was clicked while the dialog showed";
      EXPECT_EQ(cancel.ClickedAt() == 1000, at == 1000) << cancel.ClickedAt();
      EXPECT_FALSE(cancel.Last().shown) << "the last step began after the click";
    }
    EXPECT_EQ(Scene().Objects().Instances().size(), instances);
    EXPECT_EQ(Scene().Objects().Resources().size(), resources);
    EXPECT_EQ(Scene().Objects().Materials().size(), materials);
    EXPECT_EQ(window->Host().History()->GetUndoCount(), undo);
    EXPECT_EQ(window->Host().History()->GetRedoCount(), redo);
    EXPECT_EQ(Scene().Selection().GetId(), selected);
    EXPECT_FALSE(Scene().IsModified());
    EXPECT_EQ(prompter.asked.size(), asked) << "no error box";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Action(KCommand::Save).Execute();
    EXPECT_TRUE(bytes(document) == saved) << "the saved document changed";
    if (HasFailure()) return;
  }

  // Let run on, the last step cannot be stopped, and says so.
  prompter.ChooseFile(model);
  AnswerOptionsDialog(window->Objects().ImportDialog(), true);
  {
    // Under a window manager that grants the dialog's new size a moment
    // after it is asked.
    SlowWindowManager manager(std::chrono::milliseconds(100));
    if (!manager.Why().empty() && QGuiApplication::platformName() == "xcb")
      ADD_FAILURE() << "no window manager of the test's own: " << manager.Why();
    LateCanceller watch(1001);
    LastStepOnScreen screen;
    Action(KCommand::ImportGeometry).Execute();
    screen.Check("Adding the model to the scene: this last step cannot be cancelled.", artifacts,
                 "ui_progress_import_last_step");
    EXPECT_FALSE(watch.Clicked());
    const LateCanceller::LastStep& last = watch.Last();
    ASSERT_TRUE(last.shown) << "the dialog never disabled Cancel for its last step";
    EXPECT_TRUE(
        last.label.endsWith("\nAdding the model to the scene: this last step cannot be cancelled."))
        << last.label.toStdString();
    EXPECT_TRUE(last.stayed) << last.gone.toStdString() << " ended the last step";
    last.picture.save(artifacts + "/ui_progress_import_last_step.png");
  }
  EXPECT_EQ(Scene().Objects().Instances().size(), instances + 1);
  EXPECT_EQ(window->Host().History()->GetUndoCount(), undo + 1);
  EXPECT_EQ(window->Host().History()->GetRedoCount(), 0u);
  EXPECT_TRUE(Scene().IsModified());
  ASSERT_TRUE(window->Host().History()->Undo());
  EXPECT_EQ(Scene().Objects().Instances().size(), instances);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A file that is no regular file (a pipe nobody writes, a device that never
// ends, a folder, a missing name) is refused at once, never read: the box
// and the log name the path with the system's reason, and the scene is as
// it was.
TEST_F(ImportCommandTest, WhatIsNoFileIsRefusedAtOnceWithItsReasonInTheBoxAndTheLog) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string pipe = folder.path().toStdString() + "/model.stl";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {pipe, "it is a pipe (FIFO), not a file"},
      {"/dev/zero", "it is a device, not a file"},
      {folder.path().toStdString(), "it is a folder"},
      {folder.path().toStdString() + "/missing.dae", "No such file or directory"},
  };
  LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    prompter.ChooseFile(c.path);
    prompter.Answer(KPrompter::Ok);
    AnswerOptionsDialog(window->Objects().ImportDialog(), true);
    // A read that waited on the pipe for a writer would never end: the
    // test's time-out names it.
    Action(KCommand::ImportGeometry).Execute();
    EXPECT_EQ(
        prompter.asked.back().message.text,
        "Error during file import...\nThe file cannot be opened: " + c.reason + ".\n" + c.path);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "IM: " + c.path + " cannot be opened: " + c.reason);
    EXPECT_TRUE(Scene().Objects().Instances().empty());
    EXPECT_FALSE(window->Host().History()->CanUndo());
  }
  // No line says a file was not found, nor that its format is unknown.
  for (const std::string& line : log.Lines()) {
    EXPECT_EQ(line.find("file not found"), std::string::npos) << line;
    EXPECT_EQ(line.find("Unknown import format"), std::string::npos) << line;
  }
}

// ---- Damaged pictures

std::string BigEndian(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string PngChunk(const char* name, const std::string& data) {
  const std::string body = name + data;
  const auto check =
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return BigEndian(static_cast<std::uint32_t>(data.size())) + body +
         BigEndian(static_cast<std::uint32_t>(check));
}

// An 8 x 8 RGB PNG whose header declares the given sides, its fourth row
// given the filter byte (0 is no filter, above 4 none at all); every check
// value right.
std::string Png(std::uint32_t width, std::uint32_t height, unsigned char filter) {
  std::string raw;
  for (int j = 0; j < 8; ++j) {
    raw += static_cast<char>(j == 3 ? filter : 0);
    raw.append(8 * 3, static_cast<char>(0x40 + 8 * j));
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
           reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  const std::string header =
      BigEndian(width) + BigEndian(height) + std::string("\x08\x02\0\0\0", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", packed) +
         PngChunk("IEND", "");
}

// A DirectX model of one triangle whose material names "wood.png".
constexpr const char* ModelNamingWood =
    "xof 0303txt 0032\n"
    "Mesh Plank {\n 3; 0;0;0;, 1;0;0;, 0;1;0;;\n 1; 3;0,1,2;;\n"
    " MeshTextureCoords { 3; 0;0;, 1;0;, 0;1;; }\n"
    " MeshMaterialList { 1; 1; 0;;\n"
    "  Material { 1;1;1;1;; 8; 1;1;1;; 0;0;0;; TextureFilename { \"wood.png\"; } } }\n"
    "}\n";

// A picture that is there but does not decode, beside a model that names
// it and through the texture manager's Add: the error box says that it
// could not be loaded, names it and says why, and so does the log; the
// import does not ask for the picture as if it were missing, and takes the
// model in without it; the texture manager adds nothing.
TEST_F(ImportCommandTest, ADamagedPictureIsToldWithItsReasonBesideAModelAndInTheTextureManager) {
  const std::string whole = Png(8, 8, 0);
  std::string badCheck = whole;
  badCheck[badCheck.size() - 13] ^= 0x01;  // the last byte of the image data's check
  std::mt19937 random(7);
  std::string noise(300, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  noise[0] = 'r';
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"bad checksum", badCheck,
       "The file is damaged: the PNG decoder reports \"IDAT: CRC error\"."},
      {"cut", whole.substr(0, whole.size() / 2),
       "The file ends before its data: it stops after " + std::to_string(whole.size() / 2) +
           " bytes."},
      {"invalid filter byte", Png(8, 8, 9),
       "The file is damaged: the PNG decoder reports \"bad adaptive filter value\"."},
      {"random bytes", noise, "The file is not a JPEG, PNG or BMP picture."},
      {"a size too large", Png(30000, 30000, 0),
       "The picture is too large: it is 30000 x 30000 pixels, and pictures of at most 32768 "
       "pixels a side and 67108864 pixels in all are read."},
  };
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  LogCapture log;
  TfrmTextureManager& manager = *window->Surfaces().TextureManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path place = std::filesystem::path(folder.path().toStdString()) / c.name;
    std::filesystem::create_directory(place);
    const std::string model = (place / "plank.x").string();
    const std::string picture = (place / "wood.png").string();
    std::ofstream(model, std::ios::binary) << ModelNamingWood;
    std::ofstream(picture, std::ios::binary) << c.bytes;
    const std::string box = "Error during loading '" + picture + "' image file\n" + c.reason;
    const std::string line =
        "KTexture::LoadImageFile Error during loading '" + picture + "' image file: " + c.reason;

    prompter.asked.clear();
    log.Clear();
    prompter.ChooseFile(model);
    prompter.Answer(KPrompter::Ok);
    AnswerOptionsDialog(window->Objects().ImportDialog(), true);
    Action(KCommand::ImportGeometry).Execute();
    ASSERT_EQ(prompter.asked.size(), 2u) << "the model's dialog and the box, no picture's dialog";
    EXPECT_EQ(prompter.asked[1].message.caption, "Error");
    EXPECT_EQ(prompter.asked[1].message.text, box);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1);
    EXPECT_EQ(Scene().Objects().Instances().size(), 1u);
    EXPECT_TRUE(Scene().Objects().Textures().empty());

    prompter.asked.clear();
    log.Clear();
    prompter.ChooseFile(picture);
    prompter.Answer(KPrompter::Ok);
    RunModal(
        manager,
        [&] {
          Action(KCommand::TextureManager).Execute();
          return manager.ModalResult();
        },
        [&] {
          Click(manager.btnAdd);
          Click(manager.btnOk);
        });
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[1].message.caption, "Error");
    EXPECT_EQ(prompter.asked[1].message.text, box);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{line});
    EXPECT_TRUE(Scene().Objects().Textures().empty());
    // The next case begins with the scene as it was.
    Action(KCommand::Undo).Execute();
    EXPECT_TRUE(Scene().Objects().Instances().empty());
  }
}

// The picture dialog is the real one; every other question the script's.
class RealPictureDialog : public KPrompter {
 public:
  explicit RealPictureDialog(KPrompter& script) : script_(script), previous_(SetPrompter(this)) {}
  ~RealPictureDialog() override { SetPrompter(previous_); }
  int ShowMessage(const Message& message, QWidget* owner) override {
    return script_.ShowMessage(message, owner);
  }
  bool ChooseFile(const FileRequest& request, QWidget* owner, std::string& fileName) override {
    if (request.filter != TfrmTextureManager::ImageFilter) {
      return script_.ChooseFile(request, owner, fileName);
    }
    return KDialogPrompter::Instance().ChooseFile(request, owner, fileName);
  }

 private:
  KPrompter& script_;
  KPrompter* previous_;
};

// A picture the model names that is not in the model's folder is asked
// for by a dialog that says so: its title and its words name the model and
// the picture, and say where it was looked for; it opens in the model's
// folder with the picture's name given. The picture chosen from another
// folder becomes the model's texture, within the import's undo.
TEST_F(ImportCommandTest, AMissingPictureIsAskedForByADialogThatNamesItAndOpensInTheModelsFolder) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::filesystem::path models =
      std::filesystem::path(folder.path().toStdString()) / "my models";
  const std::filesystem::path pictures =
      std::filesystem::path(folder.path().toStdString()) / "pictures";
  std::filesystem::create_directories(models);
  std::filesystem::create_directories(pictures);
  const std::string model = (models / "plank.x").string();
  const std::string picture = (pictures / "wood.png").string();
  std::ofstream(model, std::ios::binary) << ModelNamingWood;
  std::ofstream(picture, std::ios::binary) << Png(8, 8, 0);
  const std::string title = "Missing picture of plank.x: wood.png";
  const std::string note =
      "The model plank.x names the picture wood.png, which is missing from "
      "the model's folder, " +
      models.string() +
      ". Choose the picture, or Cancel to import the model without the "
      "pictures it is missing.";

  // What the dialog is asked to show.
  prompter.ChooseFile(model);
  prompter.ChooseFile(picture);
  AnswerOptionsDialog(window->Objects().ImportDialog(), true);
  Action(KCommand::ImportGeometry).Execute();
  ASSERT_EQ(prompter.asked.size(), 2u);
  const KPrompter::FileRequest& request = prompter.asked[1].request;
  EXPECT_EQ(request.title, title);
  EXPECT_EQ(request.note, note);
  EXPECT_EQ(request.initialFolder, models.string());
  EXPECT_EQ(request.fileName, "wood.png");
  EXPECT_EQ(request.filter, TfrmTextureManager::ImageFilter);
  EXPECT_TRUE(request.mustExist);
  EXPECT_EQ(Scene().Objects().Textures().size(), 1u);
  Action(KCommand::Undo).Execute();
  EXPECT_TRUE(Scene().Objects().Instances().empty());

  // The dialog as it shows.
  RealPictureDialog real(prompter);
  prompter.ChooseFile(model);
  AnswerOptionsDialog(window->Objects().ImportDialog(), true);
  QString shownTitle, shownNote, shownFolder, shownName;
  auto* timer = new QTimer(window.get());
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    shownTitle = dialog->windowTitle();
    if (auto* label = dialog->findChild<QLabel*>("fileDialogNote")) {
      shownNote = label->isVisible() ? label->text() : QString();
    }
    shownFolder = dialog->directory().absolutePath();
    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) shownName = name->text();
    Screenshot(*dialog, "ui_import_missing_picture_dialog");
    dialog->selectFile(QString::fromStdString(picture));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  timer->start();
  Action(KCommand::ImportGeometry).Execute();
  EXPECT_EQ(shownTitle.toStdString(), title);
  EXPECT_EQ(shownNote.toStdString(), note);
  EXPECT_EQ(shownFolder.toStdString(), models.string());
  EXPECT_EQ(shownName, "wood.png");
  EXPECT_EQ(Scene().Objects().Instances().size(), 1u);
  EXPECT_EQ(Scene().Objects().Textures().size(), 1u);
}

}  // namespace
