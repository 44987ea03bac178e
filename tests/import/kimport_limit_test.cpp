// Imports under real limits of the process: each in a child process whose
// address space or data size is limited (setrlimit) to what it holds and a
// little more. A model too large for what the limit leaves is refused, an
// STL as a Collada document, with the one sentence that names that limit
// and its size, and the scene takes nothing of it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/kmemoryroom.h"
#include "daefixtures.h"
#include "history/khistory.h"
#include "import/kimport.h"
#include "mesh/kgeometryresource.h"
#include "scene/kscene.h"
#include "support/gridstl.h"
#include "support/limitedchild.h"

namespace {

constexpr std::int64_t MiB = std::int64_t{1} << 20;

// A Collada document of one mesh: a grid of side x side positions, two
// triangles a cell.
std::string GridCollada(int side) {
  std::string positions;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      positions +=
          std::to_string(x) + " " + std::to_string(y) + " " + std::to_string((x + y) % 3) + " ";
  std::string corners;
  for (int y = 0; y + 1 < side; ++y)
    for (int x = 0; x + 1 < side; ++x) {
      const int a = y * side + x;
      const int b = a + 1;
      const int c = a + side + 1;
      const int d = a + side;
      corners += std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
                 std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + " ";
    }
  using namespace daefixtures;
  const int faces = 2 * (side - 1) * (side - 1);
  return Document(Geometries(Geometry("g", "Grid", positions, 3 * side * side,
                                      "<triangles count=\"" + std::to_string(faces) + "\">" +
                                          VertexInput("g") + "<p>" + corners + "</p></triangles>")),
                  Node(InstanceGeometry("#g")));
}

TEST(KImportLimit, AModelTooLargeForTheProcesssLimitNamesThatLimit) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kimport_limit_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // 400000 faces, more than three quarters of 64 MiB hold at 320 bytes a
  // face: refused before the read takes their room, in the build's words;
  // a Collada document of 17 MiB, more than 16 MiB leave for its text:
  // refused before it is parsed, with what it would take.
  const std::string stl = (folder / "grid.stl").string();
  WriteGridStl(stl, 400, 500);
  const std::string dae = (folder / "grid.dae").string();
  std::ofstream(dae, std::ios::binary) << GridCollada(600);
  struct Case {
    const char* name;
    std::string path;
    std::int64_t room;
    std::string needs;  // what the sentence says the import would take
  };
  for (const limitedchild::Limit& limit : {limitedchild::AddressSpace, limitedchild::DataSize}) {
    for (const Case& c :
         {Case{"STL", stl, 64 * MiB, ": it would build 400000 faces ("},
          Case{"Collada", dae, 16 * MiB,
               ": it would take " +
                   KMemoryRoom::SizeText(static_cast<std::int64_t>(std::filesystem::file_size(dae)),
                                         KMemoryRoom::Rounding::Up) +
                   ", and "}}) {
      SCOPED_TRACE(std::string(c.name) + " under " + limit.words);
      const limitedchild::Result child = limitedchild::Run(limit, c.room, [&](const auto& say) {
        KHistory history;
        KScene scene(&history);
        KFileProblem problem;
        if (ImportGeometry(&scene, c.path, nullptr, &problem)) return 1;
        say(problem.Text());
        return scene.Objects().Instances().empty() && !history.CanUndo() ? 0 : 2;
      });
      ASSERT_EQ(child.status, 0) << child.said;
      const std::string start = "The file needs more memory than this process may take under " +
                                std::string(limit.words) + KMemoryRoom::SizeText(child.limit) +
                                limit.option + c.needs;
      EXPECT_EQ(child.said.rfind(start, 0), 0u) << child.said;
      EXPECT_TRUE(child.said.ends_with(").") || child.said.ends_with(" is left.")) << child.said;
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
