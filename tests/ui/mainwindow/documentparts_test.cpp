// The document commands built alone over the fake host: opening installs
// the document as the scene with the window's auto key and an empty
// history, a document that cannot be read changes nothing, and Save as and
// Save, run by their ids, write the scene where they say.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "history/khistory.h"
#include "objects/kgeometryinstance.h"
#include "platform/kaction.h"
#include "scene/kscene.h"
#include "support/glharness.h"
#include "support/scriptedprompter.h"
#include "ui/mainwindow/fakewindowhost.h"
#include "ui/mainwindow/kdocumentcommands.h"

namespace {

class DocumentPartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OMBRISK_NEED_DISPLAY();
    ASSERT_TRUE(folder_.isValid());
    host = std::make_unique<FakeWindowHost>();
    documents = std::make_unique<KDocumentCommands>(*host);
    documents->Bind();
  }

  std::string Path(const char* name) const { return folder_.filePath(name).toStdString(); }
  static unsigned AddBox(KScene& scene) {
    const KGeometryInstance* box = scene.CreateGeometryInstanceWithGeometryResourceArray(
        CreatorTypeBox, "Box", std::string(), nullptr, nullptr);
    EXPECT_NE(box, nullptr);
    return box != nullptr ? box->Id : 0;
  }
  // A document of the given number of boxes, written by a scene of its own.
  std::string WriteDocument(const char* name, int boxes) const {
    KHistory history;
    KScene scene(&history);
    for (int i = 0; i < boxes; ++i) AddBox(scene);
    const std::string path = Path(name);
    EXPECT_TRUE(scene.SaveAs(path));
    return path;
  }
  // How many instances the document at the path holds, read by a scene of
  // its own; -1 when it cannot be read.
  static int InstancesIn(const std::string& path) {
    KHistory history;
    KScene scene(&history);
    if (!scene.Load(path)) return -1;
    return static_cast<int>(scene.Objects().Instances().size());
  }
  KScene& Scene() const { return *host->Scene(); }
  std::size_t Instances() const { return Scene().Objects().Instances().size(); }
  bool Run(KCommand id) const { return host->Action(id)->Execute(); }

  KScriptedPrompter prompter;
  std::unique_ptr<FakeWindowHost> host;
  std::unique_ptr<KDocumentCommands> documents;

 private:
  QTemporaryDir folder_;
};

TEST_F(DocumentPartTest, AnOpenedDocumentIsTheSceneWithTheWindowsAutoKeyAndNothingToUndo) {
  const std::string path = WriteDocument("three.omb", 3);
  for (const bool autoKey : {true, false}) {
    SCOPED_TRACE(autoKey ? "auto key down" : "auto key up");
    // The scene before has a step to undo, and the auto key the other way.
    AddBox(Scene());
    Scene().SetAutoKey(!autoKey);
    ASSERT_GT(host->History()->GetUndoCount(), 0u);
    host->SetToolDown(autoKey ? std::set<KCommand>{KCommand::AutoKey} : std::set<KCommand>{});
    const FakeWindowHost::Calls before = host->calls;
    ASSERT_TRUE(documents->OpenScene(path));
    EXPECT_EQ(Instances(), 3u);
    EXPECT_EQ(Scene().GetPath(), path);
    EXPECT_EQ(Scene().GetAutoKey(), autoKey);
    EXPECT_EQ(host->History()->GetUndoCount(), 0u);
    EXPECT_FALSE(Scene().IsModified());
    EXPECT_EQ(host->calls.scenesInstalled, before.scenesInstalled + 1);
    EXPECT_EQ(host->calls.scenesOpened, before.scenesOpened + 1);
    EXPECT_EQ(documents->RecentFiles()[0], path);
    // The pages' handlers are live again once the scene shows.
    EXPECT_FALSE(host->Updating());
  }
}

TEST_F(DocumentPartTest, ADocumentThatCannotBeReadIsReportedAndTheSceneStaysAsItWas) {
  const std::string path = Path("broken.omb");
  std::ofstream(path, std::ios::binary) << "not a scene at all";
  AddBox(Scene());
  const std::size_t steps = host->History()->GetUndoCount();
  prompter.Answer(KPrompter::Ok);
  EXPECT_FALSE(documents->OpenScene(path));
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_NE(prompter.asked[0].message.text.find("Error during file load..."), std::string::npos);
  EXPECT_NE(prompter.asked[0].message.text.find("broken.omb"), std::string::npos);
  EXPECT_EQ(host->calls.scenesInstalled, 0);
  EXPECT_EQ(host->calls.scenesOpened, 0);
  EXPECT_EQ(Instances(), 1u);
  EXPECT_EQ(host->History()->GetUndoCount(), steps);
  EXPECT_TRUE(documents->RecentFiles()[0].empty());
  EXPECT_FALSE(host->Updating());
}

TEST_F(DocumentPartTest, SaveAsWritesTheNameChosenAndSaveWritesTheSameFileAgain) {
  AddBox(Scene());
  // A name typed without its extension is the document's with it.
  prompter.ChooseFile(Path("saved"));
  ASSERT_TRUE(Run(KCommand::SaveAs));
  const std::string path = Path("saved.omb");
  EXPECT_EQ(Scene().GetPath(), path);
  EXPECT_EQ(InstancesIn(path), 1);
  EXPECT_EQ(host->calls.viewportStores, 1);
  EXPECT_EQ(host->calls.scenesSaved, 1);
  EXPECT_EQ(documents->RecentFiles()[0], path);
  EXPECT_FALSE(Scene().IsModified());
  // Save asks nothing for a scene that has its file. (The window enables
  // it while there is a scene.)
  AddBox(Scene());
  host->Action(KCommand::Save)->SetEnabled(true);
  ASSERT_TRUE(Run(KCommand::Save));
  EXPECT_EQ(InstancesIn(path), 2);
  EXPECT_EQ(host->calls.viewportStores, 2);
  EXPECT_FALSE(Scene().IsModified());
  EXPECT_EQ(prompter.asked.size(), 1u);
}

}  // namespace
