#pragma once

#include <Qt>
#include <cstdint>

class QKeyEvent;

// Qt names a key by what it types: Shift+[ arrives as '{', Shift+6 as '^',
// Ctrl+` as QuoteLeft. The program's shortcuts and key handlers take the
// key itself (the virtual key of platform/kshortcuttext.h), whatever the
// modifiers: these map Qt's key onto it, taking a shifted character of a US
// keyboard back to its key. 0 for a key the program has no virtual key for.
int VirtualKeyOfQtKey(int qtKey, Qt::KeyboardModifiers modifiers);

// The shortcut word of a key press: its virtual key with the Shift, Ctrl and
// Alt bits of the modifiers held. 0 when the key has no virtual key.
std::uint16_t ShortCutOfKeyEvent(const QKeyEvent& event);
