// The real model files of the shared corpus cut short, in a scratch folder:
// an import of a cut file that fails tells the user that the file ends
// before its data, in words without the code's names.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "core/kfileproblem.h"
#include "history/khistory.h"
#include "import/kimport.h"
#include "import/kimportoptions.h"
#include "modelfiles.h"
#include "scene/kscene.h"
#include "support/corpusfolder.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A text that names the code: a class or method ("KImport3DS",
// "KScene::Load"), or the importers' log prefixes ("IM:", "ImportSTL:").
bool NamesTheCode(const std::string& text) {
  static const std::regex code(R"(::|\bK[A-Z][a-z]|\bIM:|\bImport[A-Z0-9]+:|durring)");
  return std::regex_search(text, code);
}

TEST(ImportProblem, CorpusFilesCutShortSayTheyEndBeforeTheirData) {
  if (!std::filesystem::is_directory(CorpusFolder)) GTEST_SKIP() << "no corpus at " << CorpusFolder;
  modelfiles::TempFolder folder;
  std::size_t failed = 0;
  for (const char* format : {"3ds", "stl", "lwo", "x", "dae"}) {
    for (const auto& entry : std::filesystem::directory_iterator(CorpusFolder / format)) {
      const std::string extension = Lower(entry.path().extension().string());
      // The smaller files of each format keep the test short; every format
      // has several.
      if (extension != std::string(".") + format || entry.file_size() > 300 * 1024) continue;
      const std::string whole = Bytes(entry.path());
      // A compressed DirectX file is refused whole, cut or not.
      const bool compressed = whole.compare(8, 3, "bzi") == 0 || whole.compare(8, 3, "tzi") == 0;
      for (const std::size_t cut : {whole.size() / 3, 2 * whole.size() / 3, whole.size() - 5}) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name + " cut to " + std::to_string(cut) + " bytes");
        const std::string path = folder.Write(name, whole.substr(0, cut));
        KHistory history;
        KScene scene(&history);
        KFileProblem problem;
        // A file cut between its objects may still import what it holds.
        if (ImportGeometry(&scene, path, nullptr, &problem)) continue;
        ++failed;
        EXPECT_EQ(problem.GetKind(),
                  compressed ? KFileProblem::Kind::NotThisFormat : KFileProblem::Kind::EndsEarly)
            << problem.Text();
        EXPECT_FALSE(NamesTheCode(problem.Text())) << problem.Text();
        EXPECT_TRUE(scene.Objects().Instances().empty());
      }
    }
  }
  EXPECT_GT(failed, 40u);
}

}  // namespace
