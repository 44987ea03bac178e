// The scene document: what a save writes, what a load makes of it, and
// what a load does with damaged files.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "primitives/kgeometryresourcetextcreator.h"
#include "scene/kscene.h"
#include "scene/kscenedocumentwriter.h"
#include "support/logcapture.h"
#include "support/recordbytes.h"
#include "support/scenedocument.h"
#include "support/scenedump.h"
#include "support/sceneparameters.h"

namespace {

// The process id and the test's name go into the path, so test programs running side by side do
// not share a folder. It must be called from inside a running test: outside one,
// current_test_info() is null. A folder that already exists is taken as it is, with whatever it
// holds.
std::filesystem::path Folder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto folder = std::filesystem::temp_directory_path() /
                ("kscenedocument_" + std::to_string(::getpid()) + "_" + info->name());
  std::filesystem::create_directories(folder);
  return folder;
}

// The binary mode matters because the results are compared byte for byte. A file that can not be
// opened gives an empty string and no error of its own, so a missing file shows up in the caller's
// comparison.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Saves into memory, so a test gets the document's bytes without a file. EXPECT_TRUE is used
// because the ASSERT macros return without a value and do not compile in a function that returns a
// string; after a failed save the caller still gets the bytes written so far.
std::string Document(KScene& scene) {
  std::ostringstream out;
  EXPECT_TRUE(KSceneDocumentWriter(scene).SaveDocument(out));
  return out.str();
}

// The dump without what a load chooses afresh: the selection and the
// current material.
std::string Stored(const std::string& dump) {
  std::string kept;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("selection ")) continue;
    // The erase runs from the space before "material" up to the next space, so the fields on both
    // sides keep one space between them. When the material is the last field, find gives npos and
    // the huge count is clipped to the end of the line.
    const std::size_t material = line.find(" material=0x");
    if (line.starts_with("parameters ") && material != std::string::npos)
      line.erase(material, line.find(' ', material + 1) - material);
    kept += line + "\n";
  }
  return kept;
}

// A line matches when the text is found anywhere in it, so callers may give just the part of a
// message that does not vary.
bool Logged(const LogCapture& log, const std::string& text) {
  for (const std::string& line : log.Lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// The rank of a top-level chunk in the writer's order.
int Rank(std::uint32_t id) {
  // The position in this array is the rank, 0 for 0x1000 up to 9 for 0x0F10. An id that is not
  // listed gets 10, the array's length, so a listed chunk after it fails the order check.
  const std::uint32_t order[] = {0x1000, 0x3400, 0x2000, 0x3000, 0x4000,
                                 0x4100, 0x5000, 0x2800, 0x0F00, 0x0F10};
  // Both ids are resource containers and may follow each other in either order, so they share one
  // rank.
  if (id == 0x5100) id = 0x5000;
  return static_cast<int>(std::find(std::begin(order), std::end(order), id) - std::begin(order));
}

TEST(KSceneDocument, EveryKindRoundTripsToTheSameBytesAndTheSameScene) {
  const auto folder = Folder();
  KHistory history;
  KScene scene(&history);
  BuildEveryKindScene(scene, folder);
  // Marked by hand so that the check after SaveAs shows the save clearing the flag, whatever
  // building the scene left it at.
  scene.MarkModified();
  ASSERT_TRUE(scene.SaveAs((folder / "first.txt").string()));
  EXPECT_EQ(scene.GetPath(), (folder / "first.omb").string()) << "the extension is always .omb";
  EXPECT_FALSE(scene.IsModified());
  const std::string first = ReadFile(folder / "first.omb");

  KScene loaded(&history);
  ASSERT_TRUE(loaded.Load((folder / "first.omb").string()));
  // The scene that was built and the scene that was loaded differ in selection and current
  // material, so both dumps go through Stored.
  EXPECT_EQ(Stored(DumpScene(loaded)), Stored(DumpScene(scene)));
  EXPECT_EQ(loaded.GetPath(), (folder / "first.omb").string());
  EXPECT_FALSE(loaded.IsModified());
  // The lowest group is selected; the counters stand past every id, the
  // text's letters included.
  EXPECT_TRUE(loaded.Selection().HasSingle());
  EXPECT_EQ(loaded.Selection().GetId(), loaded.Objects().Groups().begin()->first);
  EXPECT_EQ(loaded.Objects().NextId(KSceneObjects::ResourceIds),
            scene.Objects().NextId(KSceneObjects::ResourceIds));

  // Saving what was loaded must give the first file's bytes again. This also catches a field that
  // the dump does not show but the document holds.
  ASSERT_TRUE(loaded.SaveAs((folder / "second").string()));
  EXPECT_EQ(ReadFile(folder / "second.omb"), first);
  KScene again(&history);
  ASSERT_TRUE(again.Load((folder / "second.omb").string()));
  // Both scenes come from a load here, so selection and current material were chosen by the same
  // rule and the whole dumps can be compared without Stored.
  EXPECT_EQ(DumpScene(again), DumpScene(loaded));
  std::filesystem::remove_all(folder);
}

// A chunk larger than the writer's first blocks: its sizes, written into
// the chunk after its body, and its bytes come out whole.
TEST(KSceneDocument, AMeshLargerThanTheChunkBlocksRoundTrips) {
  KScene scene(nullptr);
  KGeometryInstance* instance = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeGeometry, "Mesh", "", nullptr, nullptr);
  ASSERT_NE(instance, nullptr);
  scenedocument::FillMesh(*scene.GetGeometryResource(instance->ResourceId), 340000);
  const std::string bytes = Document(scene);
  // Guards the test itself: 17 << 20 is 17,825,792 bytes. If the mesh format shrank, the document
  // could fit the blocks this test means to exceed, and the round trip would prove nothing.
  ASSERT_GT(bytes.size(), std::size_t{17} << 20);
  bool ok = false;
  WalkDocument(bytes, ok);
  EXPECT_TRUE(ok);
  KScene loaded(nullptr);
  ASSERT_TRUE(loaded.LoadDocument(bytes));
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both documents, many megabytes each,
  // when they differ.
  EXPECT_TRUE(Document(loaded) == bytes);
}

TEST(KSceneDocument, AnEmptySceneSavesToTheBytesOfTheFormat) {
  KScene scene(nullptr);
  ChangeParameters(scene,
                   [&](KSceneParameters& p) { p.BackgroundColor = KColor(1.0f, 0.0f, 0.0f); });
  // The view is given a different number in each field, so two fields written in swapped order
  // would show in the expected bytes.
  scene.SetViewportParameters(1, KPoint(1, 2, 3), KVector(4, 5, 6), 2.0f, 6);
  scene.SetActiveViewport(1, 0);
  // The sizes are worked out by hand. The body of 0x1000 is 13 four-byte fields and 5 one-byte
  // flags, 52 + 5 = 57. The view record is an index, seven floats and a mode, 9 * 4 = 36, and the
  // active view is two integers, 8. A new field in the writer changes both this list and the size
  // before it.
  const std::string expected = RecordWriter()
                                   .Raw("Ombrisk\x01")
                                   .U32(0x1000)
                                   .U32(57)
                                   .U32(640)
                                   .U32(300)
                                   .U32(24)
                                   .U32(0)
                                   .U32(0)
                                   .F32(0.001f)
                                   .F32(50.0f)
                                   .U32(500)
                                   .I32(2)
                                   .U32(0xFF0000)
                                   .I32(0)
                                   .Bool(true)
                                   .Bool(true)
                                   .I32(0)
                                   .Bool(false)
                                   .U32(0)
                                   .Bool(false)
                                   .Bool(false)
                                   .U32(0x0F00)
                                   .U32(36)
                                   .I32(1)
                                   .F32(1)
                                   .F32(2)
                                   .F32(3)
                                   .F32(4)
                                   .F32(5)
                                   .F32(6)
                                   .F32(2.0f)
                                   .U32(6)
                                   .U32(0x0F10)
                                   .U32(8)
                                   .I32(1)
                                   .I32(0)
                                   .Bytes();
  // Compared as hex so that a failure prints readable digits in place of raw bytes.
  EXPECT_EQ(Hex(Document(scene)), Hex(expected));
}

// Every container's size is the sum of its sub-chunks, the chunks come in
// the writer's order, letters are not written and only the stored mesh's
// creator carries the mesh.
TEST(KSceneDocument, AFullDocumentHoldsItsChunksWholeAndInOrder) {
  const auto folder = Folder();
  KScene scene(nullptr);
  BuildEveryKindScene(scene, folder);
  // A clone resource, as cloning leaves one, is made again from its source.
  ASSERT_TRUE(scene.AddGeometryResource(std::make_unique<KGeometryResource>(
      &scene, nullptr, scene.Objects().NextId(KSceneObjects::ResourceIds), 0, CreatorTypeClone,
      "Clone", "")));
  // AddGeometryResource does not move the counter, so NextId still gives the id the clone was just
  // added under, and the lookup finds it. The check makes sure the clone really is in the scene
  // before the count of saved resources is taken to show that it was left out.
  ASSERT_EQ(scene.GetGeometryResource(scene.Objects().NextId(KSceneObjects::ResourceIds))
                ->GetCreatorType(),
            CreatorTypeClone);
  const std::string bytes = Document(scene);
  bool ok = false;
  const std::vector<DocumentChunk> chunks = WalkDocument(bytes, ok);
  ASSERT_TRUE(ok);

  // The loop works on a flat list in which sub-chunks, at depth 1, follow their container at depth
  // 0. Ids are gathered in subs until the next container appears, and only then can the finished
  // one be checked.
  int lastRank = -1;
  int resources = 0;
  std::vector<std::uint32_t> subs;
  std::uint32_t container = 0;
  // Checks the container that has just ended, so it has to run before container is set to the new
  // id. At the first chunk container is still 0 and the call does nothing but clear. Containers
  // that are not resources are cleared without a check.
  auto checkResource = [&] {
    if (container != 0x5000 && container != 0x5100) return subs.clear();
    ASSERT_GE(subs.size(), 3u);
    const bool storesMesh = std::count(subs.begin(), subs.end(), 0x6D00u) == 1;
    // The third id depends on the creator, so it is taken from the list itself; what is checked is
    // its place and that nothing else follows. A resource with 0x6D00 has four sub-chunks, ending
    // in 0x5020, and the others have three.
    std::vector<std::uint32_t> expected = {0x5001, 0x5F00, subs[2]};
    if (storesMesh) expected.push_back(0x5020);
    EXPECT_EQ(subs, expected);
    subs.clear();
  };
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const DocumentChunk& c = chunks[i];
    if (c.depth == 1) {
      subs.push_back(c.id);
      continue;
    }
    checkResource();
    container = c.id;
    // Equal ranks are allowed because a kind may have several chunks in a row; only a step back to
    // an earlier kind fails.
    EXPECT_GE(Rank(c.id), lastRank) << std::hex << c.id;
    lastRank = Rank(c.id);
    // Each sub-chunk counts its 8-byte head as well as its body: bodies of 10 and 20 bytes need a
    // container size of 18 + 28 = 46. The sum is compared only when a sub-chunk follows, since a
    // chunk holding plain fields has nothing to add up.
    std::uint64_t sum = 0;
    for (std::size_t j = i + 1; j < chunks.size() && chunks[j].depth == 1; ++j)
      sum += 8 + chunks[j].size;
    if (i + 1 < chunks.size() && chunks[i + 1].depth == 1) EXPECT_EQ(sum, c.size);
    if (c.id == 0x5000 || c.id == 0x5100) ++resources;
  }
  // No further chunk follows the last container, so the loop never checks it and it is done here.
  checkResource();
  // Thirteen creators; the text's letters and the clone stay out.
  EXPECT_EQ(resources, 13);

  // A camera container holds its body and the tracks in the format's order.
  auto camera = std::find_if(chunks.begin(), chunks.end(),
                             [](const DocumentChunk& c) { return c.id == 0x3000; });
  // The loop below starts at camera + 1, which is not allowed on the end iterator, so the test has
  // to stop here when there is no camera.
  ASSERT_NE(camera, chunks.end());
  std::vector<std::uint32_t> cameraSubs;
  for (auto it = camera + 1; it != chunks.end() && it->depth == 1; ++it)
    cameraSubs.push_back(it->id);
  EXPECT_EQ(cameraSubs, (std::vector<std::uint32_t>{0x3001, 0x1201, 0x1501, 0x1301}));
  std::filesystem::remove_all(folder);
}

// A save cut short at any byte (the file-size limit makes the disk full)
// returns false, leaves the old document as it was and no other file
// beside it, and the next save works.
TEST(KSceneDocument, AFailedSaveKeepsTheOldDocument) {
  const auto folder = Folder();
  KScene scene(nullptr);
  BuildEveryKindScene(scene, folder);
  const std::string target = (folder / "kept.omb").string();
  ASSERT_TRUE(scene.SaveAs(target));
  const std::string old = ReadFile(target);
  // The new width makes the new document differ from the old one, so a failed save that had
  // already touched the target would show in the comparison with old.
  ChangeParameters(scene, [&](KSceneParameters& p) { p.Width = 1234; });
  scene.MarkModified();
  // Measured after the change, on the document the loop will try to save: each limit below this
  // size cuts that save short.
  const std::size_t size = Document(scene).size();

  // A write past the file-size limit raises SIGXFSZ, which by default ends the process. Ignored,
  // the write fails with an error instead, and SaveAs can be seen handling it.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  LogCapture log;
  // The added 1 keeps the step above zero for a tiny document. With 2300 bytes the step is 101, so
  // the limits run 0, 101 and so on to 2222, 23 cuts in all.
  for (std::size_t limit = 0; limit < size; limit += 1 + size / 23) {
    SCOPED_TRACE(limit);
    rlimit cut = saved;
    // Only the soft limit is lowered. The hard one stays, because a process without privileges
    // could not raise it again for the next round.
    cut.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
    const bool savedOk = scene.SaveAs(target);
    // Restored before any check, so that nothing the checks or the test program write is cut by
    // the limit as well.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(savedOk);
    EXPECT_TRUE(scene.IsModified());
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              2)
        << "the picture and the old document only";
  }
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_TRUE(Logged(log, "KScene::SaveAs Error during saving file"));

  // The same scene object is saved again after all the failures, which shows that they left it
  // usable. The size is compared with the one measured before the loop.
  EXPECT_TRUE(scene.SaveAs(target));
  EXPECT_EQ(ReadFile(target).size(), size);
  KScene loaded(nullptr);
  ASSERT_TRUE(loaded.Load(target));
  EXPECT_EQ(loaded.GetParameters().Width, 1234);

  EXPECT_FALSE(scene.SaveAs((folder / "no such folder" / "x.omb").string()));
  EXPECT_TRUE(Logged(log, "KScene::SaveAs Can not open file"));
  std::filesystem::remove_all(folder);
}

// Saving keeps what the user's document was: the link it is reached by,
// its permissions, a document the user may not write; a name at the
// folder's limit saves, and a killed save's temporary file goes.
TEST(KSceneDocument, SavingKeepsTheUsersFileAsItWas) {
  const auto folder = Folder();
  KScene scene(nullptr);
  BuildEveryKindScene(scene, folder);
  const std::string saved = Document(scene);
  std::filesystem::create_directories(folder / "real");
  { std::ofstream(folder / "real" / "doc.omb") << "old"; }
  // 0600 differs from the mode a new file gets under a common umask (0644 under 022), so a save
  // that put a fresh file in place without copying the mode would be noticed.
  ASSERT_EQ(::chmod((folder / "real" / "doc.omb").c_str(), 0600), 0);
  // The link's target is relative, so it is resolved from the folder the link lies in, not from
  // the working directory of the test.
  std::filesystem::create_symlink("real/doc.omb", folder / "doc.omb");
  { std::ofstream(folder / "real" / "doc.omb.~Stale1") << "left by a killed save"; }

  ASSERT_TRUE(scene.SaveAs((folder / "doc.omb").string()));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "doc.omb"));
  EXPECT_EQ(ReadFile(folder / "real" / "doc.omb"), saved);
  EXPECT_EQ(std::filesystem::status(folder / "real" / "doc.omb").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_FALSE(std::filesystem::exists(folder / "real" / "doc.omb.~Stale1"));

  // Read-only: refused, with the reason in the log; the document and the
  // scene's state stay.
  ASSERT_EQ(::chmod((folder / "real" / "doc.omb").c_str(), 0444), 0);
  // The width makes the scene differ from the file, so the comparison after the refused save would
  // reveal a write. The same value is looked for in the load at the end, which shows that the
  // later save wrote the current state.
  ChangeParameters(scene, [&](KSceneParameters& p) { p.Width = 777; });
  scene.MarkModified();
  LogCapture log;
  EXPECT_FALSE(scene.SaveAs((folder / "doc.omb").string()));
  EXPECT_TRUE(scene.IsModified());
  EXPECT_EQ(ReadFile(folder / "real" / "doc.omb"), saved);
  EXPECT_TRUE(Logged(log, "KScene::SaveAs Can not open file"));
  EXPECT_TRUE(Logged(log, "the file is read-only; it is not replaced"));

  // The longest name the folder takes.
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  // The four characters of ".omb" are part of the limit: with a limit of 255 the name is 251
  // letters and the extension. A temporary name made by just appending to it would be too long for
  // the folder.
  const std::string name = std::string(static_cast<std::size_t>(limit) - 4, 'd') + ".omb";
  ASSERT_TRUE(scene.SaveAs((folder / name).string()));
  KScene loaded(nullptr);
  ASSERT_TRUE(loaded.Load((folder / name).string()));
  EXPECT_EQ(loaded.GetParameters().Width, 777);
  std::filesystem::remove_all(folder);
}

// A resource whose creator this program lacks is saved with its record
// only (and a log line) so that the rest of the scene is kept.
TEST(KSceneDocument, AResourceWithoutACreatorDoesNotBreakSaving) {
  KScene scene(nullptr);
  scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                        nullptr);
  auto foreign =
      std::make_unique<KGeometryResource>(&scene, nullptr, 0x200100u, 0, 77, "Imported", "");
  // The case depends on type 77 having no creator. If a creator were ever given that number, the
  // test stops here instead of passing for the wrong reason.
  ASSERT_EQ(foreign->Creator, nullptr);
  scene.AddGeometryResource(std::move(foreign));
  LogCapture log;
  const std::string bytes = Document(scene);
  EXPECT_TRUE(Logged(log, "KScene::SaveGeometryResourcesData Unknown creator type parameters"));
  KScene loaded(nullptr);
  ASSERT_TRUE(loaded.LoadDocument(bytes));
  // The box and the resource without a creator both come back, so the shortened record did not
  // upset the reading of what lies around it.
  EXPECT_EQ(loaded.Objects().Resources().size(), 2u);
}

// A document of a later version, whose resource names a creator type this
// program does not have, opens with the mesh the document stored for it:
// the resource is a plain mesh of its own material, and saved again it is
// what a mesh of this program writes. The document is this program's own,
// its resource's creator type and parameter chunk changed to type 77's.
TEST(KSceneDocument, AnUnknownCreatorTypeOpensWithItsStoredMesh) {
  KScene scene(nullptr);
  KMaterial* stone = scene.CreateMaterial("Stone", nullptr);
  ASSERT_NE(stone, nullptr);
  KGeometryInstance* instance = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeGeometry, "Mesh", "", nullptr, stone);
  ASSERT_NE(instance, nullptr);
  const unsigned id = instance->ResourceId;
  KGeometryResource& mesh = *scene.GetGeometryResource(id);
  scenedocument::FillMesh(mesh, 5);
  const std::string saved = Document(scene);

  std::string later = saved;
  // These are the bytes that come right before the creator type in the resource's record: two
  // texts and the id. The type is searched for together with them, because its four bytes alone
  // could match somewhere else.
  const std::string record = RecordWriter().Text("Mesh").Text("").I32(static_cast<int>(id)).Bytes();
  const std::size_t at = later.find(record + RecordWriter().I32(CreatorTypeGeometry).Bytes());
  ASSERT_NE(at, std::string::npos);
  // Four bytes replace four bytes, so the chunk sizes stay right and the rest of the document
  // keeps its place. The same holds for the chunk id changed below.
  later.replace(at + record.size(), 4, RecordWriter().I32(77).Bytes());
  const std::string geometryChunk =
      RecordWriter()
          .U32(static_cast<std::uint32_t>(GetCreatorChunkId(CreatorTypeGeometry)))
          .Bytes();
  // The search starts at the record, not at the start of the document, so that it finds the
  // parameter chunk belonging to this resource.
  const std::size_t chunk = later.find(geometryChunk, at);
  ASSERT_NE(chunk, std::string::npos);
  later.replace(chunk, 4,
                RecordWriter()
                    .U32(static_cast<std::uint32_t>(
                        GetCreatorChunkId(static_cast<KGeometryResourceCreatorType>(77))))
                    .Bytes());

  // The unchanged document is the control. The message about type 77 must appear for the changed
  // one and must be absent for the other, while the remaining checks hold for both.
  for (const std::string& bytes : {later, saved}) {
    LogCapture log;
    KScene loaded(nullptr);
    ASSERT_TRUE(loaded.LoadDocument(bytes));
    EXPECT_EQ(Logged(log,
                     "KScene::LoadGeometryResourceData Unknown creator type 77: the resource "
                     "keeps its stored mesh"),
              bytes == later);
    KGeometryResource* read = loaded.GetGeometryResource(id);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetCreatorType(), CreatorTypeGeometry);
    EXPECT_EQ(KGeometryResourceBaseCreator::Of(read)->GetMaterialId(), static_cast<int>(stone->Id));
    ASSERT_EQ(read->Vertices.size(), mesh.Vertices.size());
    for (std::size_t v = 0; v < mesh.Vertices.size(); ++v) {
      EXPECT_EQ(read->Vertices[v].Position, mesh.Vertices[v].Position);
      EXPECT_EQ(read->Vertices[v].Normal, mesh.Vertices[v].Normal);  // computed again
    }
    ASSERT_EQ(read->Surfaces.size(), 1u);
    ASSERT_EQ(read->Surfaces[0]->Faces.size(), 5u);
    EXPECT_EQ(read->Surfaces[0]->Faces[4].c, 6);
    // The instance refers to its resource by id, so the resource has to keep that id although its
    // type was replaced.
    EXPECT_EQ(loaded.Objects().Instances().begin()->second->ResourceId, id);
    // For the changed document this shows that nothing of type 77 is left: the type and the chunk
    // id are both back to those of a plain mesh.
    EXPECT_EQ(Document(loaded), saved);
  }
}

// A loaded text of more distinct letters than the ids it reserves makes
// letters under those ids only: the resource after them stays.
TEST(KSceneDocument, ALoadedTextKeepsItsLettersWithinItsIds) {
  KScene scene(nullptr);
  KGeometryInstance* text = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeText, "Text", "", nullptr, nullptr);
  KGeometryInstance* box = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeBox, "Box", "", nullptr, nullptr);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(box, nullptr);
  const unsigned textId = text->ResourceId;
  // A text takes its own id and 128 more for letters, so the next resource starts 129 further on.
  // The checks after the load rest on this distance.
  ASSERT_EQ(box->ResourceId, textId + 129);
  auto* creator =
      dynamic_cast<KGeometryResourceTextCreator*>(scene.GetGeometryResource(textId)->Creator.get());
  ASSERT_NE(creator, nullptr);
  // 0x21 to 0xFF adds 223 different characters, well above the 128 ids. They are put straight into
  // the parameters that the document stores, which leaves it to the load to make the letters.
  for (int c = 0x21; c <= 0xFF; ++c) creator->CreatorParameters.Text += static_cast<char>(c);

  KScene loaded(nullptr);
  ASSERT_TRUE(loaded.LoadDocument(Document(scene)));
  int letters = 0;
  for (const auto& [id, resource] : loaded.Objects().Resources()) {
    if (resource->GetCreatorType() != CreatorTypeLetter) continue;
    ++letters;
    EXPECT_GT(id, textId);
    EXPECT_LE(id, textId + 128);
  }
  EXPECT_EQ(letters, 128) << "the font has more letters than the text has ids";
  ASSERT_NE(loaded.GetGeometryResource(textId + 129), nullptr);
  EXPECT_EQ(loaded.GetGeometryResource(textId + 129)->GetCreatorType(), CreatorTypeBox);
  // The box holds textId + 129 and is the highest resource, so the counter has to stand one past
  // it. Letters made beyond their ids would have pushed it further or taken the box's id.
  EXPECT_EQ(loaded.Objects().NextId(KSceneObjects::ResourceIds), textId + 130);
}

// A small scene's document after setup changed the scene before saving.
std::string SmallDocument(const std::function<void(KScene&)>& setup) {
  // The scene has two instances, one light and view 0, and the cases below count on that: they
  // take the first and second instance from the map and expect one light. The view is set so that
  // the document has a 0x0F00 chunk to damage. Since setup runs last, it can change any of these.
  KScene scene(nullptr);
  scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                        nullptr);
  scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypePlane, "Plane", "", nullptr,
                                                        nullptr);
  scene.CreateLight(0, "Light");
  scene.SetViewportParameters(0, KPoint(), KVector(), 1.0f, 0);
  setup(scene);
  return Document(scene);
}

// Overwrites four bytes in place, lowest byte first, as the format stores its integers: 0x200
// becomes 00 02 00 00. The four bytes from at on must already exist.
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// The offset of the first chunk of id at the depth.
std::size_t Find(const std::string& bytes, std::uint32_t id, int depth = 0) {
  // The offset is that of the chunk's head: the id lies at +0, the size at +4 and the body at +8,
  // which explains the + 4 and + 8 in the cases. When no chunk matches, the failure is recorded
  // but the caller goes on with offset 0.
  bool ok = false;
  for (const DocumentChunk& c : WalkDocument(bytes, ok))
    if (c.id == id && c.depth == depth) return c.offset;
  ADD_FAILURE() << "no chunk " << std::hex << id;
  return 0;
}

TEST(KSceneDocument, DamagedDocumentsFailOrLoadSoundly) {
  struct Case {
    const char* what;
    // A function rather than finished bytes, so that each document is built inside the loop, where
    // the trace names the case if building it fails.
    std::function<std::string()> document;
    bool loads;
    // A part of a line the load must log, or null when no message is required.
    const char* logged;
    std::function<void(const KScene&)> check;
  };
  const auto none = [](const KScene&) {};
  const Case cases[] = {
      {"a negative chunk size",
       [] {
         std::string d = SmallDocument([](KScene&) {});
         // Read as a signed number this size is -16, which would send a reader back into bytes it
         // has already passed. The load has to refuse it as reaching beyond the file.
         Put32(d, Find(d, 0x2000) + 4, 0xFFFFFFF0u);
         return d;
       },
       false, "runs past the end of the file", none},
      {"sub-chunks that overrun their container",
       [] {
         std::string d = SmallDocument([](KScene&) {});
         // Find gives the first 0x1201, and the lights are written before the cameras, so this one
         // belongs to the light. It now claims 512 bytes while the container's own size is left as
         // it was, so only a check against the container can catch it.
         Put32(d, Find(d, 0x1201, 1) + 4, 0x200);
         return d;
       },
       false, "KScene::LoadLightsData sub-chunk 0x1201", none},
      {"a container shorter than its last sub-chunk head",
       [] {
         std::string d = SmallDocument([](KScene&) {});
         const std::size_t light = Find(d, 0x2000);
         std::uint32_t size = 0;
         for (int i = 3; i >= 0; --i)
           size = size << 8 | static_cast<unsigned char>(d[light + 4 + static_cast<unsigned>(i)]);
         // The first sub-chunk then ends 5 bytes short of the next head.
         const std::size_t body = Find(d, 0x2001, 1);
         // Put together from the highest byte down. The cast to unsigned char is needed because a
         // plain char may be negative from 0x80 on, and its sign bits would spoil the result.
         std::uint32_t first = 0;
         for (int i = 3; i >= 0; --i)
           first = first << 8 | static_cast<unsigned char>(d[body + 4 + static_cast<unsigned>(i)]);
         const std::string head = d.substr(0, light);
         // Takes the first sub-chunk whole, its 8-byte head and its body, and 3 bytes of the next
         // head. With a first body of 20 bytes that makes 31. The container is then written with
         // exactly this size, so it is consistent by itself and the fault lies only in the head
         // cut short.
         const std::string cut = d.substr(light + 8, 8 + first + 3);
         return head +
                RecordWriter().U32(0x2000).U32(static_cast<std::uint32_t>(cut.size())).Bytes() +
                cut;
       },
       false, "KScene::LoadLightsData Error during loading file (1)", none},
      {"a huge string length",
       [] {
         std::string d = SmallDocument([](KScene&) {});
         // The record in 0x5001 begins with the resource's name, so + 8 from the head is the
         // name's length. The value is the largest signed 32-bit number; it has to be checked
         // against the bytes left before anything is set aside for it.
         Put32(d, Find(d, 0x5001, 1) + 8, 0x7FFFFFFFu);
         return d;
       },
       false, "KGeometryResource", none},
      {"a light chunk of size 0: an object without an id",
       [] { return SmallDocument([](KScene&) {}) + RecordWriter().U32(0x2000).U32(0).Bytes(); },
       true, "KScene::LoadLightsData object without an id dropped",
       [](const KScene& s) { EXPECT_EQ(s.Objects().Lights().size(), 1u); }},
      {"an unknown chunk of size 0 and stray bytes",
       [] {
         // The unknown chunk has nothing to skip but its head, and the reader must still move past
         // it. The two bytes after it are too few for another chunk and are ignored.
         return SmallDocument([](KScene&) {}) + RecordWriter().U32(0x7777).U32(0).Bytes() + "ab";
       },
       true, "KScene::Load skipping chunk", none},
      {"a group cycle and a member claimed twice",
       [] {
         return SmallDocument([](KScene& s) {
           const unsigned a = s.Objects().Instances().begin()->first;
           const unsigned b = std::next(s.Objects().Instances().begin())->first;
           KGeometryGroup* g1 = s.CreateGeometry("G1", {a}, KMatrix(), nullptr);
           KGeometryGroup* g2 = s.CreateGeometry("G2", {b}, KMatrix(), nullptr);
           // Each group now lists the other, g1 lists itself, and both claim a. The lists are set
           // directly in the parameters after CreateGeometry has made two sound groups.
           g1->Parameters.ChildIds = {g2->Id, a, g1->Id};
           g2->Parameters.ChildIds = {g1->Id, b, a};
           // The member's flag now contradicts the list of g2, yet b is expected to stay in that
           // list after the load.
           s.GetGeometryInstance(b)->Parameters.InGroup = false;
         });
       },
       true, "refused as a member",
       [](const KScene& s) {
         // The group with the lower id comes first and wins: g1 keeps g2 and a and loses itself.
         // g2 then keeps only b, since g1 would close the cycle and a is already taken.
         const KGeometryGroup* g1 = s.Objects().Groups().begin()->second.get();
         const KGeometryGroup* g2 = std::next(s.Objects().Groups().begin())->second.get();
         EXPECT_FALSE(g1->Parameters.InGroup);
         EXPECT_EQ(g2->Parameters.ParentGroupId, g1->Id);
         EXPECT_EQ(g1->Parameters.ChildIds,
                   (std::vector<std::uint32_t>{g2->Id, s.Objects().Instances().begin()->first}));
         EXPECT_EQ(g2->Parameters.ChildIds,
                   (std::vector<std::uint32_t>{std::next(s.Objects().Instances().begin())->first}));
       }},
      {"ids 0xFFFFFFFF, at a range's end and of another kind",
       [] {
         return SmallDocument([](KScene& s) {
           // Only the Id inside the object changes, not its key in the map. The document stores
           // the Id, while begin() and prev(end()) still find the objects by their old keys.
           s.Objects().Lights().begin()->second->Id = 0xFFFFFFFFu;
           s.Objects().Instances().begin()->second->Id = 0x1FFFFFu;
           s.CreateLight(1, "Light");
           std::prev(s.Objects().Lights().end())->second->Id =
               std::next(s.Objects().Instances().begin())->first;
         });
       },
       true, "is held by an object of another kind",
       [](const KScene& s) {
         // The lights come first: the instance under the second light's id
         // is the one dropped.
         EXPECT_EQ(s.Objects().Lights().size(), 2u);
         EXPECT_EQ(s.Objects().Instances().size(), 1u);
         EXPECT_TRUE(s.Objects().Lights().contains(0xFFFFFFFFu));
         // One past 0xFFFFFFFF would wrap round to 0, so that id must not move the counter, which
         // stays at the first light id.
         EXPECT_EQ(s.Objects().NextId(KSceneObjects::LightIds), KScene::FirstLightId);
         // 0x1FFFFF + 1 is 0x200000, which lies outside the instances' range, so the counter stops
         // at the end of the range even though that id is in use.
         EXPECT_EQ(s.Objects().NextId(KSceneObjects::InstanceIds), 0x1FFFFFu)
             << "never the next kind's ids";
       }},
      {"a view index, an active view and a view mode out of range",
       [] {
         return SmallDocument([](KScene& s) {
           // The two other views mark the border for modes: 9 is read as 0, while 8 is kept. View
           // 7 is dropped altogether, and the active view 5 falls back to 0.
           s.SetViewportParameters(7, KPoint(), KVector(), 1.0f, 0);
           s.SetViewportParameters(2, KPoint(), KVector(), 1.0f, 9);
           s.SetViewportParameters(1, KPoint(), KVector(), 1.0f, 8);
           s.SetActiveViewport(5, 1);
         });
       },
       true, "LoadViewportDataBody view index 7 out of range",
       [](const KScene& s) {
         EXPECT_FALSE(s.GetViews().Viewports().contains(7));
         EXPECT_EQ(s.GetViews().Viewports().at(2).ViewMode, 0u);
         EXPECT_EQ(s.GetViews().Viewports().at(1).ViewMode, 8u) << "a rotated side view";
         EXPECT_EQ(s.GetViews().GetActiveView(), 0);
       }},
      {"a frame rate of 0 and other settings no editor writes",
       [] {
         return SmallDocument([](KScene& s) {
           ChangeParameters(s, [&](KSceneParameters& p) { p.FramesPerSecond = 0; });
           ChangeParameters(s, [&](KSceneParameters& p) { p.Width = -5; });
           ChangeParameters(s, [&](KSceneParameters& p) { p.TotalFrames = 0; });
           // A NaN makes every ordered comparison false, so a check that only asks whether the
           // value is too small or too large would let it through.
           ChangeParameters(
               s, [&](KSceneParameters& p) { p.NearZ = std::numeric_limits<float>::quiet_NaN(); });
           ChangeParameters(s, [&](KSceneParameters& p) { p.Antialiasing = 16; });
         });
       },
       true, "KScene::LoadData frame rate out of range",
       [](const KScene& s) {
         // The expected values come from a fresh KSceneParameters, so this case follows the
         // defaults if they change.
         const KSceneParameters defaults;
         EXPECT_EQ(s.GetParameters().FramesPerSecond, defaults.FramesPerSecond);
         EXPECT_EQ(s.GetParameters().Width, defaults.Width);
         EXPECT_EQ(s.GetParameters().TotalFrames, defaults.TotalFrames);
         EXPECT_EQ(s.GetParameters().NearZ, defaults.NearZ);
         EXPECT_EQ(s.GetParameters().Antialiasing, 0);
       }},
      {"a scene body of 55 bytes",
       [] {
         // EnableResizing is set to true first, so that finding false after the load shows the
         // cut: the flag is among the last two bytes of the 57-byte body.
         std::string d = SmallDocument([](KScene& s) {
           ChangeParameters(s, [](KSceneParameters& p) { p.EnableResizing = true; });
         });
         const std::size_t at = Find(d, 0x1000);
         Put32(d, at + 4, 55);
         // The bytes are removed as well as the size lowered, so the next chunk head starts right
         // after the shorter body. The load accepts this body and does without the missing flags.
         return d.erase(at + 8 + 55, 2);
       },
       true, nullptr, [](const KScene& s) { EXPECT_FALSE(s.GetParameters().EnableResizing); }},
      {"a short view record",
       [] {
         std::string d = SmallDocument([](KScene&) {});
         const std::size_t at = Find(d, 0x0F00);
         Put32(d, at + 4, 35);
         // 35 of the 36 bytes remain, so the last field, the view mode, has lost a byte. Unlike
         // the shorter scene body, a view record that is not whole makes the load fail.
         return d.erase(at + 8 + 35, 1);
       },
       false, "LoadViewportDataBody Error during loading file (5)", none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = c.document();
    // Started after the document is built, so a message logged while the scene was made or saved
    // can not pass for one from the load.
    LogCapture log;
    KScene scene(nullptr);
    EXPECT_EQ(scene.LoadDocument(bytes), c.loads);
    if (c.logged != nullptr)
      EXPECT_TRUE(Logged(log, c.logged)) << ::testing::PrintToString(log.Lines());
    if (c.loads) c.check(scene);
  }
}

// Cut at every byte, a document loads exactly when the cut falls at the end
// of a chunk (or up to three bytes after it); a chunk cut short is refused
// before anything of it is read. Every container of the document, cut at
// every length of its body (its size set to match), fails or loads with
// nothing read past it.
TEST(KSceneDocument, EveryTruncationEndsSoundly) {
  const auto folder = Folder();
  KScene scene(nullptr);
  BuildEveryKindScene(scene, folder);
  const std::string bytes = Document(scene);
  bool ok = false;
  // The 8 bytes of the file's opening count as an end too: a document with nothing after them
  // loads as a scene without chunks.
  std::vector<std::size_t> ends = {8};
  for (const DocumentChunk& c : WalkDocument(bytes, ok))
    if (c.depth == 0) ends.push_back(c.offset + 8 + c.size);
  ASSERT_TRUE(ok);

  // The scene open beside the loads stays as it was.
  KScene open(nullptr);
  ASSERT_TRUE(open.LoadDocument(bytes));
  // Taken before the sweeps and compared after them, so that state shared between scenes and
  // changed by a failed load would be noticed.
  const std::string openDump = DumpScene(open);

  // Past the resources the scene holds every earlier chunk: only the cheap
  // end of the file is swept byte by byte.
  LogCapture log;
  const std::size_t firstTexture = Find(bytes, 0x2800);
  for (std::size_t n = 0; n < bytes.size(); n += n < firstTexture ? 7 : 1) {
    // With a chunk ending at byte 100, cuts at 100 to 103 load and a cut at 104 does not, unless
    // another chunk ends there. The test n >= e comes first because the subtraction is unsigned
    // and would wrap.
    const bool atEnd =
        std::any_of(ends.begin(), ends.end(), [&](std::size_t e) { return n >= e && n - e < 4; });
    KScene cut(nullptr);
    EXPECT_EQ(cut.LoadDocument(std::string_view(bytes).substr(0, n)), atEnd && n >= 8) << n;
  }

  for (const DocumentChunk& c : WalkDocument(bytes, ok)) {
    if (c.depth != 0) continue;
    for (std::uint32_t size = 0; size < c.size; ++size) {
      // The small document is the 8 opening bytes, the container's 8-byte head and the first size
      // bytes of its body. The size field therefore lies at 8 + 4 = 12, and it is set to match, so
      // the cut is met by the code that reads the body and not by the check of the chunk against
      // the file.
      std::string one = bytes.substr(0, 8) + bytes.substr(c.offset, 8 + size);
      Put32(one, 12, size);
      KScene part(nullptr);
      const bool loaded = part.LoadDocument(one);
      // Either outcome is allowed for a cut body. But one container describes at most one light,
      // camera or material, so more than one in the scene would mean that the reader had gone on
      // past the body.
      if (loaded)
        EXPECT_LE(part.Objects().Lights().size() + part.Objects().Cameras().size() +
                      part.Objects().Materials().size(),
                  1u);
    }
  }
  EXPECT_EQ(DumpScene(open), openDump);
  EXPECT_EQ(Document(open), bytes);
  std::filesystem::remove_all(folder);
}

}  // namespace
