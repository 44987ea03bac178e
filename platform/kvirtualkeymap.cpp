/*
 * Turns a Qt key event into a shortcut word. ShortCutOfKeyEvent asks VirtualKeyOfQtKey for the key
 * and adds the modifier bits. The key is looked for in stages: the keypad first, then the function
 * and named keys, and last the printable characters, which go back to the US key that types them.
 * Ctrl+Shift+6 arrives as '^', becomes '6' (0x36) and ends as 0x6036.
 */
#include "platform/kvirtualkeymap.h"

#include <QKeyEvent>

#include "platform/kshortcuttext.h"

namespace {

// The key of a character a US keyboard types, shifted or not.
int KeyOfCharacter(int c) {
  using namespace KVirtualKey;
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  // Both characters of a key lead to the same result, so the Shift state is not needed here; it is
  // kept in the modifier bits.
  switch (c) {
    case '!':
      return '1';
    case '@':
      return '2';
    case '#':
      return '3';
    case '$':
      return '4';
    case '%':
      return '5';
    case '^':
      return '6';
    case '&':
      return '7';
    case '*':
      return '8';
    case '(':
      return '9';
    case ')':
      return '0';
    case ';':
    case ':':
      return Semicolon;
    case '=':
    case '+':
      return Equal;
    case ',':
    case '<':
      return Comma;
    case '-':
    case '_':
      return Minus;
    case '.':
    case '>':
      return Period;
    case '/':
    case '?':
      return Slash;
    case '`':
    case '~':
      return Grave;
    case '[':
    case '{':
      return BracketLeft;
    case '\\':
    case '|':
      return Backslash;
    case ']':
    case '}':
      return BracketRight;
    case '\'':
    case '"':
      return Quote;
    case ' ':
      return Space;
    default:
      return 0;
  }
}

// The keypad's own keys, which Qt reports with the keypad modifier.
int KeypadKey(int qtKey) {
  using namespace KVirtualKey;
  // Keypad 5 gives 0x60 + 5 = 0x65, while the 5 of the main row stays 0x35.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return Numpad0 + (qtKey - Qt::Key_0);
  switch (qtKey) {
    case Qt::Key_Asterisk:
      return Multiply;
    case Qt::Key_Plus:
      return Add;
    case Qt::Key_Minus:
      return Subtract;
    // The decimal key types a point or a comma depending on the keyboard layout.
    case Qt::Key_Period:
    case Qt::Key_Comma:
      return Decimal;
    case Qt::Key_Slash:
      return Divide;
    default:
      return 0;
  }
}

}  // namespace

int VirtualKeyOfQtKey(int qtKey, Qt::KeyboardModifiers modifiers) {
  using namespace KVirtualKey;
  if (modifiers & Qt::KeypadModifier) {
    // This must come before the character lookup, which would take the keypad's '*' for the 8 key.
    // Keypad keys without a code of their own, such as Enter or the arrows, return 0 here and go
    // on to the general cases below.
    if (const int key = KeypadKey(qtKey)) return key;
  }
  // Both ranges run without gaps, so the offset carries over: F12 is 0x70 + 11 = 0x7B.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return F1 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace:
      return Back;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; the Shift bit still comes from the event's
    // modifiers.
    case Qt::Key_Backtab:
      return Tab;  // Shift+Tab
    case Qt::Key_Clear:
      return Clear;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Return;
    case Qt::Key_Shift:
      return Shift;
    case Qt::Key_Control:
      return Control;
    case Qt::Key_Alt:
      return Menu;
    case Qt::Key_Pause:
      return Pause;
    case Qt::Key_CapsLock:
      return Capital;
    case Qt::Key_Escape:
      return Escape;
    case Qt::Key_PageUp:
      return Prior;
    case Qt::Key_PageDown:
      return Next;
    case Qt::Key_End:
      return End;
    case Qt::Key_Home:
      return Home;
    case Qt::Key_Left:
      return Left;
    case Qt::Key_Up:
      return Up;
    case Qt::Key_Right:
      return Right;
    case Qt::Key_Down:
      return Down;
    case Qt::Key_Print:
      return Snapshot;
    case Qt::Key_Insert:
      return Insert;
    case Qt::Key_Delete:
      return Delete;
    case Qt::Key_Menu:
      return Apps;
    case Qt::Key_NumLock:
      return NumLock;
    case Qt::Key_ScrollLock:
      return Scroll;
    default:
      break;
  }
  // Qt's keys of printable characters are their Latin-1 codes.
  if (qtKey >= 0x20 && qtKey < 0x7F) return KeyOfCharacter(qtKey);
  // Letters outside ASCII, such as those with an umlaut, end here as well.
  return 0;
}

std::uint16_t ShortCutOfKeyEvent(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  const int key = VirtualKeyOfQtKey(event.key(), modifiers);
  // Returning before the modifiers are added keeps an unknown key at zero; with Ctrl held it would
  // otherwise become 0x4000, a word without a key.
  if (key == 0) return KShortCut::None;
  std::uint16_t shortCut = static_cast<std::uint16_t>(key);
  // Other modifiers, such as Meta or the keypad flag, leave no trace in the word.
  if (modifiers & Qt::ShiftModifier) shortCut |= KShortCut::Shift;
  if (modifiers & Qt::ControlModifier) shortCut |= KShortCut::Ctrl;
  if (modifiers & Qt::AltModifier) shortCut |= KShortCut::Alt;
  return shortCut;
}
