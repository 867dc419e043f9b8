// Writing a file whole or not at all, by its UTF-8 path text.
//
// A regular file (or a name not taken yet) is written to a temporary file in
// the same folder, flushed to the disk and then renamed over the target, so
// that the name shows either the old file or the whole new one: a full disk,
// an error or a signal that ends the process (its handler removes the
// temporary file) never leaves a part under it. Where the folder refuses new
// files, a file that may be written is written in place instead (emptied,
// written, flushed): a failure may then leave a part of it. Any other target
// (a FIFO, a device) and any name under /dev/ or /proc/ is written to
// directly; one that names a descriptor of this process (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N) is written down that very descriptor, so that
// what the file held before stays. On Linux links are followed by the
// kernel, with its rules; a dangling link gets the file it names.
//
// Windows reads narrow paths in the ANSI code page, so there every path is
// turned into UTF-16, in the long-path form where it needs one, and handed to
// the wide calls. Errors are the system's own words: strerror on Linux,
// FormatMessageW of the Win32 error on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/paths.hpp"

namespace platform {

// A file being written: open_output_file fills it, commit_output_file or
// discard_output_file ends it.
struct OutputFile {
  std::intptr_t handle = -1;  // the system's handle (a descriptor, a HANDLE); -1 when closed
  std::string target;         // the path asked for (UTF-8)
  std::string replaced;       // what the temporary file is renamed over: target, or where its link led
  std::string temporary;      // the file written and renamed; empty when writing directly
  bool in_place = false;      // the target's own file is written: a failure may leave a part of it
  bool created = false;       // replaced was made, empty, by this writer: a discard removes it
};

// Opens path for writing. A FIFO without a reader does not block: it fails.
// Nothing on success, else the system's message.
std::optional<std::string> open_output_file(std::string_view path, OutputFile& file);

// Writes all of the bytes. Nothing on success, else the system's message.
std::optional<std::string> write_output_file(OutputFile& file, const std::uint8_t* data,
                                             std::size_t size);

// Flushes the data to the disk, closes the file and renames the temporary
// file over the target. Nothing on success, else the system's message; the
// file is discarded then.
std::optional<std::string> commit_output_file(OutputFile& file);

// Closes the file and removes the temporary file (and a file it made): the
// target stays as it was. Does nothing to a file that is closed already.
void discard_output_file(OutputFile& file);

// Random names tried for the temporary file before giving up.
inline constexpr int kTemporaryNameAttempts = 16;

// The temporary file's name beside target: its name, a dot, 16 random hex
// digits and ".tmp", the name cut short (at a character's start) so that the
// whole fits in 255 bytes, the longest name a folder holds.
std::string temporary_file_name(std::string_view target);

// The form of a Windows path handed to the file calls, by the listing's rule:
// a path that is relative or too long for the plain form is made absolute by
// full_path (GetFullPathNameW) and given the long-path prefix; a device path
// the system gives as \\.\ stays so. The path as given when full_path fails.
template <class FullPathFn>
std::u16string long_file_path(std::u16string_view path, FullPathFn&& full_path) {
  std::u16string given(path);
  if (!pattern_needs_full_path(given)) return given;
  std::u16string absolute;
  if (!full_path(given, absolute)) return given;
  if (absolute.starts_with(u"\\\\.\\")) return absolute;
  return prefix_long_path(absolute);
}

}  // namespace platform
