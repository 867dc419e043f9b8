// The dark title bar through the desktop window manager, the controller
// library held, and the interface fonts from the Windows font folder.
#include "platform/window_style.hpp"

#include <windows.h>

#include "platform/text.hpp"

namespace platform {
namespace {

// WINDIR as text; none when it is unset or not valid Unicode.
std::optional<std::string> windows_folder_variable() {
  std::wstring value(MAX_PATH, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD got =
        GetEnvironmentVariableW(L"WINDIR", value.data(), static_cast<DWORD>(value.size()));
    if (got == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    if (got < value.size()) {
      value.resize(got);
      break;
    }
    value.assign(got, L'\0');  // got is the size needed, its NUL included
  }
  const std::u16string_view units(reinterpret_cast<const char16_t*>(value.data()), value.size());
  if (!is_valid_utf16(units)) return std::nullopt;
  return utf16_to_utf8(units);
}

using SetWindowAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

// DwmSetWindowAttribute from the system folder's dwmapi.dll, loaded only
// here: imported at load time, it would be looked for beside the program
// first (it is no KnownDLL). None when the system lacks it. The library stays
// loaded, as it would have as an import.
SetWindowAttribute window_attribute_setter() {
  const HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (dwm == nullptr) return nullptr;
  return reinterpret_cast<SetWindowAttribute>(
      reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
}

}  // namespace

void style_title_bar(void* native_window, TitleBarColour caption, TitleBarColour text) {
  if (native_window == nullptr) return;
  const SetWindowAttribute set = window_attribute_setter();
  if (set == nullptr) return;
  const HWND window = static_cast<HWND>(native_window);
  const BOOL dark = TRUE;
  // Older Windows 10 builds know the switch only under its earlier number.
  if (set(window, kDwmDarkModeAttribute, &dark, sizeof dark) != S_OK)
    set(window, kDwmDarkModeAttributeOld, &dark, sizeof dark);
  // Windows 11 only: Windows 10 refuses these two and keeps its own colours.
  const DWORD caption_colour = colorref(caption);
  const DWORD text_colour = colorref(text);
  set(window, kDwmCaptionColourAttribute, &caption_colour, sizeof caption_colour);
  set(window, kDwmTextColourAttribute, &text_colour, sizeof text_colour);
}

void hold_controller_library() {
  // Never freed: the reference lasts to the process end on purpose.
  LoadLibraryExW(L"xinput1_4.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

std::vector<std::string> interface_font_candidates() {
  return windows_font_paths(windows_folder_variable());
}

std::optional<std::string> symbol_font_file() {
  return windows_font_path(windows_folder_variable(), kWindowsSymbolFontFile);
}

}  // namespace platform
