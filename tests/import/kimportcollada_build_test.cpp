// The Collada records reach the scene through the import seam, here a
// recording builder that stands in for the scene.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "daefixtures.h"
#include "import/kimportcollada.h"
#include "mesh/kgeometrysurface.h"
#include "primitives/kgeometryresourcegeometrycreator.h"
#include "sharingbuilder.h"
#include "support/logcapture.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using namespace daefixtures;

// Three top nodes cover the ways a mesh can reach the scene: the square with a material bound, the
// same square again without one, and a mesh of two triangle lists in a nested node under Holder.
const std::string Sample =
    Document(MaterialLibraries(
                 "<diffuse><color>1 0 0 1</color><texture texture=\"samp\" "
                 "texcoord=\"CHANNEL0\"/></diffuse>",
                 "<newparam sid=\"surf\"><surface "
                 "type=\"2D\"><init_from>img</init_from></surface></newparam>"
                 "<newparam sid=\"samp\"><sampler2D><source>surf</source></sampler2D></newparam>") +
                 "<library_images><image "
                 "id=\"img\"><init_from>wood.png</init_from></image></library_images>" +
                 Geometries(SquareGeometry() +
                            Geometry("two", "Two", SquarePositions, 12,
                                     "<triangles count=\"1\">" + VertexInput("two") +
                                         "<p>0 1 2</p></triangles>"
                                         "<triangles count=\"1\">" +
                                         VertexInput("two") + "<p>0 2 3</p></triangles>")),
             Node("<translate>1 2 3</translate>" + InstanceGeometry("#g", BindMaterial)) +
                 Node("<translate>4 5 6</translate>" + InstanceGeometry("#g")) +
                 Node(Node(InstanceGeometry("#two")), " name=\"Holder\""));

// The ten letters are ten builder calls. The material comes first, then the square's instance and
// its placement, then the second instance on the shared resource and its placement. The two parts
// of Two follow, and last the groups Two, Holder and Scene. Groups come after their members
// because they are given the members' ids.
TEST(KImportColladaBuild, RecordsAreMadeInOrderSharingWhatTheDocumentShares) {
  KImportCollada reader;
  ASSERT_TRUE(reader.ReadBuffer(Sample.data(), Sample.size(), "model"));
  SharingBuilder builder;
  unsigned sceneGroup = 0;
  ASSERT_TRUE(reader.BuildScene(builder, sceneGroup));
  EXPECT_EQ(builder.Kinds(), "MIPSPIIGGG");
  const auto& calls = builder.calls;
  // The material with its colour and image name, given to the square.
  EXPECT_EQ(calls[0].name, "Red");
  EXPECT_EQ(calls[0].material->Parameters.FillColor.ToRGB(), 0xFF0000);
  EXPECT_EQ(builder.textureNames.at(calls[0].material), "wood.png");
  EXPECT_EQ(calls[1].material, calls[0].material);
  // Each instance of the square placed by its own node; the second shares
  // the first one's resource.
  EXPECT_EQ(calls[2].id, calls[1].id);
  // Elements 12 to 14 hold the translation: the first node's 1 2 3 puts 1 in element 12, and the
  // second node's 4 5 6 puts 6 in element 14.
  EXPECT_EQ(calls[2].matrix.e[12], 1.0);
  EXPECT_EQ(calls[3].resource, calls[1].resource);
  EXPECT_EQ(calls[4].id, calls[3].id);
  EXPECT_EQ(calls[4].matrix.e[14], 6.0);
  // Two parts: a group named after the mesh, inside the node's group, inside
  // the scene's.
  EXPECT_EQ(calls[7].name, "Two");
  EXPECT_THAT(calls[7].members, ElementsAre(calls[5].id, calls[6].id));
  EXPECT_EQ(calls[8].name, "Holder");
  EXPECT_THAT(calls[8].members, ElementsAre(calls[7].id));
  EXPECT_EQ(calls[9].name, "Scene");
  EXPECT_THAT(calls[9].members, ElementsAre(calls[1].id, calls[3].id, calls[8].id));
  EXPECT_EQ(sceneGroup, calls[9].id);

  const KGeometryResource& square = *calls[1].resource;
  ASSERT_EQ(square.Vertices.size(), 4u);
  EXPECT_EQ(square.Vertices[2].Position.y, 1.0f);
  ASSERT_EQ(square.Surfaces.size(), 1u);
  ASSERT_EQ(square.Surfaces[0]->Faces.size(), 2u);
  EXPECT_EQ(square.Surfaces[0]->Faces[1].c, 3);
  EXPECT_EQ(square.Surfaces[0]->Faces[1].ShadingFlags, 1);
  // Textured is false although the bound material names an image, so an image alone does not make
  // the resource textured.
  const auto* creator = dynamic_cast<const KGeometryResourceGeometryCreator*>(square.Creator.get());
  ASSERT_NE(creator, nullptr);
  EXPECT_FALSE(creator->CreatorParameters.Textured);
}

// Entry n of the table is the message expected when call n is refused, so it has one line for each
// of the ten letters in the test above and follows the same order.
TEST(KImportColladaBuild, TheFirstRefusalEndsTheBuildWithItsMessage) {
  KImportCollada reader;
  const char* lines[] = {"KColladaImport import material memory error",
                         "KColladaImport::ImportMesh memory error (1)",
                         "KImportCollada place instance error",
                         "KColladaImport::ImportMesh memory error (1)",
                         "KImportCollada place instance error",
                         "KColladaImport::ImportMesh memory error (1)",
                         "KColladaImport::ImportMesh memory error (1)",
                         "KImportCollada create group error with meshes",
                         "KImportCollada create group error",
                         "KImportCollada create group error"};
  for (std::size_t fail = 0; fail < std::size(lines); ++fail) {
    SCOPED_TRACE(fail);
    // A reader builds its records once, so every round reads the sample again before the next
    // refusal.
    ASSERT_TRUE(reader.ReadBuffer(Sample.data(), Sample.size(), "model"));
    LogCapture log;
    SharingBuilder builder;
    builder.FailCall(fail);
    unsigned sceneGroup = 7;
    EXPECT_FALSE(reader.BuildScene(builder, sceneGroup));
    EXPECT_EQ(builder.calls.size(), fail);  // nothing after the refusal
    EXPECT_THAT(log.Lines(), Contains(lines[fail]));
  }
}

// A document that fails anywhere, here after its material was read, leaves
// nothing to build; records are built once.
TEST(KImportColladaBuild, AFailedReadBuildsNothing) {
  std::string broken = Sample;
  // The text replaced is ten characters long, and only the last node refers to this mesh. The
  // failure therefore comes after the first node's material has been read, which the check on
  // Materials confirms.
  broken.replace(broken.find("url=\"#two\""), 10, "url=\"#gone\"");
  KImportCollada reader;
  ASSERT_FALSE(reader.ReadBuffer(broken.data(), broken.size(), "model"));
  ASSERT_FALSE(reader.Materials().empty());
  SharingBuilder builder;
  // A start value other than zero shows that the refused build itself sets the group to 0.
  unsigned sceneGroup = 7;
  EXPECT_FALSE(reader.BuildScene(builder, sceneGroup));
  EXPECT_TRUE(builder.calls.empty());
  EXPECT_EQ(sceneGroup, 0u);

  // The same reader is used after its failed read, so nothing of the broken document may keep a
  // good one from being built.
  ASSERT_TRUE(reader.ReadBuffer(Sample.data(), Sample.size(), "model"));
  ASSERT_TRUE(reader.BuildScene(builder, sceneGroup));
  SharingBuilder again;
  // The second build without a new read is refused before it makes a single call, so the scene
  // cannot get everything twice.
  EXPECT_FALSE(reader.BuildScene(again, sceneGroup));
  EXPECT_TRUE(again.calls.empty());
}

}  // namespace
