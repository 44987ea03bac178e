// An undo or a redo that puts another record in place closes the record's
// open change: a change opened and left without a commit (a pop-up closed
// without an edit) must not hand its snapshot, of a state the undo took
// away, to the record's next step.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "objects/kgeometryinstance.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "scene/kscene.h"
#include "scene/kscenedocumentwriter.h"

namespace {

std::string Document(const KScene& scene) {
  std::ostringstream out;
  EXPECT_TRUE(KSceneDocumentWriter(scene).SaveDocument(out));
  return out.str();
}

// One record of the scene with a committed first change, a live call that
// changes nothing (the change it opens stays open) and a committed second
// change of another field.
struct Record {
  const char* name;
  std::function<void(KScene&)> first;
  std::function<void(KScene&)> openUnchanged;
  std::function<void(KScene&)> second;
};

KGeometryInstance* Instance(KScene& scene) {
  return scene.Objects().Instances().begin()->second.get();
}

KGeometryResourceBoxCreator* Box(KScene& scene) {
  KGeometryResource* resource = scene.GetGeometryResource(Instance(scene)->ResourceId);
  return dynamic_cast<KGeometryResourceBoxCreator*>(resource->Creator.get());
}

TEST(KSceneOpenChange, AnUndoneStepLeavesNoSnapshotForTheNextStep) {
  const Record records[] = {
      {"instance", [](KScene& s) { Instance(s)->SetPosition(KPoint(1.5f, 0, 0), true); },
       [](KScene& s) { Instance(s)->SetPosition(Instance(s)->Parameters.BasePosition, false); },
       [](KScene& s) { Instance(s)->SetScale(KPoint(2, 2, 2), true); }},
      {"scene settings",
       [](KScene& s) { s.SetSetting(&KSceneParameters::FramesPerSecond, 30, true); },
       [](KScene& s) {
         s.SetSetting(&KSceneParameters::FramesPerSecond, s.GetParameters().FramesPerSecond, false);
       },
       [](KScene& s) { s.SetSetting(&KSceneParameters::TotalFrames, 80, true); }},
      {"creator block", [](KScene& s) { Box(s)->SetSize(3.0f, true); },
       [](KScene& s) { Box(s)->SetSize(Box(s)->CreatorParameters.Size, false); },
       [](KScene& s) { Box(s)->SetSegments(4, true); }},
  };
  for (const Record& record : records) {
    SCOPED_TRACE(record.name);
    KHistory history;
    KScene scene(&history);
    ASSERT_NE(scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "",
                                                                    nullptr, nullptr),
              nullptr);
    ASSERT_NE(Box(scene), nullptr);
    const std::string start = Document(scene);
    record.first(scene);
    record.openUnchanged(scene);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Document(scene), start);
    record.second(scene);
    const std::string second = Document(scene);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Document(scene), start) << "the undo brought the undone first change back";
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Document(scene), second);
  }
}

// A frame change while an entry of another field is open (the Visible box
// clicked, not yet left) leaves that change open: its commit is then one
// step, and the undo of that step gives the value back.
TEST(KSceneOpenChange, AFrameChangeKeepsAnEntryOpenOnAnotherField) {
  KHistory history;
  KScene scene(&history);
  ASSERT_NE(scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "",
                                                                  nullptr, nullptr),
            nullptr);
  KGeometryInstance* box = Instance(scene);
  const std::string start = Document(scene);
  const std::size_t steps = history.GetUndoCount();
  box->SetVisible(false, false);
  scene.SetCurrentFrame(5);
  scene.ApplyCurrentFrame();
  EXPECT_TRUE(box->ChangePending);
  box->SetVisible(false, true);
  ASSERT_EQ(history.GetUndoCount(), steps + 1);
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(box->Parameters.Visible);
  scene.SetCurrentFrame(1);
  scene.ApplyCurrentFrame();
  EXPECT_EQ(Document(scene), start);
}

}  // namespace
