/*
 * Checks that a question is answered by the handler installed last, and with false while no
 * handler is installed.
 */
#include "core/kmessages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KMessages, QuestionGoesToTheInstalledHandler) {
  SetQuestionHandler(nullptr);
  EXPECT_FALSE(ShowQuestion("Close shape?"));

  std::string asked;
  void* seenOwner = nullptr;
  int owner = 0;
  // The lambda holds references to the locals above, so it has to be replaced before this test
  // returns.
  SetQuestionHandler([&](const std::string& text, void* window) {
    asked = text;
    seenOwner = window;
    return true;
  });
  EXPECT_TRUE(ShowQuestion("Open shape?", &owner));
  EXPECT_EQ(asked, "Open shape?");
  EXPECT_EQ(seenOwner, &owner);
  EXPECT_TRUE(ShowQuestion("Again?"));
  EXPECT_EQ(seenOwner, nullptr);

  SetQuestionHandler([](const std::string&, void*) { return false; });
  EXPECT_FALSE(ShowQuestion("Close shape?"));
  SetQuestionHandler(nullptr);
  EXPECT_FALSE(ShowQuestion("Close shape?"));
}

}  // namespace
