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
// a console or on Linux, where the caller writes the bytes itself.
bool write_to_console(std::string_view utf8_text);

// Gives a windowed program somewhere to write its report: standard output and
// error stay where they are when they were handed over (redirected to a file
// or a pipe, or a console already there); otherwise they go to the console of
// the program that started this one, when it has one. Nothing on Linux.
void attach_report_output();

// Tells the person who started the program why it cannot go on: the line on
// standard error (on Windows the handle it was handed, else the console of
// the program that started it). A windowed program with neither (started
// from Explorer) shows it in a message box instead, when may_wait allows it
// to wait for one; otherwise the line is lost.
void report_failure(std::string_view line, bool may_wait);

}  // namespace platform
