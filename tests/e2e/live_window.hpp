// The real program's window while a test works with it: the environment it
// runs in, the X tools the test drives it with (xdotool, xclip, xwd), and
// pictures of the window as it is on screen, pop-ups and pointer hover
// included.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "child_process.hpp"
#include "png_file.hpp"
#include "xvfb_display.hpp"

#ifndef VELORAN_XDOTOOL
#define VELORAN_XDOTOOL ""
#endif
#ifndef VELORAN_XCLIP
#define VELORAN_XCLIP ""
#endif
#ifndef VELORAN_XWD
#define VELORAN_XWD ""
#endif

namespace e2e {

// veloran's environment on display: the software renderer, no Wayland, and
// in a sanitizer build no leak check (the GL and X libraries keep
// allocations made through dlopen to the end of the process; our own code's
// leaks are checked by the headless suites).
std::vector<std::pair<std::string, std::string>> veloran_env(const XvfbDisplay& display);

// One run of an X tool (argv[0] its path) on display, for a few seconds at most.
ProgramRun x_tool(const XvfbDisplay& display, const std::vector<std::string>& argv);

// The first window whose title starts with "Veloran", or none.
std::optional<std::string> find_window(const XvfbDisplay& display);

// The window's pixels as the X server holds them (xwd), rows from the top;
// none when the capture fails.
std::optional<PngImage> capture_window(const XvfbDisplay& display, const std::string& window);

// The vertical centre of the first side-list row in a picture of the
// window, from the first run of one colour as long as a row's accent strip.
std::optional<int> first_row_centre(const PngImage& picture);

}  // namespace e2e
