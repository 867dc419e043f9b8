// What the window asks of the system around it: a title bar in the colours
// it is given, and the font files that can draw the Traditional Chinese
// interface.
//
// On Windows the title bar is themed through the desktop window manager and
// the fonts come from the Windows font folder; on Linux the title bar is the
// desktop's and the fonts are found through fontconfig by the interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---------------------------------------------------------------------------
// Title bar
// ---------------------------------------------------------------------------

// DwmSetWindowAttribute numbers and values for a dark title bar.
inline constexpr unsigned kDwmDarkModeAttribute = 20;       // DWMWA_USE_IMMERSIVE_DARK_MODE
inline constexpr unsigned kDwmDarkModeAttributeOld = 19;    // the same before Windows 10 20H1
inline constexpr unsigned kDwmCaptionColourAttribute = 35;  // DWMWA_CAPTION_COLOR
inline constexpr unsigned kDwmTextColourAttribute = 36;     // DWMWA_TEXT_COLOR
// An opaque 8-bit sRGB colour of the title bar.
struct TitleBarColour {
  std::uint8_t r = 0, g = 0, b = 0;
};

// A COLORREF: 0x00BBGGRR.
inline constexpr unsigned colorref(TitleBarColour c) {
  return unsigned{c.r} | unsigned{c.g} << 8 | unsigned{c.b} << 16;
}

// Turns the title bar of native_window (an HWND on Windows) dark, with the
// caption and text colours given. Nothing without a handle, and on Linux.
void style_title_bar(void* native_window, TitleBarColour caption, TitleBarColour text);

// ---------------------------------------------------------------------------
// Window system
// ---------------------------------------------------------------------------

// Holds the game-controller library that the window system loads and frees
// (xinput1_4.dll, from the system folder) until the process ends. Under Wine
// a thread of it may still be returning into its code when the window system
// frees it at its end, which faults; on Windows the extra reference is
// harmless. Call before the window system starts. Nothing on Linux.
void hold_controller_library();

// ---------------------------------------------------------------------------
// Interface fonts
// ---------------------------------------------------------------------------

// The Windows font files, in the order they are tried.
inline constexpr std::string_view kWindowsFontFiles[] = {"msjh.ttc", "msjhl.ttc", "mingliu.ttc",
                                                         "msyh.ttc", "simsun.ttc"};

// The folder used when WINDIR is unset or not valid Unicode.
inline constexpr std::string_view kDefaultWindowsFolder = "C:\\Windows";

// The face the pictographs 📁 📄 🛡 are taken from on Windows (Segoe UI
// Symbol, in every Windows since 8), as the Chinese faces lack them.
inline constexpr std::string_view kWindowsSymbolFontFile = "seguisym.ttf";

// "{windir}\Fonts\{file}"; windir absent gives the default folder. A set
// value is used unchanged, even empty or ending in "\".
std::string windows_font_path(const std::optional<std::string>& windir, std::string_view file);

// The candidate paths of the font files above, in their order.
std::vector<std::string> windows_font_paths(const std::optional<std::string>& windir);

// The font files to try for the interface, first readable wins: on Windows
// windows_font_paths of the WINDIR variable; empty on Linux.
std::vector<std::string> interface_font_candidates();

// The symbol face's path: on Windows in the font folder of WINDIR; none on
// Linux (found through fontconfig there).
std::optional<std::string> symbol_font_file();

}  // namespace platform
