// Windows command lines: how the Microsoft C runtime splits one into
// arguments, and how an argument is written so that it splits back whole.
//
// Windows hands a process one command-line string, not an argument vector.
// The rules are plain string functions over UTF-16, compiled everywhere so
// that they are tested on Linux too; windows/command_line.cpp applies them to
// GetCommandLineW, and the folder link of the self-test uses the quoting to
// start "cmd".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---------------------------------------------------------------------------
// Splitting (the C runtime's rules)
// ---------------------------------------------------------------------------

// The arguments of a command line, the program name (the first element) left
// out. The program name ends at the first space or tab outside double quotes;
// quotes in it only switch quoting, backslashes in it are literal. After it:
// spaces and tabs outside quotes separate arguments; a double quote switches
// quoting and is dropped; inside quotes "" gives one literal quote; 2n
// backslashes before a quote give n backslashes (the quote then switches
// quoting), 2n+1 give n backslashes and a literal quote; other backslashes
// are literal. An empty command line gives no arguments.
std::vector<std::u16string> split_windows_command_line(std::u16string_view line);

// ---------------------------------------------------------------------------
// Quoting (the inverse of the splitting)
// ---------------------------------------------------------------------------

// The argument as it must stand in a command line to come back unchanged:
// as it is when it holds no space, tab or quote and is not empty; otherwise
// between double quotes, with every quote escaped by a backslash and the
// backslashes before a quote (or before the closing quote) doubled.
std::u16string quote_windows_argument(std::u16string_view argument);

// The program name and the arguments, each quoted, separated by one space.
std::u16string join_windows_command_line(std::u16string_view program,
                                         const std::vector<std::u16string>& arguments);

// ---------------------------------------------------------------------------
// The command interpreter's own reading ("cmd /c")
// ---------------------------------------------------------------------------

// The command line that has cmd run exactly one command, mklink /J with the
// two paths: cmd /c mklink /J "link" "target". Between quotes cmd takes
// & | < > ^ ( ) and blanks as they are; none when a path holds what cmd acts
// on even there: a double quote (ends the quotes), "%" (a variable's value)
// or "!" (the same where delayed expansion is turned on).
std::optional<std::u16string> junction_command_line(std::u16string_view link,
                                                    std::u16string_view target);

// ---------------------------------------------------------------------------
// This process (Windows only)
// ---------------------------------------------------------------------------

#ifdef _WIN32
// GetCommandLineW split as above, each argument as UTF-8 text (unpaired
// surrogates become U+FFFD).
std::vector<std::string> command_line_arguments();
#endif

}  // namespace platform
