#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest name an import gives a scene object, in bytes.
inline constexpr std::size_t MaxImportNameLength = 1024;

// A name from a model file as the scene takes it: made UTF-8 (bytes that are
// no part of valid UTF-8 taken as the Western code page's characters),
// control characters (below 32, and 127) removed, then cut to
// MaxImportNameLength bytes, never inside a character.
std::string CleanImportName(std::string_view name);

// Paths of model files and of the images they name. Both separators count,
// whichever comes last, so that a name written in a model file never keeps
// a folder part (a\b/../../x gives x).

// The part after the last backslash or slash, else the whole path; empty
// when that part names no file: nothing, "." or "..".
std::string ImportFileName(std::string_view path);
// The path without the extension of its last part (a dot after the last
// separator; a dot in a folder name is none), followed by suffix.
std::string ImportReplaceExtension(std::string_view path, std::string_view suffix);
// The file's name without folder and extension: the name of the group of an
// imported file and of its single mesh (C:\models\bracket.stl gives
// bracket).
std::string ImportBaseName(std::string_view path);
// Whether the path's last part ends in the extension (".stl"), in any case.
bool ImportHasExtension(std::string_view path, std::string_view extension);
