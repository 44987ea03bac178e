#pragma once

#include <cstddef>
#include <string>

// A message box of the X server's own means: a window with the words in
// the server's core font and an OK button, drawn without the toolkit, so
// that it needs no more than a connection to the server. It is for words
// that must reach the user where the toolkit cannot start: a start refused
// for want of memory, where a program started from the desktop's menu has
// no terminal to say it on.
class KPlainBox {
 public:
  // Shows the box titled caption on the X server of display (empty: the
  // environment's DISPLAY) until the user presses OK, Enter, Escape or
  // Space or closes it. False, at once, when no X server answers or the
  // server has no font to draw the words with.
  static bool Show(const std::string& caption, const std::string& text,
                   const std::string& display = {});

  // The text broken into lines of at most width characters, at spaces
  // where there are any; a line break of the text stays one.
  static std::string Wrapped(const std::string& text, std::size_t width);
};
