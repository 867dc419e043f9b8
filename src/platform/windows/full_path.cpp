#include "platform/windows/full_path.hpp"

#include <windows.h>

namespace platform {

bool full_path_name(const std::u16string& path, std::u16string& absolute) {
  const auto* in = reinterpret_cast<LPCWSTR>(path.c_str());
  DWORD size = GetFullPathNameW(in, 0, nullptr, nullptr);
  // The answer can grow between the two calls (another thread changed the
  // current folder): ask again with the larger size.
  for (int attempt = 0; attempt < 3 && size > 0; ++attempt) {
    absolute.assign(size, u'\0');
    const DWORD got =
        GetFullPathNameW(in, size, reinterpret_cast<LPWSTR>(absolute.data()), nullptr);
    if (got == 0) return false;
    if (got < size) {
      absolute.resize(got);
      return true;
    }
    size = got;
  }
  return false;
}

}  // namespace platform
