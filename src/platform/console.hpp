// Text for a person at a console.
//
// Standard output carries UTF-8. A Windows console shows it correctly only
// when it is handed wide characters, so lines meant for the console go
// through here; redirected output (a file, a pipe) stays UTF-8 bytes.
#pragma once

#include <string_view>

namespace platform {

// Writes the UTF-8 text as wide characters when standard output is a console
// (Windows) and returns true; returns false, writing nothing, when it is not
// a console or on POSIX, where the caller writes the bytes itself.
bool write_to_console(std::string_view utf8_text);

// Gives a windowed program somewhere to write its report: standard output and
// error stay where they are when they were handed over (redirected to a file
// or a pipe, or a console already there); otherwise they go to the console of
// the program that started this one, when it has one. Nothing on POSIX.
void attach_report_output();

}  // namespace platform
