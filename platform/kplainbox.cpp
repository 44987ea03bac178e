/*
 * Puts up a message box with plain xcb requests and waits for its answer. Show connects to the
 * server, opens a core font, measures the text that Wrapped has broken into lines, derives the
 * window and button geometry from it, and then creates, describes and maps the window. After that
 * it stays in an event loop that redraws on exposure and returns on an answer. The window, font
 * and drawing context are never freed one by one: they belong to the connection and go when it is
 * closed on leaving Show.
 */
#include "platform/kplainbox.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The keys that press OK (X11 keysyms).
constexpr xcb_keysym_t ReturnKey = 0xff0d;
// The keypad's Enter has a keysym of its own, apart from Return.
constexpr xcb_keysym_t EnterKey = 0xff8d;
constexpr xcb_keysym_t EscapeKey = 0xff1b;
constexpr xcb_keysym_t SpaceKey = 0x0020;

// Pixels. The margin surrounds the text and the button and also separates the two.
constexpr int Margin = 16;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 26;
// In characters. It also keeps a wrapped line below the 255 that one text request can carry.
constexpr std::size_t LineWidth = 72;

// xcb hands out replies and events as malloc'ed blocks that the caller must release with free, not
// delete.
struct Free {
  void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyOf = std::unique_ptr<Reply, Free>;

// Waits for the server's answer. The 0 lets the server create a name it does not know yet, so
// XCB_ATOM_NONE comes back only when the request fails.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const ReplyOf<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply == nullptr ? XCB_ATOM_NONE : reply->atom;
}

// The length is sent with the bytes, so zeros inside the text survive, which WM_CLASS needs.
void SetText(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
             xcb_atom_t type, const std::string& text) {
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                      static_cast<std::uint32_t>(text.size()), text.data());
}

// The keysym of a key without modifiers; 0 when the server does not say.
xcb_keysym_t KeysymOf(xcb_connection_t* connection, xcb_keycode_t code) {
  const ReplyOf<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, code, 1), nullptr));
  if (reply == nullptr || xcb_get_keyboard_mapping_keysyms_length(reply.get()) < 1) return 0;
  // The first keysym of a key is the one it gives without Shift.
  return xcb_get_keyboard_mapping_keysyms(reply.get())[0];
}

// Gives at least one line: an empty text yields one empty line, and "a\n" yields "a" and an empty
// one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// The X server's core font the box draws with: the one every server has.
bool OpenFont(xcb_connection_t* connection, xcb_font_t font) {
  for (const char* name : {"fixed", "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso8859-1"}) {
    // The checked request waits for the verdict, so a missing font shows up here and the same id
    // can be tried with the next name.
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_open_font_checked(connection, font,
                                          static_cast<std::uint16_t>(std::strlen(name)), name));
    if (error == nullptr) return true;
    std::free(error);
  }
  return false;
}

}  // namespace

// With width 11, "hello brave world" becomes "hello brave" and "world": the search for a space
// starts at index 11, one past the last character that fits, so a line may fill the width exactly.
std::string KPlainBox::Wrapped(const std::string& text, std::size_t width) {
  std::string wrapped;
  for (const std::string& paragraph : Lines(text)) {
    if (!wrapped.empty()) wrapped += '\n';
    std::size_t start = 0;
    while (paragraph.size() - start > width) {
      std::size_t cut = paragraph.rfind(' ', start + width);
      // No space within this line: a word longer than the width is cut in the middle. A space at
      // or before start would give an empty line.
      if (cut == std::string::npos || cut <= start) cut = start + width;
      wrapped += paragraph.substr(start, cut - start) + '\n';
      // The space at the break is dropped; after a cut inside a word nothing is skipped.
      start = paragraph[cut] == ' ' ? cut + 1 : cut;
    }
    wrapped += paragraph.substr(start);
  }
  return wrapped;
}

bool KPlainBox::Show(const std::string& caption, const std::string& text,
                     const std::string& display) {
  int screenNumber = 0;
  xcb_connection_t* connection =
      xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
  // xcb_connect returns an object even when it fails, so it is held before the error check and
  // released on each return.
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> held(connection,
                                                                            xcb_disconnect);
  if (xcb_connection_has_error(connection) != 0) return false;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // The screens can only be walked in order; rem reaches 0 when the display names a screen the
  // server does not have.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return false;
  const xcb_screen_t* screen = screens.data;

  const xcb_font_t font = xcb_generate_id(connection);
  if (!OpenFont(connection, font)) return false;
  const ReplyOf<xcb_query_font_reply_t> metrics(
      xcb_query_font_reply(connection, xcb_query_font(connection, font), nullptr));
  if (metrics == nullptr) return false;
  const int ascent = metrics->font_ascent;
  const int lineHeight = metrics->font_ascent + metrics->font_descent + 2;
  // The widest character's advance, so the box is wide enough for a proportional font too; at
  // least 1 against a font that reports none.
  const int charWidth = std::max<int>(1, metrics->max_bounds.character_width);

  const std::vector<std::string> lines = Lines(Wrapped(text, LineWidth));
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  // With 6-pixel characters, a longest line of 40 gives 240 + 32 = 272 pixels; one of 5 gives 30,
  // so the button's 80 decides and the width is 112.
  const int width = std::max(static_cast<int>(longest) * charWidth, ButtonWidth) + 2 * Margin;
  const int textHeight = static_cast<int>(lines.size()) * lineHeight;
  const int height = Margin + textHeight + Margin + ButtonHeight + Margin;
  const int buttonX = (width - ButtonWidth) / 2;
  const int buttonY = Margin + textHeight + Margin;

  const xcb_window_t window = xcb_generate_id(connection);
  // The values must follow the order of the mask's bits: background pixel first, then event mask.
  const std::uint32_t values[] = {
      screen->white_pixel, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS |
                               XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  // Centred on the screen; a box larger than the screen starts at 0 so that its beginning stays
  // visible.
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root,
                    static_cast<std::int16_t>(std::max(0, (screen->width_in_pixels - width) / 2)),
                    static_cast<std::int16_t>(std::max(0, (screen->height_in_pixels - height) / 2)),
                    static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 1,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  // The title is set twice: WM_NAME for older window managers, _NET_WM_NAME for those that read
  // UTF-8.
  SetText(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, caption);
  SetText(connection, window, Atom(connection, "_NET_WM_NAME"), Atom(connection, "UTF8_STRING"),
          caption);
  // WM_CLASS: the instance and the class, each ended by a zero.
  SetText(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
          std::string("ombrisk3d\0Ombrisk3D\0", 20));
  // Announcing this protocol makes the window manager send a message when the user closes the
  // window, instead of cutting the connection. The event loop compares against the same atom.
  const xcb_atom_t deleteWindow = Atom(connection, "WM_DELETE_WINDOW");
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom(connection, "WM_PROTOCOLS"),
                      XCB_ATOM_ATOM, 32, 1, &deleteWindow);
  const xcb_atom_t dialog = Atom(connection, "_NET_WM_WINDOW_TYPE_DIALOG");
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                      Atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dialog);
  // WM_HINTS: the window takes the keyboard (flags: input).
  const std::uint32_t hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS,
                      XCB_ATOM_WM_HINTS, 32, 9, hints);

  const xcb_gcontext_t pen = xcb_generate_id(connection);
  // Again in the order of the mask's bits. The background colour counts too, since image text
  // fills the cells behind its characters.
  const std::uint32_t penValues[] = {screen->black_pixel, screen->white_pixel, font};
  xcb_create_gc(connection, pen, window, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT,
                penValues);
  // Mapped only after the properties are set, because a window manager reads them when the window
  // is mapped.
  xcb_map_window(connection, window);
  // Waiting for an event does not send buffered requests; without the flush the window might never
  // appear.
  xcb_flush(connection);

  // Paints the whole box each time, as the server need not keep what was covered. Text is placed
  // by its baseline, hence the ascent added to the first line's top.
  const auto draw = [&] {
    for (std::size_t i = 0; i < lines.size(); ++i)
      xcb_image_text_8(
          connection, static_cast<std::uint8_t>(std::min<std::size_t>(lines[i].size(), 255)),
          window, pen, Margin,
          static_cast<std::int16_t>(Margin + ascent + static_cast<int>(i) * lineHeight),
          lines[i].c_str());
    const xcb_rectangle_t button = {static_cast<std::int16_t>(buttonX),
                                    static_cast<std::int16_t>(buttonY), ButtonWidth, ButtonHeight};
    xcb_poly_rectangle(connection, window, pen, 1, &button);
    xcb_image_text_8(connection, 2, window, pen,
                     static_cast<std::int16_t>(buttonX + (ButtonWidth - 2 * charWidth) / 2),
                     static_cast<std::int16_t>(buttonY + (ButtonHeight + ascent) / 2 - 1), "OK");
    xcb_flush(connection);
  };
  for (;;) {
    const ReplyOf<xcb_generic_event_t> event(xcb_wait_for_event(connection));
    if (event == nullptr) return true;  // the server went away
    // The top bit marks events sent by another client, as the window manager's close message is;
    // it is masked off so that they match the cases.
    switch (event->response_type & 0x7f) {
      case XCB_EXPOSE:
        draw();
        break;
      case XCB_MAP_NOTIFY:
        // No window manager may give it the keyboard: it takes it.
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        xcb_flush(connection);
        break;
      case XCB_KEY_PRESS: {
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
        // Modifiers are ignored: Shift+Enter answers like Enter.
        const xcb_keysym_t sym = KeysymOf(connection, key->detail);
        if (sym == ReturnKey || sym == EnterKey || sym == EscapeKey || sym == SpaceKey) return true;
        break;
      }
      case XCB_BUTTON_PRESS: {
        const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event.get());
        // Event positions are relative to the window, as the button's are. The right and lower
        // edges are exclusive, and any mouse button counts.
        if (press->event_x >= buttonX && press->event_x < buttonX + ButtonWidth &&
            press->event_y >= buttonY && press->event_y < buttonY + ButtonHeight)
          return true;
        break;
      }
      case XCB_CLIENT_MESSAGE: {
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
        if (message->data.data32[0] == deleteWindow) return true;
        break;
      }
      // Moves and resizes end up here, as do errors of the unchecked requests, which arrive as
      // type 0; none of them ends the box.
      default:
        break;
    }
  }
}
