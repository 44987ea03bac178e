#pragma once

#include <initializer_list>
#include <span>
#include <string>

// Appends printf-style text to `out`: the publisher's text files are built
// from format strings, their line ends written as "\r\n".
__attribute__((format(printf, 2, 3))) void AppendFormat(std::string& out, const char* format, ...);

// Appends each line followed by "\r\n".
void AppendLines(std::string& out, std::initializer_list<const char*> lines);
void AppendLines(std::string& out, std::span<const char* const> lines);
