// Machine and process facts on Linux.
#include "platform/system.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace platform {

unsigned processor_count() { return std::thread::hardware_concurrency(); }

void return_freed_memory() { malloc_trim(0); }

void populate_memory(void* memory, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  if (bytes == 0) return;  // the usual case: called once per folder listed
  // madvise takes whole pages: from the page that holds the first byte.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<std::uintptr_t>(memory) / page * page;
  const auto to = reinterpret_cast<std::uintptr_t>(memory) + bytes;
  madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)memory;
  (void)bytes;
#endif
}

void* reserve_address_space(std::size_t bytes) {
  // No access and no commitment: the system counts a page once it is committed.
  void* at = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return at == MAP_FAILED ? nullptr : at;
}

bool commit_memory(void* memory, std::size_t bytes) {
  return mprotect(memory, bytes, PROT_READ | PROT_WRITE) == 0;
}

void release_address_space(void* memory, std::size_t bytes) { munmap(memory, bytes); }

std::uint64_t physical_memory_bytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
}

std::filesystem::path temp_folder() {
  const char* named = std::getenv("TMPDIR");
  return named && *named ? std::filesystem::path(named) : std::filesystem::path("/tmp");
}

std::optional<std::string> create_folder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0777) == 0) return std::nullopt;
  const int err = errno;
  struct stat st;
  if (err == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return std::nullopt;
  return std::string(std::strerror(err));
}

std::uint32_t process_id() { return static_cast<std::uint32_t>(getpid()); }

// The dynamic linker searches no program folder unless told to.
void load_libraries_from_system_folder_only() {}

std::optional<LocalDate> program_file_date() {
  struct stat st;
  if (stat("/proc/self/exe", &st) != 0) return std::nullopt;
  struct tm local;
  if (localtime_r(&st.st_mtime, &local) == nullptr) return std::nullopt;
  return LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool is_elevated() { return geteuid() == 0; }

}  // namespace platform
