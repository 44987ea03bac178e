#include "publish/kpublishcommands.h"

#include <system_error>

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
  result.pageWritten =
      KHtmlPage::Save(result.paths.page, result.paths.movie, false, {}, values, &result.failures);
  result.movieWritten = MakeAndWrite(result.paths.movie, movie, result.failures);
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
