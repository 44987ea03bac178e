#include <gtest/gtest.h>

#include "mesh/kgeometryresource.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "primitives/kgeometryresourceboxcreator.h"

namespace {

// The factory is installed before main (tests/support/creatorsatstart.cpp),
// as the program's entry installs it: a resource gets its creator without
// any scene having been made.
TEST(InstallGeometryResourceCreators, ResourcesWithoutASceneGetTheirCreator) {
  KGeometryResource box(nullptr, nullptr, 1, 4, CreatorTypeBox, "", "");
  auto* creator = dynamic_cast<KGeometryResourceBoxCreator*>(box.Creator.get());
  ASSERT_NE(creator, nullptr);
  EXPECT_EQ(creator->Resource, &box);
  EXPECT_EQ(creator->GetMaterialId(), 4);
  EXPECT_EQ(box.GetVertexCount(), 8) << "the factory builds the mesh at once";
}

}  // namespace
