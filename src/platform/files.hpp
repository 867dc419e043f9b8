// Opening files by their UTF-8 path text.
//
// Windows reads narrow paths in the ANSI code page, so a path with
// characters outside it would name another file: there the text is turned
// into UTF-16 and opened through the wide call.
#pragma once

#include <cstdio>
#include <string_view>

namespace platform {

// fopen of the path text with a mode such as "wb"; null (errno set) on failure.
std::FILE* open_file(std::string_view path, const char* mode);

}  // namespace platform
