#pragma once

#include <string>

// Appends printf-style text to `out`: the publisher's text files are built
// from format strings, their line ends written as "\r\n".
__attribute__((format(printf, 2, 3))) void AppendFormat(std::string& out, const char* format, ...);
