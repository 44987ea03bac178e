#pragma once

#include <string>
#include <vector>

// The program's command line, "ombrisk3d [DOCUMENT]": the scene document to
// open, or --help (-h) or --version, whose texts go to standard output and
// end the run before a display is needed. An argument that starts with '-'
// and names no file is an option the program does not know: the run ends
// with the error on standard error and no window.
class KCommandLine {
 public:
  enum class Action { Run, Help, Version, Error };

  // The exit status of an unknown option, as other command-line programs
  // have it for a wrong use.
  static constexpr int kUsageStatus = 2;

  // Reads the arguments after the program's name. --help or --version
  // anywhere wins over the rest; otherwise the first unknown option is the
  // error, and the first other argument is the document (more are left
  // alone). With skipQtOptions the options the application object would
  // take for itself (-platform offscreen, -style=fusion, --reverse ...) are
  // passed over, as they are when it has taken them out (where there is no
  // display to make it).
  static KCommandLine Read(const std::vector<std::string>& arguments, bool skipQtOptions = false);
  // The same for main's arguments.
  static KCommandLine Read(int argc, char** argv, bool skipQtOptions = false);

  Action action = Action::Run;
  // The document to open once the window is up; empty for none.
  std::string document;
  // What the run says on standard error for Error, ending with a newline.
  std::string error;

  // The texts of --help and --version, ending with a newline.
  static std::string HelpText();
  static std::string VersionText();
};
