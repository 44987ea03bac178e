// Publishes a movie with its page for the player tests, as the Publish
// command does, with the Flash player's files of <player folder>:
//
//   publish_page_writer <player folder> <folder> <movie.swf> <file name> fixed|resizing <width>
//                       <height> <RRGGBB>
//
// writes <folder>/<file name>'s movie (a copy of movie.swf), page and player,
// with the page's stage and colour given;
//
//   publish_page_writer <player folder> <folder> --scene <file name> fixed|resizing <width>
//                       <height> <offset x> <offset y> <RRGGBB>
//
// publishes an empty scene of those settings over the carried template: its
// movie, its page and the player. Either prints the page's file name.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/kprojectioninfo.h"
#include "publish/kpublishcommands.h"
#include "publish/kscenepublishcommands.h"
#include "scene/kscene.h"

namespace {

int Report(const KPublishResult& result) {
  if (!result.named || !result.movieWritten) {
    std::fprintf(stderr, "publishing failed:\n%s\n", result.failure.Text().c_str());
    return 1;
  }
  std::printf("%s\n", result.paths.page.filename().c_str());
  return 0;
}

int Background(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 16)); }

}  // namespace

int main(int argc, char** argv) {
  const char* program = argv[0];
  const std::filesystem::path player = argc > 1 ? argv[1] : "";
  // The rest as the arguments after the player's folder.
  --argc;
  ++argv;
  const bool scene = argc > 2 && std::string(argv[2]) == "--scene";
  if (argc != (scene ? 10 : 8)) {
    std::fprintf(stderr,
                 "usage: %s <player folder> <folder> <movie.swf> <file name> fixed|resizing "
                 "<width> <height> <RRGGBB>\n"
                 "       %s <player folder> <folder> --scene <file name> fixed|resizing <width> "
                 "<height> <offset x> <offset y> <RRGGBB>\n",
                 program, program);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const bool resizing = std::string(argv[4]) == "resizing";
  std::filesystem::create_directories(folder);

  if (scene) {
    KScene published(nullptr);
    KSceneParameters p = published.GetParameters();
    p.EnableResizing = resizing;
    p.Width = std::atoi(argv[5]);
    p.Height = std::atoi(argv[6]);
    p.OffsetX = std::atoi(argv[7]);
    p.OffsetY = std::atoi(argv[8]);
    p.BackgroundColor = KColor(Background(argv[9]));
    published.SetParameters(p);
    KScenePublishCommands commands(published);
    return Report(commands.Publish(folder / argv[3], KProjectionInfo(), player));
  }

  const std::string source = argv[2];
  KPageValues values;
  values.enableResizing = resizing;
  values.width = std::atoi(argv[5]);
  values.height = std::atoi(argv[6]);
  values.background = Background(argv[7]);
  return Report(KPublishCommands::Publish(
      folder / argv[3], values,
      [&](std::vector<std::uint8_t>& bytes, KFileProblem&) {
        std::ifstream in(source, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return in.good() || in.eof();
      },
      player));
}
