#pragma once

class QFont;

// The program's one font. The controls and forms are laid out for an 8
// point sans serif at 96 pixels an inch, a character height of 11 pixels;
// the family is one that every Debian desktop has (fontconfig gives it for
// the usual Windows sans serif families too).
constexpr const char* UiFontFamily = "DejaVu Sans";
constexpr int UiFontPixelHeight = 11;

// The font at that height, bold where asked.
QFont UiFont(bool bold = false);
