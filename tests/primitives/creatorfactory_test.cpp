#include <gtest/gtest.h>

#include "mesh/kgeometryresource.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "primitives/kgeometryresourceboxcreator.h"

namespace {

// In the program the scene installs the creators' factory when it is made;
// these tests also build resources without a scene, so the factory is
// installed before any test runs.
const bool installed = (InstallGeometryResourceCreators(), true);

TEST(InstallGeometryResourceCreators, ResourcesWithoutASceneGetTheirCreator) {
  ASSERT_TRUE(installed);
  KGeometryResource box(nullptr, nullptr, 1, 4, CreatorTypeBox, "", "");
  auto* creator = dynamic_cast<KGeometryResourceBoxCreator*>(box.Creator.get());
  ASSERT_NE(creator, nullptr);
  EXPECT_EQ(creator->Resource, &box);
  EXPECT_EQ(creator->GetMaterialId(), 4);
  EXPECT_EQ(box.GetVertexCount(), 8) << "the factory builds the mesh at once";
}

}  // namespace
