#include "ui/kuserfolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Variable(const KUserFolders::Environment& environment, const char* name) {
  const auto found = environment.variables.find(name);
  return found == environment.variables.end() ? std::string() : found->second;
}

// The path without "." and ".." steps or a trailing separator.
fs::path Clean(const fs::path& path) {
  fs::path clean = path.lexically_normal();
  if (!clean.has_filename() && clean != clean.root_path()) clean = clean.parent_path();
  return clean;
}

bool IsFolder(const fs::path& path) {
  std::error_code ignored;
  return fs::is_directory(path, ignored);
}

// A home the program may write under: absolute, not the root, there.
bool UsableHome(const std::string& path) {
  const fs::path home = Clean(path);
  return home.is_absolute() && home != home.root_path() && IsFolder(home);
}

std::string Home(const KUserFolders::Environment& environment) {
  const std::string variable = Variable(environment, "HOME");
  if (UsableHome(variable)) return Clean(variable).string();
  if (UsableHome(environment.accountHome)) return Clean(environment.accountHome).string();
  return {};
}

// $NAME when absolute (and not the root), else the home's folder; empty without either.
fs::path BaseFolder(const KUserFolders::Environment& environment, const char* name,
                    const fs::path& home, const char* underHome) {
  const fs::path variable = Clean(Variable(environment, name));
  if (variable.is_absolute() && variable != variable.root_path()) return variable;
  if (home.empty()) return {};
  return home / underHome;
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs: "$HOME/..." or an
// absolute path, in double quotes, a backslash taking the next character
// as it is. Found is false when the file does not name it; the result is
// empty when its value cannot be used.
fs::path DocumentsEntry(const fs::path& file, const fs::path& home, bool& found) {
  found = false;
  std::ifstream in(file);
  std::string line;
  fs::path result;
  while (std::getline(in, line)) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, 18, "XDG_DOCUMENTS_DIR=") != 0) continue;
    at += 18;
    found = true;
    result.clear();
    if (at >= line.size() || line[at] != '"') continue;
    std::string value;
    bool closed = false;
    for (std::size_t i = at + 1; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value += line[i];
      }
    }
    if (!closed) continue;
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      if (!home.empty()) result = (home / value.substr(value.size() > 5 ? 6 : 5));
    } else if (fs::path(value).is_absolute()) {
      result = value;
    }
    // The last entry of the file counts, as the shell that reads it has it.
  }
  return result.empty() ? result : Clean(result);
}

}  // namespace

KUserFolders::Environment KUserFolders::Environment::Current() {
  Environment environment;
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
    if (const char* value = std::getenv(name); value != nullptr) {
      environment.variables[name] = value;
    }
  }
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  passwd entry{};
  passwd* result = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
      result != nullptr && result->pw_dir != nullptr) {
    environment.accountHome = result->pw_dir;
  }
  return environment;
}

KUserFolders KUserFolders::Resolve(const Environment& environment) {
  KUserFolders folders;
  folders.home = Home(environment);
  folders.data = BaseFolder(environment, "XDG_DATA_HOME", folders.home, ".local/share");
  folders.state = BaseFolder(environment, "XDG_STATE_HOME", folders.home, ".local/state");
  const fs::path config = BaseFolder(environment, "XDG_CONFIG_HOME", folders.home, ".config");
  bool named = false;
  fs::path documents;
  if (!config.empty()) documents = DocumentsEntry(config / "user-dirs.dirs", folders.home, named);
  if (!named && !folders.home.empty()) documents = folders.home / "Documents";
  // user-dirs.dirs turns a folder off by naming the home for it.
  if (!documents.empty() && documents != folders.home) {
    std::error_code ignored;
    if (IsFolder(documents))
      folders.documents = documents;
    else if (fs::exists(fs::status(documents, ignored)))
      folders.documentsInTheWay = documents;
  }
  return folders;
}

void KUserFolders::SetHomeForTheRun() {
  const Environment environment = Environment::Current();
  if (UsableHome(Variable(environment, "HOME"))) return;
  const std::string home = Home(environment);
  if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
}
