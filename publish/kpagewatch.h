#pragma once

#include <cstdint>
#include <string>

struct KPageValues;

// The published page's own script, in its head before the player's: it
// watches the movie's start. While the movie is on the way it says so over
// the movie's place, with the bytes that have come (of the size the server
// gives), until the player starts the movie. It says in the movie's place,
// in a sentence, what keeps the movie from playing there: a file the page
// loads that is missing on the site (the player's script, the parts the
// player loads, createflash.js, the movie), refused by the server (its
// status given) or empty; the movie cut short (its bytes fewer than its
// header says, as the bytes the player fetched show: the movie is fetched
// once) or a web page or other text sent in its place; a site's policy that
// forbids WebAssembly or the player's fetches; or a browser the player
// cannot run in (no WebAssembly, or none with the extensions the published
// player is built for; no WebGL), where the player is not started at all.
// Where the player's own message is right (a file that is no movie nor
// text) it is left as it is.
//
// The script is the file pagewatch.js beside this unit, which the build
// carries in the program (g_PageWatchScript). On the page it is in a CDATA
// section inside comments, so that it reads the same to a browser that
// takes the page for HTML and to one that takes it for XHTML.
class KPageWatch {
 public:
  // The script element for the page of the movie at `movieAddress` (the
  // percent-encoded address the page names it by).
  static std::string ScriptElement(const std::string& movieAddress, const KPageValues& values);
};

// The bytes of pagewatch.js.
extern const unsigned char g_PageWatchScript[];
extern const uint32_t g_PageWatchScriptLength;
