#pragma once

#include <filesystem>
#include <map>
#include <string>

// The user's folders the program writes in, after the desktop's rules
// (XDG base directories and user-dirs.dirs), resolved from an environment
// that tests can make:
// - home: $HOME when it is an absolute path other than the root, otherwise
//   the account's home (the password database's); only a folder that
//   exists. Empty when neither is one: the program then writes nothing
//   that would need it.
// - documents: XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs
//   (~/.config when that is not set to an absolute path), "$HOME/Documents"
//   when the file does not name it; only a folder that exists, and never
//   the home itself (how user-dirs.dirs turns a folder off). Empty when
//   there is none.
// - documentsInTheWay: that folder's path when something that is not a
//   folder (a file) is there in its place, documents then being empty;
//   else empty.
// - data: $XDG_DATA_HOME, or ~/.local/share.
// - state: $XDG_STATE_HOME, or ~/.local/state.
// An XDG variable counts only as an absolute path other than the root;
// without a home a folder
// under it is empty, never a folder at the file system's root.
struct KUserFolders {
  // What the folders are resolved from: the variables HOME,
  // XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_STATE_HOME (a missing key is an
  // unset variable), and the account's home.
  struct Environment {
    std::map<std::string, std::string> variables;
    std::string accountHome;
    // The running process's.
    static Environment Current();
  };

  std::filesystem::path home;
  std::filesystem::path documents;
  std::filesystem::path documentsInTheWay;
  std::filesystem::path data;
  std::filesystem::path state;

  static KUserFolders Resolve(const Environment& environment);
  // The folders of the running process.
  static KUserFolders Current() { return Resolve(Environment::Current()); }

  // When HOME is not a usable home and the account has one, sets HOME to
  // it, so that the libraries the program starts find the same home. Must
  // run before the application object and any thread.
  static void SetHomeForTheRun();
};
