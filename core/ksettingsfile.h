#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/koptions.h"

// The settings file "Ombrisk3D.xml": the shortcut of every action of the
// main window, the four recent documents, the options and the publish and
// open/save folders. The file is read once at start and written whole at
// exit and after the options and shortcut dialogs.
//
// The unit works on plain data so that it does not depend on the window:
// the caller fills a KSettings from its actions (in the order of the action
// list), its recent-file items and the options, and copies the result back.
// Shortcuts are the 16-bit words of the platform's shortcut text codec,
// which the caller hands in as two functions.
struct KSettingsAction {
  std::string name;
  std::uint16_t shortCut = 0;
  // An action whose tag is not 0 is not written (the objects-list change
  // action is marked so); reading matches actions by name alone.
  int tag = 0;
};

struct KSettings {
  std::vector<KSettingsAction> actions;
  std::array<std::string, 4> recent;  // Reopen0 .. Reopen3, empty for an empty slot
  KOptions options;                   // the snap switch is neither read nor written
  std::string publishDirectory;
  std::string openSaveDirectory;
};

class KSettingsFile {
 public:
  using TextToShortCutFunction = std::uint16_t (*)(const std::string& text);
  using ShortCutToTextFunction = std::string (*)(std::uint16_t shortCut);

  // Files larger than this are refused unread.
  static constexpr std::size_t MaxFileSize = 1 << 20;

  KSettingsFile(TextToShortCutFunction textToShortCut, ShortCutToTextFunction shortCutToText)
      : textToShortCut_(textToShortCut), shortCutToText_(shortCutToText) {}

  // Reads the file into settings. False, with settings untouched, when the
  // file is missing, unreadable, too large or not well-formed XML. A root of
  // another name applies nothing (true). Otherwise its parts are applied in
  // document order; a value that cannot be converted ends the reading there,
  // and what was applied before stays (true). Nothing is shown to the user.
  bool Load(const std::string& path, KSettings& settings) const;
  // The same over bytes in memory: text in UTF-8 (a byte-order mark may
  // say UTF-16); in a value, a byte that is no part of valid UTF-8 is taken
  // as Windows-1252 (older versions wrote their paths so), and that value
  // alone is decoded so. Character references to characters an XML
  // document cannot hold, and such characters standing raw in the file,
  // are dropped. A value's exact bytes, where the writer stored them beside
  // it, are taken as long as they match the value.
  bool Parse(const char* data, std::size_t size, KSettings& settings) const;

  // Writes the whole file atomically: on any failure the old file stays as
  // it was and a line goes to the log (false); nothing is shown.
  bool Save(const std::string& path, const KSettings& settings) const;
  // The text that Save writes: a well-formed XML document in UTF-8 whatever
  // the values hold. A value that cannot stand in its attribute byte for
  // byte (bytes that are no UTF-8, as a path from an older disk has them,
  // control characters, tabs and line ends) is written there as far as it
  // can be, bytes that are no UTF-8 as U+FFFD, and whole in the attribute
  // "<name>Bytes" beside it, every byte outside printable ASCII, and '%',
  // as '%' and two hexadecimal digits; Parse gives the same bytes back.
  std::string Text(const KSettings& settings) const;

  // The recent documents a window writes when the file may hold another
  // window's list: `ours` is the window's, `asRead` the file's as the window
  // last read or wrote it, `inFile` the file's now. The documents the window
  // has put first since come first, then the file's list, then the rest of
  // the window's; no path twice, empty slots last. With the file unchanged
  // the result is `ours`.
  using RecentList = std::array<std::string, 4>;
  static RecentList MergeRecent(const RecentList& ours, const RecentList& asRead,
                                const RecentList& inFile);

 private:
  TextToShortCutFunction textToShortCut_;
  ShortCutToTextFunction shortCutToText_;
};
