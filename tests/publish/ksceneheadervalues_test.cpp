#include "publish/ksceneheadervalues.h"

#include <gtest/gtest.h>

#include "scene/ksceneparameters.h"

namespace {

// The stored level becomes the player's sample count; a level no editor
// stores is published without antialiasing.
TEST(KSceneHeaderValues, TheAntialiasingLevelBecomesTheStreamedSampleCount) {
  const struct {
    int stored;
    int streamed;
  } cases[] = {{0, 0}, {1, 2}, {2, 4}, {3, 16}, {4, 0}, {16, 0}, {-1, 0}};
  for (const auto& c : cases) {
    KSceneParameters parameters;
    parameters.Antialiasing = c.stored;
    EXPECT_EQ(KSceneHeaderValues::Of(parameters).antialiasing, c.streamed) << c.stored;
  }
}

}  // namespace
