// Facts about the machine and the running process.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Number of processors the system reports; 0 when it cannot tell.
unsigned processor_count();

// Faults in the pages of [memory, memory + bytes) now, as writing them would,
// without changing what they hold: later writes, made under a lock, then do
// not stop for the system. A hint: nothing happens where the system has no
// such call (Linux before 5.14, Windows).
void populate_memory(void* memory, std::size_t bytes);

// Address space of bytes that nothing else will take, none of it usable
// yet; nullptr when the system refuses. Memory in it never moves.
void* reserve_address_space(std::size_t bytes);

// Makes [memory, memory + bytes) of a reservation usable, zero-filled until
// written (whole pages; memory page-aligned); false when the system refuses.
bool commit_memory(void* memory, std::size_t bytes);

// Gives a whole reservation back.
void release_address_space(void* memory, std::size_t bytes);

// Gives the system back the memory the process has freed but its allocator
// still holds (glibc keeps freed blocks in its arenas, mapped): called once a
// large scan result is dropped, so that the window shrinks with it.
void return_freed_memory();

// The machine's physical memory in bytes; 0 when the system does not say.
std::uint64_t physical_memory_bytes();

// The temporary folder the system names (TMPDIR, else /tmp, on Linux;
// GetTempPathW on Windows), whether or not it exists.
std::filesystem::path temp_folder();

// Creates the one folder, none of its missing ancestors; an existing folder
// counts as made. On failure, the system's own words for the error.
std::optional<std::string> create_folder(const std::filesystem::path& folder);

// The id of this process.
std::uint32_t process_id();

// A calendar date in local time.
struct LocalDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

// Last-write date of the running program's file, in local time; none when the
// file or its metadata cannot be read.
std::optional<LocalDate> program_file_date();

// True when the process runs with administrator rights (root on Linux).
bool is_elevated();

// Windows: every library loaded from now on by name (the window system's,
// OpenGL's, the title bar's) comes from the system folder, never from this
// program's folder or the current one, where anybody may have put a DLL of
// that name. Called first thing in main. Nothing to do on Linux.
void load_libraries_from_system_folder_only();

// A span of the steady clock in seconds: whole seconds plus the rest, in
// single precision; 0 for an empty or negative span.
inline float seconds_of(std::chrono::steady_clock::duration span) {
  if (span <= std::chrono::steady_clock::duration::zero()) return 0.0f;
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(span);
  const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(span - whole);
  return static_cast<float>(whole.count()) + static_cast<float>(rest.count()) / 1e9f;
}

}  // namespace platform
