#pragma once

#include <cstdint>
#include <string>

// An action's shortcut is one 16-bit word: the virtual key in the low byte
// and the modifiers in the high bits. Zero is no shortcut.
namespace KShortCut {
constexpr std::uint16_t Shift = 0x2000;
constexpr std::uint16_t Ctrl = 0x4000;
constexpr std::uint16_t Alt = 0x8000;
constexpr std::uint16_t Modifiers = Shift | Ctrl | Alt;
constexpr std::uint16_t None = 0;

// The virtual key of a shortcut (its low byte).
constexpr int KeyOf(std::uint16_t shortCut) { return shortCut & 0xFF; }
}  // namespace KShortCut

// The virtual keys the program names.
namespace KVirtualKey {
constexpr int Back = 0x08;
constexpr int Tab = 0x09;
constexpr int Clear = 0x0C;
constexpr int Return = 0x0D;
constexpr int Shift = 0x10;
constexpr int Control = 0x11;
constexpr int Menu = 0x12;  // Alt
constexpr int Pause = 0x13;
constexpr int Capital = 0x14;
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int Prior = 0x21;  // Page Up
constexpr int Next = 0x22;   // Page Down
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int Snapshot = 0x2C;
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
// '0'..'9' and 'A'..'Z' are their own characters.
constexpr int Apps = 0x5D;
constexpr int Numpad0 = 0x60;  // to 0x69
constexpr int Multiply = 0x6A;
constexpr int Add = 0x6B;
constexpr int Subtract = 0x6D;
constexpr int Decimal = 0x6E;
constexpr int Divide = 0x6F;
constexpr int F1 = 0x70;  // to F24, 0x87
constexpr int F12 = 0x7B;
constexpr int F24 = 0x87;
constexpr int NumLock = 0x90;
constexpr int Scroll = 0x91;
// The punctuation keys of a US keyboard.
constexpr int Semicolon = 0xBA;  // ;
constexpr int Equal = 0xBB;      // =
constexpr int Comma = 0xBC;      // ,
constexpr int Minus = 0xBD;      // -
constexpr int Period = 0xBE;     // .
constexpr int Slash = 0xBF;      // /
constexpr int Grave = 0xC0;      // `
constexpr int BracketLeft = 0xDB;
constexpr int Backslash = 0xDC;
constexpr int BracketRight = 0xDD;
constexpr int Quote = 0xDE;  // '
}  // namespace KVirtualKey

// The name of a virtual key as shortcut texts write it: the letter or digit
// itself, "F1" to "F24", "BkSp", "Tab", "Enter", "Esc", "Space", "PgUp",
// "PgDn", "End", "Home", "Left", "Up", "Right", "Down", "Ins", "Del", the
// punctuation keys by their character on a US keyboard ("," "." "[" "]"
// "`" ...), the keypad's keys as "Num 0" ... "Num /". Empty for a key
// without a name.
std::string KeyName(int virtualKey);

// The text of a shortcut: "Shift+", "Ctrl+", "Alt+" in this order, then the
// key's name ("Shift+Ctrl+S"). Empty for no shortcut and for a key without
// a name.
std::string ShortCutToText(std::uint16_t shortCut);

// Reads a shortcut text: the modifiers "Shift+", "Ctrl+" (or "^"), "Alt+" in
// any order and letter case, then a key name in any letter case, looked up
// over the virtual keys 8 to 255. Text that names no key, and the empty
// text, give no shortcut (0).
std::uint16_t TextToShortCut(const std::string& text);
