#pragma once

#include <filesystem>
#include <memory>

#include "ui/kmovieplayer.h"

// The preview's real player (ui/preview/: the web engine, the player's page
// and its server) is a module of its own, loaded the first time a preview
// makes a player and kept to the end of the run. The program itself does
// not link the web engine, whose libraries then cost its start nothing. In
// the build tree the module lies beside the program; installed, in the
// modules' folder (KProgramData::FindModule).
class KWebPlayerModule {
 public:
  static constexpr const char* kFileName = "ombrisk3d-preview.so";
  // The module's one entry: a player for the Flash player's files in
  // `playerFolder` whose control is a child of `parent`, owned by the
  // caller, or null; what it logs goes to `log` one line a call.
  static constexpr const char* kEntryName = "OmbriskCreateWebMoviePlayer";
  using LogLine = void (*)(const char* line);
  using Entry = KMoviePlayer* (*)(QWidget* parent, const char* playerFolder, LogLine log);

  // The module's file: the one set, else as KProgramData::FindModule finds
  // it (an empty path sets it back).
  static std::filesystem::path Path();
  static void SetPath(const std::filesystem::path& path);

  // The preview's factory of the real player: null (logged) when the module
  // cannot be loaded or has no entry, or the player's files are missing
  // from KProgramData::PlayerFolder(). A module that failed to load is
  // tried again the next time.
  static std::unique_ptr<KMoviePlayer> CreatePlayer(QWidget* parent);
};
