/*
 * Converts shortcut words to text and back. KeyName is the one source of key names: ShortCutToText
 * puts the modifier prefixes before its result, and TextToShortCut searches a table filled from
 * it. A name added there is therefore written and read alike. For example 0x6053 becomes
 * "Shift+Ctrl+S", and "ctrl+shift+s" reads back as 0x6053.
 */
#include "platform/kshortcuttext.h"

#include <array>
#include <cctype>
#include <string_view>

namespace {

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values other than EOF, which a plain char above 0x7F can
    // be, hence the casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Takes the prefix off text when text starts with it, in any letter case.
bool TakePrefix(std::string_view& text, std::string_view prefix) {
  // The length is checked first, so text shorter than the prefix fails without being cut; text
  // changes only on a match.
  if (text.size() < prefix.size() || !SameText(text.substr(0, prefix.size()), prefix)) {
    return false;
  }
  text.remove_prefix(prefix.size());
  return true;
}

}  // namespace

std::string KeyName(int key) {
  using namespace KVirtualKey;
  if (key >= '0' && key <= '9') return std::string(1, static_cast<char>(key));
  if (key >= 'A' && key <= 'Z') return std::string(1, static_cast<char>(key));
  // F5 is 0x74, and 0x74 - 0x70 + 1 gives 5.
  if (key >= F1 && key <= F24) return "F" + std::to_string(key - F1 + 1);
  if (key >= Numpad0 && key <= Numpad0 + 9) return "Num " + std::to_string(key - Numpad0);
  switch (key) {
    case Back:
      return "BkSp";
    case Tab:
      return "Tab";
    case Clear:
      return "Clear";
    case Return:
      return "Enter";
    // Shift, Control and Menu here are key codes (0x10 to 0x12), not the modifier bits of
    // KShortCut.
    case Shift:
      return "Shift";
    case Control:
      return "Ctrl";
    case Menu:
      return "Alt";
    case Pause:
      return "Pause";
    case Capital:
      return "Caps Lock";
    case Escape:
      return "Esc";
    case Space:
      return "Space";
    case Prior:
      return "PgUp";
    case Next:
      return "PgDn";
    case End:
      return "End";
    case Home:
      return "Home";
    case Left:
      return "Left";
    case Up:
      return "Up";
    case Right:
      return "Right";
    case Down:
      return "Down";
    case Snapshot:
      return "Print Screen";
    case Insert:
      return "Ins";
    case Delete:
      return "Del";
    case Apps:
      return "Application";
    case Multiply:
      return "Num *";
    case Add:
      return "Num +";
    case Subtract:
      return "Num -";
    case Decimal:
      return "Num .";
    case Divide:
      return "Num /";
    case NumLock:
      return "Num Lock";
    case Scroll:
      return "Scroll Lock";
    case Semicolon:
      return ";";
    case Equal:
      return "=";
    case Comma:
      return ",";
    case Minus:
      return "-";
    case Period:
      return ".";
    case Slash:
      return "/";
    case Grave:
      return "`";
    case BracketLeft:
      return "[";
    case Backslash:
      return "\\";
    case BracketRight:
      return "]";
    case Quote:
      return "'";
    default:
      return std::string();
  }
}

std::string ShortCutToText(std::uint16_t shortCut) {
  const std::string name = KeyName(KShortCut::KeyOf(shortCut));
  // Without this, a nameless key held with Ctrl would give a bare "Ctrl+".
  if (name.empty()) return name;
  std::string text;
  if (shortCut & KShortCut::Shift) text += "Shift+";
  if (shortCut & KShortCut::Ctrl) text += "Ctrl+";
  if (shortCut & KShortCut::Alt) text += "Alt+";
  return text + name;
}

std::uint16_t TextToShortCut(const std::string& text) {
  std::string_view rest(text);
  std::uint16_t modifiers = 0;
  // Each pass takes one prefix, so the order is free and a repeated modifier only sets its bit
  // again. The plus sign is part of the prefix: a bare "Shift" is left over and read as the key of
  // that name.
  for (;;) {
    if (TakePrefix(rest, "Shift+")) {
      modifiers |= KShortCut::Shift;
    } else if (TakePrefix(rest, "^") || TakePrefix(rest, "Ctrl+")) {
      modifiers |= KShortCut::Ctrl;
    } else if (TakePrefix(rest, "Alt+")) {
      modifiers |= KShortCut::Alt;
    } else {
      break;
    }
  }
  // Modifiers with no key after them, such as "Ctrl+" or "^", are no shortcut.
  if (rest.empty()) return KShortCut::None;
  // The names are built once; the first key of a name wins.
  static const std::array<std::string, 256> names = [] {
    std::array<std::string, 256> all;
    // Entries below 8 stay empty, and the index is the virtual key itself.
    for (int key = 8; key < 256; ++key) all[key] = KeyName(key);
    return all;
  }();
  for (int key = 8; key < 256; ++key) {
    // The rest must match a whole name; spaces count, so "Num 5" is found and "Num5" is not.
    if (!names[key].empty() && SameText(names[key], rest)) {
      return static_cast<std::uint16_t>(modifiers | key);
    }
  }
  return KShortCut::None;
}
