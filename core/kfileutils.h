#pragma once

#include <string>

// Version, length and path helpers shared by the model code, the importers
// and the About box. Paths may use the backslash of the original document
// paths or the forward slash; the backslash wins when both are present.

// The version of one of the program's own modules (the running executable),
// four decimal numbers joined by dots as the build sets them, e.g. 1.0.0.0.
// Any other file, and a missing one, has no version: the empty string.
std::string GetFileVersionString(const std::string& path);

// The size of the file in bytes; 0 when it cannot be opened or measured
// (also for a folder). A file of 2 GiB or more reports INT32_MAX.
int GetFileLength(const std::string& path);

// The text after the last backslash, else after the last forward slash,
// else the whole path.
std::string GetFileNameFromPath(const std::string& path);

// The text up to and including the last backslash, else the last forward
// slash, else the empty string.
std::string GetDirectoryFromPath(const std::string& path);

// The text before the last dot (wherever it is, also in a folder name); a
// path without a dot unchanged, unless it names no file (empty, or ending in
// a separator), which gives the empty string.
std::string RemoveFileExtension(const std::string& path);
