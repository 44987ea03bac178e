#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What the page of a published movie takes from the scene's parameters.
struct KPageValues {
  int width = 640;     // the stage: width + offset X
  int height = 300;    // height + offset Y
  int background = 0;  // 0xRRGGBB
  bool enableResizing = false;
};

// The XHTML page that embeds a published movie, the script "createflash.js"
// it uses when the movie fills the browser window, and the empty black page
// of Test movie. Every line ends in CR LF. The page's head sets up and loads
// the Flash player copied beside it (KPagePlayer), which takes the page's
// object and embed elements over, and its own script (KPageWatch) names
// what keeps the movie from playing there. The movie is named by its file
// name only, so page and movie belong in one folder; the name is
// percent-encoded as an address and then escaped for the HTML attribute or
// JavaScript string that holds it.
class KHtmlPage {
 public:
  static constexpr const char* ScriptFileName = "createflash.js";

  static std::string MainPageText(const std::string& movieFileName, const KPageValues& values);
  static std::string EmptyPageText();
  static std::string ScriptText();

  // One file of a page's set: where it goes and its text.
  struct File {
    std::filesystem::path path;
    std::string text;
  };

  // The files of a page, in this order: the empty page at `emptyPagePath`
  // when `writeEmptyPage` is set, the main page at `pagePath` naming the
  // movie by its file name, and "createflash.js" beside the page. They are
  // written together with the movie (KFileWriter::WriteTogether): a page
  // without its script, or its script without the page, plays no movie.
  static std::vector<File> Files(const std::filesystem::path& pagePath,
                                 const std::filesystem::path& moviePath, bool writeEmptyPage,
                                 const std::filesystem::path& emptyPagePath,
                                 const KPageValues& values);
};
