#include "publish/kpublishcommands.h"

#include <system_error>

#include "core/kprogress.h"
#include "publish/kfilewriter.h"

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
                                         const KPageValues& values, const KPublishBytes& movie) {
  KPublishResult result;
  result.named = KPublishNames::DerivePublishPaths(chosen, result.paths);
  if (!result.named) return result;
  // The movie is made before anything is written; then the movie and its
  // page replace the old pair together, or neither does.
  std::vector<std::uint8_t> bytes;
  bool made = false;
  {
    KProgress::Part making(0.0, 0.8);
    made = KProgress::Step(0.0) && movie && movie(bytes);
  }
  // A publish cancelled before its files are written writes none.
  if (!KProgress::Step(0.8)) return result;
  if (!made) {
    result.failures += result.paths.movie.string() + ": the movie could not be made\n";
    return result;
  }
  const std::string page = KHtmlPage::MainPageText(result.paths.movie.filename().string(), values);
  result.movieWritten =
      KFileWriter::WritePair(result.paths.movie, bytes, result.paths.page, page, &result.failures);
  if (!result.movieWritten) return result;
  // The script is the same for every page: an old one serves the new page.
  std::string reason;
  result.pageWritten =
      KFileWriter::Write(result.paths.page.parent_path() / KHtmlPage::ScriptFileName,
                         KHtmlPage::ScriptText(), &reason);
  if (!result.pageWritten) result.failures += reason + "\n";
  KProgress::Step(1.0);
  return result;
}

bool KPublishCommands::TestMovie(const std::filesystem::path& temporaryFolder,
                                 const KPageValues& values, const KPublishBytes& movie,
                                 const std::function<void(const KTestMoviePaths&)>& preview) {
  const KTestMoviePaths paths = KPublishNames::TestMoviePaths(temporaryFolder);
  std::string failures;
  if (!MakeAndWrite(paths.movie, movie, failures)) return false;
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
