// The shortcut text the settings file and the shortcut dialog use, and the
// mapping of Qt's keys onto the keys of the shortcut words.

#include "platform/kshortcuttext.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <cstdint>
#include <string>

#include "platform/kvirtualkeymap.h"

namespace {

using namespace KShortCut;
namespace VK = KVirtualKey;

// A shortcut is one 16-bit word, the key in the low byte and the modifiers in bits above it.
// Several spellings may read as the same word, but each word is written in one way, with the
// modifiers in the order Shift, Ctrl, Alt.
TEST(KShortcutText, ReadsAndWritesTheTable) {
  const struct {
    const char* read;
    std::uint16_t shortCut;
    const char* written;  // as written back
  } cases[] = {
      {"Ctrl+Shift+S", Shift | Ctrl | 'S', "Shift+Ctrl+S"},
      {"Shift+Ctrl+Alt+K", Shift | Ctrl | Alt | 'K', "Shift+Ctrl+Alt+K"},
      {"alt+ctrl+shift+k", Shift | Ctrl | Alt | 'K', "Shift+Ctrl+Alt+K"},
      {"^s", Ctrl | 'S', "Ctrl+S"},
      {"^Shift+z", Shift | Ctrl | 'Z', "Shift+Ctrl+Z"},
      {"alt+f4", Alt | (VK::F1 + 3), "Alt+F4"},
      {"F24", VK::F24, "F24"},
      {"Esc", VK::Escape, "Esc"},
      {"esc", VK::Escape, "Esc"},
      {"Shift+F12", Shift | VK::F12, "Shift+F12"},
      {"6", '6', "6"},
      {"Alt+1", Alt | '1', "Alt+1"},
      {",", VK::Comma, ","},
      {".", VK::Period, "."},
      {"[", VK::BracketLeft, "["},
      {"Shift+]", Shift | VK::BracketRight, "Shift+]"},
      {"Ctrl+`", Ctrl | VK::Grave, "Ctrl+`"},
      {"BkSp", VK::Back, "BkSp"},
      {"Tab", VK::Tab, "Tab"},
      {"Enter", VK::Return, "Enter"},
      {"space", VK::Space, "Space"},
      {"PgUp", VK::Prior, "PgUp"},
      {"PgDn", VK::Next, "PgDn"},
      {"Home", VK::Home, "Home"},
      {"End", VK::End, "End"},
      {"Left", VK::Left, "Left"},
      {"Up", VK::Up, "Up"},
      {"Right", VK::Right, "Right"},
      {"Down", VK::Down, "Down"},
      {"Ins", VK::Insert, "Ins"},
      {"Ctrl+Del", Ctrl | VK::Delete, "Ctrl+Del"},
      {"Num 5", VK::Numpad0 + 5, "Num 5"},
      // Text that names no key, or no key after the modifiers, is none.
      {"Bogus", None, ""},
      {"", None, ""},
      {"Ctrl+", None, ""},
      {"^", None, ""},
      {"Ctrl+Bogus", None, ""},
      {"F25", None, ""},
      {"S+Ctrl", None, ""},
      {" S", None, ""},
  };
  // Writing starts from the expected word, not from the one just read, so each direction is
  // checked on its own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    // For "^Shift+z" the ^ gives Ctrl, "Shift+" adds Shift and z matches 'Z' whatever its case,
    // which is written back as "Shift+Ctrl+Z". Modifiers count only in front of the key, so
    // "S+Ctrl" is None, and blanks are not trimmed, so " S" is None too.
    EXPECT_EQ(TextToShortCut(c.read), c.shortCut);
    EXPECT_EQ(ShortCutToText(c.shortCut), c.written);
  }
}

TEST(KShortcutText, EveryNamedKeyReadsBackAsItself) {
  // The read scans the keys from 8 upwards: a name two keys shared would
  // read back as the first. With each modifier the same.
  int named = 0;
  // The counter is an int because a one-byte one would wrap before reaching 256 and the loop would
  // not end.
  for (int key = 8; key < 256; ++key) {
    // The casts are needed because the list must have a single element type, and Ctrl | Alt is
    // promoted to int.
    for (std::uint16_t modifiers : {std::uint16_t{0}, Shift, std::uint16_t(Ctrl | Alt)}) {
      const auto shortCut = static_cast<std::uint16_t>(modifiers | key);
      const std::string text = ShortCutToText(shortCut);
      // Codes without a name give an empty text, which would read back as None, so they are
      // skipped here.
      if (text.empty()) continue;
      // Counts each key once, not once per modifier set. The total must reach at least 87, one
      // more than the sum below, so the test cannot pass by skipping nearly every key.
      if (modifiers == 0) ++named;
      EXPECT_EQ(TextToShortCut(text), shortCut) << text;
    }
  }
  // Letters, digits, 24 function keys, the keypad, the named and the
  // punctuation keys.
  EXPECT_GT(named, 26 + 10 + 24 + 15 + 11);
  // A key without a name writes nothing, with its modifiers too.
  EXPECT_EQ(ShortCutToText(Ctrl | 0xE5), "");
  // Together with the table's case of an empty text reading as None, this lets an action without a
  // shortcut survive being written and read.
  EXPECT_EQ(ShortCutToText(None), "");
}

// Qt reports the character a key press produces, while a shortcut names the key itself. Shift+[
// arrives as a brace and has to be turned back into the bracket key, with Shift kept in the word.
TEST(KShortcutText, QtKeysMapOntoTheirVirtualKeys) {
  const struct {
    const char* what;
    int qtKey;
    // KeypadModifier helps to choose the key but has no bit in the result: 5 with it becomes
    // Numpad0 + 5, whereas Home with it is still the ordinary Home.
    Qt::KeyboardModifiers modifiers;
    std::uint16_t shortCut;
  } cases[] = {
      {"S", Qt::Key_S, Qt::NoModifier, 'S'},
      {"Ctrl+Shift+S", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, Shift | Ctrl | 'S'},
      {"Shift+[ arrives as {", Qt::Key_BraceLeft, Qt::ShiftModifier, Shift | VK::BracketLeft},
      {"Shift+] arrives as }", Qt::Key_BraceRight, Qt::ShiftModifier, Shift | VK::BracketRight},
      {"Shift+6 arrives as ^", Qt::Key_AsciiCircum, Qt::ShiftModifier, Shift | '6'},
      {"Ctrl+` arrives as QuoteLeft", Qt::Key_QuoteLeft, Qt::ControlModifier, Ctrl | VK::Grave},
      {"Alt+Shift+1 arrives as !", Qt::Key_Exclam, Qt::AltModifier | Qt::ShiftModifier,
       Shift | Alt | '1'},
      {",", Qt::Key_Comma, Qt::NoModifier, VK::Comma},
      {".", Qt::Key_Period, Qt::NoModifier, VK::Period},
      {"Shift+Tab arrives as Backtab", Qt::Key_Backtab, Qt::ShiftModifier, Shift | VK::Tab},
      {"Esc", Qt::Key_Escape, Qt::NoModifier, VK::Escape},
      {"Ctrl+F5", Qt::Key_F5, Qt::ControlModifier, Ctrl | (VK::F1 + 4)},
      {"F24", Qt::Key_F24, Qt::NoModifier, VK::F24},
      {"Enter of the keypad", Qt::Key_Enter, Qt::KeypadModifier, VK::Return},
      {"5 of the keypad", Qt::Key_5, Qt::KeypadModifier, VK::Numpad0 + 5},
      {"* of the keypad", Qt::Key_Asterisk, Qt::KeypadModifier, VK::Multiply},
      {"Home of the keypad", Qt::Key_Home, Qt::KeypadModifier, VK::Home},
      {"Delete", Qt::Key_Delete, Qt::NoModifier, VK::Delete},
      {"a key without a virtual key", Qt::Key_Launch0, Qt::NoModifier, None},
      {"a character beyond ASCII", Qt::Key_Eacute, Qt::NoModifier, None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The event is built by hand and passed straight to the mapping, so no widget or display is
    // needed.
    const QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers);
    // A key that has no counterpart must give None as the whole word, which is what the last two
    // cases check.
    EXPECT_EQ(ShortCutOfKeyEvent(event), c.shortCut);
  }
}

}  // namespace
