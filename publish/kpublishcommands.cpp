#include "publish/kpublishcommands.h"

#include <system_error>

#include "core/kprogress.h"
#include "publish/kfilewriter.h"
#include "publish/kpageplayer.h"

namespace {

bool MakeAndWrite(const std::filesystem::path& path, const KPublishBytes& movie,
                  std::string& failures) {
  std::vector<std::uint8_t> bytes;
  if (!movie || !movie(bytes)) {
    failures += path.string() + ": the movie could not be made\n";
    return false;
  }
  std::string reason;
  if (!KFileWriter::Write(path, bytes, &reason)) {
    failures += reason + "\n";
    return false;
  }
  return true;
}

}  // namespace

KPublishResult KPublishCommands::Publish(const std::filesystem::path& chosen,
                                         const KPageValues& values, const KPublishBytes& movie,
                                         const std::filesystem::path& playerFolder) {
  KPublishResult result;
  result.named = KPublishNames::DerivePublishPaths(chosen, result.paths);
  if (!result.named) return result;
  // Without the player's files the page plays in no browser: nothing is
  // made or written.
  std::vector<std::string> playerFiles;
  std::string reason;
  if (!KPagePlayer::PageFiles(playerFolder, playerFiles, reason)) {
    result.failures += reason + "\n";
    return result;
  }
  // The movie is made before anything is written; then the player's files,
  // the movie and its page replace the old ones together, or none does.
  std::vector<std::uint8_t> bytes;
  bool made = false;
  {
    KProgress::Part making(0.0, 0.7);
    made = KProgress::Step(0.0) && movie && movie(bytes);
  }
  // A publish cancelled before its files are written writes none.
  if (!KProgress::Step(0.7)) return result;
  if (!made) {
    result.failures += result.paths.movie.string() + ": the movie could not be made\n";
    return result;
  }
  const std::string page = KHtmlPage::MainPageText(result.paths.movie.filename().string(), values);
  const std::filesystem::path playerCopy =
      result.paths.page.parent_path() / KPagePlayer::FolderName;
  std::vector<KFileWriter::Part> parts;
  for (const std::string& name : playerFiles)
    if (!KPagePlayer::SameFile(playerFolder / name, playerCopy / name))
      parts.push_back({playerCopy / name, {}, playerFolder / name});
  result.playerFilesCopied = static_cast<int>(parts.size());
  parts.push_back({result.paths.movie, bytes, {}});
  parts.push_back({result.paths.page,
                   std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(page.data()),
                                                 page.size()),
                   {}});
  std::error_code error;
  const bool madeFolder = std::filesystem::create_directory(playerCopy, error);
  if (!std::filesystem::is_directory(playerCopy, error)) {
    result.failures += playerCopy.string() +
                       ": the folder of the Flash player's files cannot be made" +
                       (error ? ": " + error.message() : std::string()) + "\n";
    return result;
  }
  {
    KProgress::Part writing(0.7, 1.0);
    result.movieWritten = KFileWriter::WriteTogether(parts, &result.failures);
  }
  if (!result.movieWritten) {
    // Left as it was found: a folder made for the player goes again.
    if (madeFolder) std::filesystem::remove(playerCopy, error);
    return result;
  }
  // The script is the same for every page: an old one serves the new page.
  result.pageWritten =
      KFileWriter::Write(result.paths.page.parent_path() / KHtmlPage::ScriptFileName,
                         KHtmlPage::ScriptText(), &reason);
  if (!result.pageWritten) result.failures += reason + "\n";
  KProgress::Step(1.0);
  return result;
}

bool KPublishCommands::TestMovie(const std::filesystem::path& temporaryFolder,
                                 const KPageValues& values, const KPublishBytes& movie,
                                 const std::function<void(const KTestMoviePaths&)>& preview,
                                 std::string* failures) {
  const KTestMoviePaths paths = KPublishNames::TestMoviePaths(temporaryFolder);
  std::string reasons;
  if (!MakeAndWrite(paths.movie, movie, reasons)) {
    if (failures != nullptr) *failures += reasons;
    return false;
  }
  KHtmlPage::Save(paths.page, paths.movie, true, paths.emptyPage, values);
  if (preview) preview(paths);
  // Every file the preview was given goes with it: nothing of a test is
  // left in the temporary folder.
  std::error_code ignored;
  std::filesystem::remove(paths.movie, ignored);
  std::filesystem::remove(paths.page, ignored);
  std::filesystem::remove(paths.emptyPage, ignored);
  std::filesystem::remove(paths.page.parent_path() / KHtmlPage::ScriptFileName, ignored);
  return true;
}
