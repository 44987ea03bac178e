#pragma once

#include <string>

class QMenu;
class QMenuBar;

// Appends a menu to a menu bar under a title without a mnemonic: a single
// '&' is dropped ("&File" shows "File"), "&&" stays a plain '&'. A mnemonic
// would give the menu bar an Alt+letter shortcut of its own, and Qt fires
// nothing on a key two shortcuts claim, so a title "&File" would leave
// neither the menu nor an action with Alt+F working.
QMenu* AddMenuTitle(QMenuBar* bar, const std::string& title);
