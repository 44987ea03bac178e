// Publishes a built movie with its page for the player tests:
//
//   publish_page_writer <folder> <movie.swf> <file name> fixed|resizing <width> <height> <RRGGBB>
//
// writes <folder>/<file name>'s movie (a copy of movie.swf) and page as the
// Publish command does, and prints the page's file name.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "publish/kpublishcommands.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "usage: %s <folder> <movie.swf> <file name> fixed|resizing <width> <height> "
                 "<RRGGBB>\n",
                 argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const std::string source = argv[2];
  KPageValues values;
  values.enableResizing = std::string(argv[4]) == "resizing";
  values.width = std::atoi(argv[5]);
  values.height = std::atoi(argv[6]);
  values.background = static_cast<int>(std::strtol(argv[7], nullptr, 16));
  std::filesystem::create_directories(folder);
  const KPublishResult result =
      KPublishCommands::Publish(folder / argv[3], values, [&](std::vector<std::uint8_t>& bytes) {
        std::ifstream in(source, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return in.good() || in.eof();
      });
  if (!result.named || !result.pageWritten || !result.movieWritten) {
    std::fprintf(stderr, "publishing failed:\n%s", result.failures.c_str());
    return 1;
  }
  std::printf("%s\n", result.paths.page.filename().c_str());
  return 0;
}
