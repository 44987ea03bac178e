#include "publish/kpublishcommands.h"

#include <system_error>

#include "core/kprogress.h"
#include "publish/kfilewriter.h"
#include "publish/kpageplayer.h"

namespace {

std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Why the movie could not be made: the maker's reason, else a general one.
KFileProblem MovieNotMade(const KFileProblem& problem) {
  return problem.IsSet() ? problem : KFileProblem::NotMade("The movie could not be made.");
}

// The share of the progress that the making of the movie takes; writing
// the files takes the rest (some tens of milliseconds beside seconds).
constexpr double MakingShare = 0.95;

// The parts of the page's files, whose texts `files` holds.
void AddPageParts(const std::vector<KHtmlPage::File>& files,
                  std::vector<KFileWriter::Part>& parts) {
  for (const KHtmlPage::File& file : files) parts.push_back({file.path, BytesOf(file.text), {}});
}

// Whether a file (or anything else) stands where one of the parts goes; a
// place that cannot be looked at counts as taken.
bool AnyThere(const std::vector<KFileWriter::Part>& parts) {
  for (const KFileWriter::Part& part : parts) {
    std::error_code error;
    if (std::filesystem::symlink_status(part.path, error).type() !=
        std::filesystem::file_type::not_found)
      return true;
  }
  return false;
}

}  // namespace

KPublishResult KPublishCommands::Publish(const std::filesystem::path& chosen,
                                         const KPageValues& values, const KPublishBytes& movie,
                                         const std::filesystem::path& playerFolder,
                                         const KPublishWriting& writing) {
  KPublishResult result;
  result.named = KPublishNames::DerivePublishPaths(chosen, result.paths);
  if (!result.named) return result;
  // Without the player's files the page plays in no browser: nothing is
  // made or written.
  std::vector<std::string> playerFiles;
  if (!KPagePlayer::PageFiles(playerFolder, playerFiles, result.failure)) return result;
  // The folder the files go into must be there: a name typed into the
  // dialog may give one that is not, and that folder is what the user is
  // told of, with the system's reason.
  const std::filesystem::path folder = result.paths.page.parent_path();
  std::error_code error;
  const std::filesystem::file_status folderStatus = std::filesystem::status(folder, error);
  if (error || !std::filesystem::is_directory(folderStatus)) {
    result.failure = {
        folder.string(),
        KFileProblem::CannotWriteInto(
            (error ? error : std::make_error_code(std::errc::not_a_directory)).message())};
    return result;
  }
  // The movie is made before anything is written; then the player's files,
  // the movie and its page replace the old ones together, or none does.
  std::vector<std::uint8_t> bytes;
  bool made = false;
  KFileProblem unmade;
  {
    KProgress::Part making(0.0, MakingShare);
    made = KProgress::Step(0.0) && movie && movie(bytes, unmade);
  }
  // A publish cancelled before its files are written writes none.
  if (!KProgress::Step(MakingShare)) return result;
  if (!made) {
    result.failure = {result.paths.movie.string(), MovieNotMade(unmade)};
    return result;
  }
  const std::vector<KHtmlPage::File> pageFiles =
      KHtmlPage::Files(result.paths.page, result.paths.movie, false, {}, values);
  const std::filesystem::path playerCopy = folder / KPagePlayer::FolderName;
  std::vector<KFileWriter::Part> parts;
  for (const std::string& name : playerFiles)
    if (!KPagePlayer::SameFile(playerFolder / name, playerCopy / name))
      parts.push_back({playerCopy / name, {}, playerFolder / name});
  result.playerFilesCopied = static_cast<int>(parts.size());
  parts.push_back({result.paths.movie, bytes, {}});
  AddPageParts(pageFiles, parts);
  // The reason of a folder that cannot be made is that of the making; the
  // look that follows keeps an error of its own.
  const bool madeFolder = std::filesystem::create_directory(playerCopy, error);
  const std::error_code making = error;
  std::error_code looking;
  if (!std::filesystem::is_directory(playerCopy, looking)) {
    const std::error_code& first = making ? making : looking;
    result.failure = {playerCopy.string(), KFileProblem::CannotMakeFolder(
                                               first ? first.message() : "it is not a folder")};
    return result;
  }
  if (writing) writing(AnyThere(parts));
  {
    KProgress::Part part(MakingShare, 1.0);
    result.movieWritten = KFileWriter::WriteTogether(parts, &result.failure);
  }
  if (!result.movieWritten) {
    // Left as it was found: a folder made for the player goes again.
    if (madeFolder) std::filesystem::remove(playerCopy, error);
    return result;
  }
  KProgress::Step(1.0);
  return result;
}

bool KPublishCommands::TestMovie(const std::filesystem::path& temporaryFolder,
                                 const KPageValues& values, const KPublishBytes& movie,
                                 const std::function<void(const KTestMoviePaths&)>& preview,
                                 KFileFailure* failure) {
  const KTestMoviePaths paths = KPublishNames::TestMoviePaths(temporaryFolder);
  std::vector<std::uint8_t> bytes;
  KFileProblem unmade;
  bool made = false;
  {
    KProgress::Part making(0.0, MakingShare);
    made = KProgress::Step(0.0) && movie && movie(bytes, unmade);
  }
  // Cancelled, nothing is written and nothing is said.
  if (!KProgress::Step(MakingShare)) return false;
  if (!made) {
    if (failure != nullptr) *failure = {paths.movie.string(), MovieNotMade(unmade)};
    return false;
  }
  // The movie and its pages are there together or not at all.
  const std::vector<KHtmlPage::File> pageFiles =
      KHtmlPage::Files(paths.page, paths.movie, true, paths.emptyPage, values);
  std::vector<KFileWriter::Part> parts = {{paths.movie, bytes, {}}};
  AddPageParts(pageFiles, parts);
  {
    KProgress::Part writing(MakingShare, 1.0);
    if (!KFileWriter::WriteTogether(parts, failure)) return false;
  }
  KProgress::Step(1.0);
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
