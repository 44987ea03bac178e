#include "ui/kcommandline.h"

#include <filesystem>
#include <system_error>

#include "core/kversion.h"

namespace {

bool IsHelp(const std::string& argument) { return argument == "--help" || argument == "-h"; }

bool IsVersion(const std::string& argument) { return argument == "--version"; }

// An argument that can only be meant as an option: a leading '-' and no
// file of that name (a document may be called "-scene.omb").
bool IsUnknownOption(const std::string& argument) {
  std::error_code ignored;
  return !argument.empty() && argument[0] == '-' &&
         !std::filesystem::exists(std::filesystem::path(argument), ignored);
}

}  // namespace

KCommandLine KCommandLine::Read(const std::vector<std::string>& arguments) {
  KCommandLine line;
  for (const std::string& argument : arguments) {
    if (IsHelp(argument) || IsVersion(argument)) {
      line.action = IsHelp(argument) ? Action::Help : Action::Version;
      return line;
    }
  }
  for (const std::string& argument : arguments) {
    if (IsUnknownOption(argument)) {
      line.action = Action::Error;
      line.error = "ombrisk3d: unknown option '" + argument +
                   "'\nTry 'ombrisk3d --help' for what the program accepts.\n";
      return line;
    }
    if (line.document.empty()) {
      line.document = argument;
    }
  }
  return line;
}

KCommandLine KCommandLine::Read(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    arguments.emplace_back(argv[i]);
  }
  return Read(arguments);
}

std::string KCommandLine::HelpText() {
  return "Usage: ombrisk3d [DOCUMENT]\n"
         "Opens the Ombrisk 3D editor of animated 3D scenes, which publishes them as\n"
         "Flash movies; with DOCUMENT, an Ombrisk 3D scene (.omb), opens that scene.\n"
         "\n"
         "  -h, --help     show this help and end\n"
         "      --version  show the program's version and end\n"
         "\n"
         "The editor needs a graphical display (X11 or Wayland) with OpenGL 2.1.\n"
         "Its manual opens with Help (F1); \"man ombrisk3d\" says which files it uses.\n";
}

std::string KCommandLine::VersionText() {
  return std::string("Ombrisk 3D ") + OMBRISK_VERSION_STRING + "\n";
}
