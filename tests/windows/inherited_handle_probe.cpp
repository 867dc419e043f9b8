// Tells whether it inherited a handle: started with the value of a handle to
// a signalled event in its parent, it exits 1 when that value names a
// signalled object here too, else 0 (2 for a bad command line).
#include <windows.h>

#include <cstdint>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  const auto value = static_cast<std::uintptr_t>(std::wcstoull(argv[1], nullptr, 10));
  const HANDLE handle = reinterpret_cast<HANDLE>(value);
  DWORD flags = 0;
  if (!GetHandleInformation(handle, &flags)) return 0;
  return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0 ? 1 : 0;
}
