#include "publish/kas3identifiers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(KAS3Identifiers, MakesUniqueConstantNamesInOrder) {
  // Each list is one export: names in the order the ids class meets them.
  const std::vector<std::vector<std::pair<std::string, std::string>>> exports = {
      {{"Box 1", "BOX_1"}, {"box-1", "BOX_1_1"}, {"BOX_1", "BOX_1_2"}},
      // A material and an instance of one name: the later section suffixes.
      {{"Floor", "FLOOR"}, {"Floor", "FLOOR_1"}},
      // Every character beyond ASCII is one "_", whatever its bytes: a
      // name's UTF-8, and a byte that is no UTF-8 (an older file's).
      {{"W\xC3\xBCrfel", "W_RFEL"},
       {"W\xFCrfel", "W_RFEL_1"},
       {"\xC5\x81\xD0\x96\xF0\x9F\x99\x82", "___"}},
      // No identifier may begin with a digit or be empty.
      {{"3D text", "_3D_TEXT"}, {"3D text", "_3D_TEXT_1"}, {"7", "_7"}},
      {{"", "_"}, {"", "__1"}, {"_", "__2"}},
      // A suffixed form that an earlier name already holds is skipped.
      {{"A_1", "A_1"}, {"a", "A"}, {"A", "A_2"}},
      {{"x.y/z", "X_Y_Z"}, {"$v", "_V"}, {"mixed Case9", "MIXED_CASE9"}},
  };
  KAS3Identifiers identifiers;
  for (const auto& names : exports) {
    identifiers.Clear();
    for (const auto& [name, identifier] : names) {
      SCOPED_TRACE(name);
      EXPECT_EQ(identifiers.MakeAS3Identifier(name), identifier);
    }
  }
}

// Counts every suffix from 1 for each name, as the set alone would.
std::vector<std::string> CountedFromOne(const std::vector<std::string>& bases) {
  std::set<std::string> taken;
  std::vector<std::string> out;
  for (const std::string& base : bases) {
    std::string candidate = base;
    for (unsigned k = 1; taken.count(candidate) != 0; ++k)
      candidate = base + "_" + std::to_string(k);
    taken.insert(candidate);
    out.push_back(candidate);
  }
  return out;
}

TEST(KAS3Identifiers, ResumingTheSuffixSearchGivesWhatCountingFromOneGives) {
  // Names whose suffixed forms are also names of their own, in every order.
  std::vector<std::string> names;
  for (int i = 0; i < 400; ++i) {
    const int pick = (i * 7919) % 13;
    names.push_back(pick < 5    ? "A"
                    : pick < 8  ? "A_" + std::to_string(pick - 4)
                    : pick < 10 ? "A_1_1"
                                : "B");
  }
  KAS3Identifiers identifiers;
  std::vector<std::string> made;
  for (const std::string& name : names) made.push_back(identifiers.MakeAS3Identifier(name));
  EXPECT_EQ(made, CountedFromOne(names));
}

TEST(KAS3Identifiers, AClearedSetGivesTheSameIdentifiersAgain) {
  KAS3Identifiers identifiers;
  const std::string first = identifiers.MakeAS3Identifier("Box");
  EXPECT_EQ(identifiers.MakeAS3Identifier("Box"), "BOX_1");
  identifiers.Clear();
  EXPECT_EQ(identifiers.MakeAS3Identifier("Box"), first);
}

TEST(KAS3Identifiers, AcceptsOnlyClassNamesTheCompilerTakes) {
  for (const char* name : {"MyScene", "_scene", "$s", "Scene_2", "a", "Class", "each", "get"})
    EXPECT_TRUE(KAS3Identifiers::IsValidAS3Identifier(name)) << name;
  for (const char* name : {"", "my scene", "3D", "my-scene", "a.b", "W\xFCrfel", "class", "var",
                           "package", "null", "a\"b", "x;y"})
    EXPECT_FALSE(KAS3Identifiers::IsValidAS3Identifier(name)) << name;
}

}  // namespace
