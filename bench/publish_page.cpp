// Publish of a small scene (a box and a sphere) with its page and the
// page's Flash player, into a new folder and into one that holds the player
// already, beside the same work done the plainest way in the same run: the
// movie made by the same publisher, the player's files copied with
// copy_file (or compared with a plain read of both) and the movie and page
// written, each file synced as Publish syncs it. Counters: the files of
// the player copied, and what the publish adds beside the page (MB).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/benchruns.h"
#include "core/kprojectioninfo.h"
#include "mesh/kgeometryresourcecreator.h"
#include "publish/khtmlpage.h"
#include "publish/kpageplayer.h"
#include "publish/ksceneheadervalues.h"
#include "publish/kscenepublishcommands.h"
#include "scene/kscene.h"

namespace fs = std::filesystem;

namespace {

const fs::path PlayerFolder = OMBRISK_PLAYER_FOLDER;

struct SmallScene {
  KScene scene{nullptr};
  SmallScene() {
    scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                          nullptr);
    scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeSphere, "Sphere", "", nullptr,
                                                          nullptr);
  }
};

SmallScene& Scene() {
  static SmallScene scene;
  return scene;
}

fs::path Folder(const char* name) {
  return fs::temp_directory_path() / ("ombrisk-publish-page-bench-" + std::to_string(::getpid())) /
         name;
}

void MakeEmpty(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

std::uintmax_t BytesBelow(const fs::path& folder) {
  std::uintmax_t bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) bytes += entry.file_size();
  return bytes;
}

bool PageFiles(benchmark::State& state, std::vector<std::string>& names) {
  KFileFailure why;
  if (KPagePlayer::PageFiles(PlayerFolder, names, why)) return true;
  state.SkipWithError(why.Text().c_str());
  return false;
}

// The publish command's file work and movie, as the window runs it.
void Publish(benchmark::State& state, bool intoNewFolder) {
  std::vector<std::string> names;
  if (!PageFiles(state, names)) return;
  const fs::path folder = Folder(intoNewFolder ? "new" : "kept");
  MakeEmpty(folder);
  KScenePublishCommands commands(Scene().scene);
  KPublishResult result;
  // A folder that has the player: published into once before.
  if (!intoNewFolder) result = commands.Publish(folder / "scene", KProjectionInfo(), PlayerFolder);
  for (auto _ : state) {
    if (intoNewFolder) {
      state.PauseTiming();
      MakeEmpty(folder);
      state.ResumeTiming();
    }
    result = commands.Publish(folder / "scene", KProjectionInfo(), PlayerFolder);
    if (!result.movieWritten) {
      state.SkipWithError(result.failure.Text().c_str());
      break;
    }
  }
  state.counters["player_files_copied"] = result.playerFilesCopied;
  state.counters["added_MB"] = static_cast<double>(BytesBelow(folder)) / 1e6;
  fs::remove_all(folder.parent_path());
}

void BM_Publish(benchmark::State& state) { Publish(state, state.range(0) == 1); }

bool WriteSynced(const fs::path& path, const void* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, data, size) == static_cast<ssize_t>(size) && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

bool SyncFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(fs::file_size(path), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The reference: the same movie, page and player files, written the
// plainest way.
void PlainWrite(benchmark::State& state, bool intoNewFolder) {
  std::vector<std::string> names;
  if (!PageFiles(state, names)) return;
  const fs::path folder = Folder(intoNewFolder ? "plain-new" : "plain-kept");
  MakeEmpty(folder);
  fs::create_directory(folder / KPagePlayer::FolderName);
  for (const std::string& name : names)
    fs::copy_file(PlayerFolder / name, folder / KPagePlayer::FolderName / name);
  KScenePublisher publisher;
  const KPageValues values = KScenePublishCommands::PageValues(Scene().scene.GetParameters());
  std::vector<std::uint8_t> movie;
  for (auto _ : state) {
    if (intoNewFolder) {
      state.PauseTiming();
      MakeEmpty(folder);
      state.ResumeTiming();
    }
    if (!publisher.MakeMovie(Scene().scene, KProjectionInfo(),
                             KSceneHeaderValues::Of(Scene().scene.GetParameters()), movie)) {
      state.SkipWithError(publisher.GetProblem().Text().c_str());
      break;
    }
    const fs::path player = folder / KPagePlayer::FolderName;
    bool ok = true;
    if (intoNewFolder) {
      fs::create_directory(player);
      for (const std::string& name : names) {
        fs::copy_file(PlayerFolder / name, player / name);
        ok = ok && SyncFile(player / name);
      }
    } else {
      for (const std::string& name : names)
        ok = ok && ReadAll(PlayerFolder / name) == ReadAll(player / name);
    }
    const std::string page = KHtmlPage::MainPageText("scene.swf", values);
    const std::string script = KHtmlPage::ScriptText();
    ok = ok && WriteSynced(folder / "scene.swf", movie.data(), movie.size()) &&
         WriteSynced(folder / "scene.html", page.data(), page.size()) &&
         WriteSynced(folder / KHtmlPage::ScriptFileName, script.data(), script.size());
    if (!ok) {
      state.SkipWithError("the plain write failed");
      break;
    }
  }
  state.counters["added_MB"] = static_cast<double>(BytesBelow(folder)) / 1e6;
  fs::remove_all(folder.parent_path());
}

void BM_PlainWrite(benchmark::State& state) { PlainWrite(state, state.range(0) == 1); }

}  // namespace

// Argument 1: into a new folder; 0: into a folder that has the player.
BENCHMARK(BM_Publish)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<2000>);
BENCHMARK(BM_PlainWrite)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::MinTime<2000>);
