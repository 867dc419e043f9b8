// Writing a file whole or not at all, by its UTF-8 path text.
//
// A regular file (or a name not taken yet) is written to a temporary file in
// the same folder, flushed to the disk and then renamed over the target, so
// that the name shows either the old file or the whole new one: a full disk,
// an error or the process ending mid-way never leaves a part under it. Any
// other target (a FIFO, a device such as /dev/stdout) is written to directly.
//
// Windows reads narrow paths in the ANSI code page, so there every path is
// turned into UTF-16 and handed to the wide calls. Errors are the system's own
// words: strerror on Linux, FormatMessageW of the Win32 error on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A file being written: open_output_file fills it, commit_output_file or
// discard_output_file ends it.
struct OutputFile {
  std::intptr_t handle = -1;  // the system's handle (a descriptor, a HANDLE); -1 when closed
  std::string target;         // the path asked for (UTF-8)
  std::string temporary;      // the file written and renamed; empty when writing the target itself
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

// Closes the file and removes the temporary file: the target stays as it
// was. Does nothing to a file that is closed already.
void discard_output_file(OutputFile& file);

// The temporary file's name beside target: target, a dot, 16 random hex
// digits and ".tmp".
std::string temporary_file_name(std::string_view target);

}  // namespace platform
