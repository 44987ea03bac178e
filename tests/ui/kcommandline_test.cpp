// How the program reads its arguments: help and version wherever they
// stand, the document, and options it does not know.

#include "ui/kcommandline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = KCommandLine::Action;

TEST(KCommandLineTest, ReadsTheDocumentHelpVersionAndUnknownOptions) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string document;
    std::string option;  // named in the error
  };
  const std::vector<Case> cases = {
      {{}, Action::Run, "", ""},
      {{"a box.omb"}, Action::Run, "a box.omb", ""},
      {{"first.omb", "second.omb"}, Action::Run, "first.omb", ""},
      {{"--help"}, Action::Help, "", ""},
      {{"-h"}, Action::Help, "", ""},
      {{"--version"}, Action::Version, "", ""},
      {{"--version", "--help"}, Action::Version, "", ""},
      {{"--bogus", "--help"}, Action::Help, "", ""},
      {{"scene.omb", "--verbose"}, Action::Error, "", "--verbose"},
      {{"-x", "scene.omb"}, Action::Error, "", "-x"},
      {{"-"}, Action::Error, "", "-"},
      {{"--help=all"}, Action::Error, "", "--help=all"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += "[" + argument + "]";
    SCOPED_TRACE(shown);
    const KCommandLine line = KCommandLine::Read(c.arguments);
    EXPECT_EQ(line.action, c.action);
    if (c.action == Action::Run) EXPECT_EQ(line.document, c.document);
    if (c.action == Action::Error) {
      EXPECT_EQ(line.error, "ombrisk3d: unknown option '" + c.option +
                                "'\nTry 'ombrisk3d --help' for what the program accepts.\n");
    } else {
      EXPECT_EQ(line.error, "");
    }
  }
}

// Where there is no display to take them out, the application object's own
// options are passed over with their values, in each of their forms; what
// is left is read as before.
TEST(KCommandLineTest, PassesOverQtsOwnOptionsWhenAsked) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string document;
  };
  const std::vector<Case> cases = {
      {{"-platform", "offscreen", "a.omb"}, Action::Run, "a.omb"},
      {{"--platform", "xcb", "-style=fusion", "-reverse", "a.omb"}, Action::Run, "a.omb"},
      {{"-stylesheet", "s.qss", "--qwindowgeometry", "800x600", "a.omb"}, Action::Run, "a.omb"},
      {{"-display"}, Action::Run, ""},
      {{"-style", "fusion", "--bogus"}, Action::Error, ""},
      {{"-platformx", "a.omb"}, Action::Error, ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += "[" + argument + "]";
    SCOPED_TRACE(shown);
    const KCommandLine line = KCommandLine::Read(c.arguments, true);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.document, c.document);
  }
  EXPECT_EQ(KCommandLine::Read({"-platform", "offscreen"}).action, Action::Error);
}

// Every line of the help fits a terminal of 80 columns.
TEST(KCommandLineTest, TheHelpFitsAnEightyColumnTerminal) {
  const std::string help = KCommandLine::HelpText();
  ASSERT_EQ(help.back(), '\n');
  std::size_t start = 0;
  while (start < help.size()) {
    const std::size_t end = help.find('\n', start);
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
