// A document's reading tells its progress from start to end, and a reading
// cancelled anywhere fails without a refusal.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"
#include "scene/kscenedocumentwriter.h"
#include "support/recordingprogress.h"

namespace {

// Checks that loading a document reports rising progress up to 1.0 and can be cancelled on the
// way. A scene of forty boxes is saved to a string, which is then read once in full and once for
// each stopping point.
std::string ProgressDocument() {
  KScene scene(nullptr);
  for (int i = 0; i < 40; ++i)
    EXPECT_NE(scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "",
                                                                    nullptr, nullptr),
              nullptr);
  std::ostringstream out;
  EXPECT_TRUE(KSceneDocumentWriter(scene).SaveDocument(out));
  return out.str();
}

TEST(KSceneProgress, AReadingTellsItsProgressAndStopsWhenCancelled) {
  const std::string bytes = ProgressDocument();
  RecordingProgress progress;
  {
    // The load takes no progress argument; it finds the one installed for the lifetime of this
    // scope.
    KProgress::Scope scope(&progress);
    KScene scene(nullptr);
    ASSERT_TRUE(scene.LoadDocument(bytes));
    EXPECT_EQ(scene.Objects().Instances().size(), 40u);
  }
  EXPECT_TRUE(progress.Rising());
  EXPECT_GT(progress.shares.size(), 40u);
  EXPECT_DOUBLE_EQ(progress.shares.back(), 1.0);

  for (double stopAt : {0.0, 0.05, 0.5, 0.95}) {
    SCOPED_TRACE(stopAt);
    RecordingProgress cancelling(stopAt);
    KProgress::Scope scope(&cancelling);
    KScene scene(nullptr);
    EXPECT_FALSE(scene.LoadDocument(bytes));
    // An empty refusal tells a cancelled load from a rejected document.
    EXPECT_TRUE(scene.GetLoadRefusal().empty());
    // The last share reported must lie within a hundredth of the stopping point, so the load may
    // not run on.
    EXPECT_LT(cancelling.shares.back(), stopAt + 0.01);
  }
}

}  // namespace
