#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/kfileproblem.h"

// The Flash player that a published page plays its movie in: no browser
// has the plug-in any more, so the page loads the web build of the player
// the program carries (the folder the movie preview plays from). Of that
// folder a current browser needs only a part, the script, one core script
// and one WebAssembly module (the others serve browsers without
// WebAssembly's extensions), with the player's licences; the folder's list
// file names them, one a line. Publish copies them into the folder
// "ruffle" beside the page; the page sets the player up and loads its
// script from there.
class KPagePlayer {
 public:
  static constexpr const char* FolderName = "ruffle";
  static constexpr const char* ScriptName = "ruffle.js";
  static constexpr const char* ListName = "page-files.txt";

  // The names of the files of `playerFolder` that a page needs, as its list
  // gives them (empty lines skipped). False, with the file and its problem
  // in `failure`, when the list cannot be read, a line is no plain file
  // name, a file it names is not a file of the folder, or the script is not
  // among them.
  static bool PageFiles(const std::filesystem::path& playerFolder, std::vector<std::string>& names,
                        KFileFailure& failure);

  // Whether `copy` is a regular file that holds the bytes of `original`.
  static bool SameFile(const std::filesystem::path& original, const std::filesystem::path& copy);
};
