#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/kfileproblem.h"
#include "publish/khtmlpage.h"
#include "publish/kpublishpaths.h"

// Makes the bytes of a published movie (or of the scene data); false, with
// why the publish routine could not make them in the problem, when it
// failed.
using KPublishBytes = std::function<bool(std::vector<std::uint8_t>&, KFileProblem&)>;

// Told, once the files of a publish are known and right before they are
// written, whether any of them is there already: writing them then
// replaces it.
using KPublishWriting = std::function<void(bool replacing)>;

struct KPublishResult {
  // False when the chosen name names no file: nothing was written.
  bool named = false;
  KPublishPaths paths;
  // The movie, its page, createflash.js and the player, all written or
  // none; false: "Error during saving SWF file".
  bool movieWritten = false;
  // How many of the player's files were copied (those the folder did not
  // hold as they are).
  int playerFilesCopied = 0;
  // Why the files were not written: the file that stopped the publish and
  // what is wrong with it (the movie's file when the movie could not be
  // made); none when the publish was cancelled.
  KFileFailure failure;
};

// The file handling of the Publish and Test movie commands; the window's
// part (dialogs, the preview, messages) is the caller's.
class KPublishCommands {
 public:
  // Publish: the movie is made, then the player's files that the page needs
  // (KPagePlayer, from the program's `playerFolder`) go into the folder
  // "ruffle" beside the page, where those that are there already are not
  // copied again, together with the movie, its page and createflash.js
  // (all replace the old ones or none does, a folder made for the player
  // goes again, and a movie that cannot be made, or a player folder without
  // the page's files, writes nothing), under the names KPublishNames
  // derives from the chosen file; `failure` names the file that stopped it
  // and why; `writing` is told whether the files replace any (the player's
  // files that are not copied again aside). The caller stores paths.folder
  // as the publish folder whenever `named` is set.
  static KPublishResult Publish(const std::filesystem::path& chosen, const KPageValues& values,
                                const KPublishBytes& movie,
                                const std::filesystem::path& playerFolder,
                                const KPublishWriting& writing = {});

  // Test movie: the movie, the page, the empty page and createflash.js,
  // written together under the fixed names in `temporaryFolder`; `preview`
  // shows the movie, and once it returns the four files are removed. When
  // the movie cannot be made or one of the files cannot be written, none is
  // (the old ones stay), nothing more happens and the result is false, with
  // the file and its problem in `failure` when it is given. Its progress
  // goes as a publish's (KProgress: the movie made, then the files written
  // to their commit); cancelled, it writes nothing, shows no preview and is
  // false with no failure. An exception of `preview` passes through and
  // leaves the files.
  static bool TestMovie(const std::filesystem::path& temporaryFolder, const KPageValues& values,
                        const KPublishBytes& movie,
                        const std::function<void(const KTestMoviePaths&)>& preview,
                        KFileFailure* failure = nullptr);
};
