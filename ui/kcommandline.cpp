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

// The options the application object takes for itself (Qt's, of the
// platforms the program runs on), without their leading '-' or "--":
// whether each is followed by a value.
struct QtOption {
  const char* name;
  bool value;
};
constexpr QtOption QtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"geometry", true},
    {"title", true},
    {"icon", true},
    {"session", true},
    {"style", true},
    {"stylesheet", true},
    {"display", true},
    {"name", true},
    {"visual", true},
    {"qmljsdebugger", true},
    {"reverse", false},
    {"widgetcount", false},
    {"testability", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
};

// How many arguments from `at` a Qt option takes: 0 when it is none.
std::size_t QtOptionLength(const std::vector<std::string>& arguments, std::size_t at) {
  std::string name = arguments[at];
  if (name.rfind("--", 0) == 0) {
    name.erase(0, 2);
  } else if (name.rfind('-', 0) == 0) {
    name.erase(0, 1);
  } else {
    return 0;
  }
  const std::size_t equals = name.find('=');
  const bool joined = equals != std::string::npos;
  if (joined) name.resize(equals);
  for (const QtOption& option : QtOptions) {
    if (name != option.name) continue;
    if (!option.value || joined) return 1;
    return at + 1 < arguments.size() ? 2 : 1;
  }
  return 0;
}

}  // namespace

KCommandLine KCommandLine::Read(const std::vector<std::string>& given, bool skipQtOptions) {
  std::vector<std::string> arguments;
  for (std::size_t i = 0; i < given.size();) {
    const std::size_t length = skipQtOptions ? QtOptionLength(given, i) : 0;
    if (length == 0) arguments.push_back(given[i]);
    i += length == 0 ? 1 : length;
  }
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

KCommandLine KCommandLine::Read(int argc, char** argv, bool skipQtOptions) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    arguments.emplace_back(argv[i]);
  }
  return Read(arguments, skipQtOptions);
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
  // The release's version, as the package names it.
  return std::string("Ombrisk 3D ") + OMBRISK_RELEASE_VERSION_STRING + "\n";
}
