// Stands in for a system DLL (dwmapi.dll, opengl32.dll) planted beside a
// copy of veloran.exe: once loaded into a process it leaves
// "{its own name}-loaded.txt" beside itself. It exports the functions that
// veloran.exe would import from either DLL, each doing nothing, so that a
// program importing them at load time starts and the mark tells.
#include <windows.h>
#include <wchar.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t path[MAX_PATH + 16];
  const DWORD got = GetModuleFileNameW(self, path, MAX_PATH);
  if (got == 0 || got >= MAX_PATH) return TRUE;
  wchar_t* dot = wcsrchr(path, L'.');
  if (dot == NULL) dot = path + got;
  wcscpy(dot, L"-loaded.txt");
  const HANDLE mark = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
  return TRUE;
}

// Every export of planted_library.def.
__declspec(dllexport) HRESULT planted_function(void) { return E_NOTIMPL; }
