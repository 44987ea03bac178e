#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/ktemplatemovie.h"
#include "swf/kswf.h"
#include "swf/kswftagdefinebinarydata.h"
#include "swf/kswftagdoabc.h"
#include "swf/kswftagsymbolclass.h"

namespace {

// The template is what publishing starts from: our own movie model must read
// every tag of it, down to the bytecode, and write the same body back.
TEST(KTemplateMovieModelTest, EveryTagParsesAndTheBodyRoundTrips) {
  std::span<const uint8_t> file = GetTemplateMovie();
  ASSERT_GT(file.size(), 8u);
  KSWF movie;
  ASSERT_TRUE(movie.LoadFromMemory(file.data(), static_cast<uint32_t>(file.size())));
  EXPECT_TRUE(movie.IsCompressed());

  std::map<int, int> counts;
  std::map<uint16_t, std::string> symbols;
  const KSWFTagDefineBinaryData* scene = nullptr;
  for (const auto& tag : movie.GetTags()) {
    ++counts[tag->GetCode()];
    if (auto* abc = dynamic_cast<const KSWFTagDoABC*>(tag.get())) {
      EXPECT_FALSE(abc->instances.empty());
      EXPECT_FALSE(abc->methodBodies.empty());
      EXPECT_TRUE(abc->trailing.empty()) << "bytes the bytecode parse did not reach";
    }
    if (auto* symbolClass = dynamic_cast<const KSWFTagSymbolClass*>(tag.get())) {
      for (const auto& symbol : symbolClass->symbols) {
        symbols[symbol.characterId] = symbol.className;
      }
    }
    if (auto* data = dynamic_cast<const KSWFTagDefineBinaryData*>(tag.get())) {
      if (data->characterId == 1) {
        scene = data;
      }
    }
  }
  EXPECT_EQ(counts[KSWFTagDoABC::Code], 1);
  EXPECT_EQ(symbols[0], "Ombrisk3DSWF");
  EXPECT_EQ(symbols[1], "Ombrisk3DSWF_sceneInfo");
  ASSERT_NE(scene, nullptr);
  EXPECT_FALSE(scene->data.empty());

  uint32_t length = file[4] | file[5] << 8 | file[6] << 16 | static_cast<uint32_t>(file[7]) << 24;
  std::vector<uint8_t> plain(length - 8);
  uLongf size = plain.size();
  ASSERT_EQ(uncompress(plain.data(), &size, file.data() + 8, file.size() - 8), Z_OK);
  ASSERT_EQ(size, plain.size());

  std::vector<uint8_t> body;
  ASSERT_TRUE(movie.BuildBody(body));
  EXPECT_EQ(body, plain);
}

}  // namespace
