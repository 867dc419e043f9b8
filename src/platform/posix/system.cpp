// Machine and process facts on POSIX.
#include "platform/system.hpp"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <thread>

namespace platform {

// Zero when the count cannot be determined; passed on unchanged.
unsigned processor_count() { return std::thread::hardware_concurrency(); }

std::filesystem::path temp_folder() {
  std::error_code ec;
  auto p = std::filesystem::temp_directory_path(ec);
  // Any error of the library lookup falls back to /tmp.
  return ec ? std::filesystem::path("/tmp") : p;
}

std::uint32_t process_id() { return static_cast<std::uint32_t>(getpid()); }

std::optional<LocalDate> program_file_date() {
  struct stat st;
  if (stat("/proc/self/exe", &st) != 0) return std::nullopt;
  struct tm local;
  if (localtime_r(&st.st_mtime, &local) == nullptr) return std::nullopt;
  // The date is the executable's modification time in local time; tm_year counts from 1900 and
  // tm_mon from 0.
  return LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Effective user id 0: running as root counts as elevated.
bool is_elevated() { return geteuid() == 0; }

}  // namespace platform
