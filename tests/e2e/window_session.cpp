#include "window_session.hpp"

#include <cstdlib>
#include <fstream>
#include <thread>

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto kToolLimit = 10s;
constexpr auto kPollPause = 100ms;
constexpr auto kScreenPollPause = 20ms;

// Where the side list's rows are found in a picture of the window: the
// accent strip of a row is 4 points wide at the panel's 8-point margin and
// spans the row's 27 points less 3 at each end.
constexpr std::uint32_t kStripX = 10;
constexpr std::uint32_t kStripMinRun = 19;  // 21 points, less what the rounded ends take
constexpr std::uint32_t kStripMaxRun = 23;
const Rgb kPanelFill{26, 26, 32};

// XWD: a header of big-endian 32-bit fields (its size first, the colour
// count the 20th), the window name, the colour map (12 bytes a colour), then
// the image.
constexpr std::size_t kXwdWidthField = 4;
constexpr std::size_t kXwdHeightField = 5;
constexpr std::size_t kXwdBitsPerPixelField = 11;
constexpr std::size_t kXwdBytesPerLineField = 12;
constexpr std::size_t kXwdColourCountField = 19;
constexpr std::size_t kXwdColourBytes = 12;

std::uint32_t big_endian_at(const std::string& data, std::size_t field) {
  const std::size_t at = field * 4;
  if (data.size() < at + 4) return 0;
  const auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + k])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> window_env(
    const XvfbDisplay& display, const std::vector<std::pair<std::string, std::string>>& extra) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::pair<std::string, std::string>> env = {
      {"DISPLAY", display.name()},
      {"LIBGL_ALWAYS_SOFTWARE", "1"},
      {"WAYLAND_DISPLAY", ""},
      {"ASAN_OPTIONS", std::string(asan ? asan : "") + (asan ? ":" : "") + "detect_leaks=0"}};
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

ProgramRun tool(const XvfbDisplay& display, const std::vector<std::string>& argv) {
  return run_program(argv, {{"DISPLAY", display.name()}}, kToolLimit);
}

std::optional<std::string> find_window(const XvfbDisplay& display, const std::string& xdotool) {
  const ProgramRun run = tool(display, {xdotool, "search", "--name", "^Veloran"});
  const std::string id = run.out.substr(0, run.out.find('\n'));
  if (run.exit_code != 0 || id.empty()) return std::nullopt;
  return id;
}

std::optional<std::string> wait_for_window(const XvfbDisplay& display, const std::string& xdotool,
                                           RunningProgram& program, std::chrono::seconds deadline) {
  std::optional<std::string> window;
  for (const auto end = std::chrono::steady_clock::now() + deadline;
       !window && program.running() && std::chrono::steady_clock::now() < end;) {
    window = find_window(display, xdotool);
    if (!window) std::this_thread::sleep_for(kPollPause);
  }
  return window;
}

std::optional<int> first_row_centre(const PngImage& png) {
  std::uint32_t y = 0;
  while (y < png.height) {
    const Rgb c = png.at(kStripX, y);
    std::uint32_t end = y + 1;
    while (end < png.height && png.at(kStripX, end) == c) ++end;
    const std::uint32_t run = end - y;
    if (!(c == kPanelFill) && run >= kStripMinRun && run <= kStripMaxRun) return static_cast<int>((y + end) / 2);
    y = end;
  }
  return std::nullopt;
}

std::string text_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string data;
  if (!in) return data;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size <= 0) return data;
  data.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(data.data(), size);
  data.resize(static_cast<std::size_t>(in.gcount()));
  return data;
}

std::optional<Rgb> Screen::at(std::uint32_t x, std::uint32_t y) const {
  if (x >= width || y >= height) return std::nullopt;
  const std::size_t i = std::size_t{y} * bytes_per_line + std::size_t{x} * 4;
  if (i + 3 > pixels.size()) return std::nullopt;
  return Rgb{pixels[i + 2], pixels[i + 1], pixels[i]};  // blue, green, red, pad: the server's byte order
}

Screen read_screen(const std::filesystem::path& framebuffer_folder) {
  const std::string data = text_of(framebuffer_folder / "Xvfb_screen0");
  Screen s;
  const std::size_t header = big_endian_at(data, 0);
  const std::size_t image = header + big_endian_at(data, kXwdColourCountField) * kXwdColourBytes;
  if (header == 0 || image >= data.size() || big_endian_at(data, kXwdBitsPerPixelField) != 32) return s;
  s.width = big_endian_at(data, kXwdWidthField);
  s.height = big_endian_at(data, kXwdHeightField);
  s.bytes_per_line = big_endian_at(data, kXwdBytesPerLineField);
  s.pixels.assign(data.begin() + static_cast<std::ptrdiff_t>(image), data.end());
  return s;
}

bool screen_changes(const std::filesystem::path& framebuffer_folder, const Screen& before,
                    std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (true) {
    const Screen now = read_screen(framebuffer_folder);
    if (!now.pixels.empty() && now.pixels != before.pixels) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(kScreenPollPause);
  }
}

Screen settled_screen(const std::filesystem::path& framebuffer_folder, std::chrono::milliseconds quiet,
                      std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  Screen last = read_screen(framebuffer_folder);
  auto since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(kScreenPollPause);
    Screen now = read_screen(framebuffer_folder);
    if (now.pixels != last.pixels) {
      last = std::move(now);
      since = std::chrono::steady_clock::now();
    } else if (!last.pixels.empty() && std::chrono::steady_clock::now() - since >= quiet) {
      return last;
    }
  }
  return {};
}

}  // namespace e2e
