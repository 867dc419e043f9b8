// Working with the real program's window on a private X server: the
// environment it runs in, the pointer and keyboard tools (xdotool), finding
// its window, reading the screen as Xvfb shows it, and where the side list's
// rows lie in a picture.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "child_process.hpp"
#include "png_file.hpp"
#include "running_program.hpp"
#include "xvfb_display.hpp"

namespace e2e {

// veloran's environment on display: the software renderer, no Wayland, and
// under a sanitizer no leak check (the GL and X libraries keep allocations
// made through dlopen to the end of the process), with extra set on top.
std::vector<std::pair<std::string, std::string>> window_env(
    const XvfbDisplay& display, const std::vector<std::pair<std::string, std::string>>& extra = {});

// A tool (xdotool, xclip) run to its end on display.
ProgramRun tool(const XvfbDisplay& display, const std::vector<std::string>& argv);

// The first window whose title starts with "Veloran", or none.
std::optional<std::string> find_window(const XvfbDisplay& display, const std::string& xdotool);

// Waits up to deadline for the program's window while it runs.
std::optional<std::string> wait_for_window(const XvfbDisplay& display, const std::string& xdotool,
                                           RunningProgram& program, std::chrono::seconds deadline);

// The vertical centre of the first side-list row in a picture of the window,
// from the first run of one colour as long as a row's accent strip.
std::optional<int> first_row_centre(const PngImage& png);

// The whole content of a file (a program's log).
std::string text_of(const std::filesystem::path& file);

// The screen of a display started with a framebuffer folder, as Xvfb holds
// it (a 24-bit screen of 32-bit pixels, the XWD file's image data).
struct Screen {
  std::uint32_t width = 0, height = 0, bytes_per_line = 0;
  std::vector<std::uint8_t> pixels;  // empty when the file could not be read
  // The colour at (x, y), or none outside the screen.
  std::optional<Rgb> at(std::uint32_t x, std::uint32_t y) const;
};
Screen read_screen(const std::filesystem::path& framebuffer_folder);

// Waits up to limit for the screen to differ from before; true when it did.
bool screen_changes(const std::filesystem::path& framebuffer_folder, const Screen& before,
                    std::chrono::milliseconds limit);

// Waits up to limit until the screen stays the same for quiet; the screen
// then, or empty when it never settled.
Screen settled_screen(const std::filesystem::path& framebuffer_folder, std::chrono::milliseconds quiet,
                      std::chrono::seconds limit);

}  // namespace e2e
