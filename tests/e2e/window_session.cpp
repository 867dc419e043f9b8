/*
 * Drives the real program's window on an Xvfb display through outside X tools and reads pictures
 * of it back. Every tool run goes through `tool`, which passes DISPLAY and a time limit; window
 * search, clicks, clipboard and xwd captures are built on it. XWD data, from xwd's output or
 * Xvfb's framebuffer file, is read by its header either into full RGBA images (parse_xwd) or into
 * raw pixel rows of rectangles (xwd_rows) for quick comparison. The waiting helpers poll captures
 * and count a picture as settled once it stays byte-for-byte the same for a quiet span.
 */
#include "window_session.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Each tool run is stopped after this, so a hung xdotool or xwd cannot stall a test.
constexpr auto kToolLimit = 10s;
constexpr auto kPollPause = 100ms;
// Framebuffer reads are file reads rather than process starts, so they are polled more often than
// window captures.
constexpr auto kScreenPollPause = 20ms;
constexpr auto kSettledQuiet = 800ms;  // a picture this long unchanged has settled

// Where the side list's rows are found in a picture of the window: the
// accent strip of a row is 4 points wide at the panel's 8-point margin and
// spans the row's 27 points less 3 at each end.
constexpr std::uint32_t kStripX = 10;
constexpr std::uint32_t kStripMinRun = 19;  // 21 points, less what the rounded ends take
// Two above the 21-point run; with the +1.0 in first_row_centre, max_run is 24 at scale 1.
constexpr std::uint32_t kStripMaxRun = 23;
// A run of this colour is never taken for a row, however long it is.
const Rgb kPanelFill{26, 26, 32};

// XWD files: a header of 25 big-endian 32-bit fields, the window name, the
// colour map, then the pixel rows.
constexpr std::size_t kXwdHeaderFields = 25;
// Positions of the header words used, counted in 32-bit fields from the start.
enum XwdField {
  kHeaderSize = 0,
  kPixmapFormat = 2,
  kWidth = 4,
  kHeight = 5,
  kByteOrder = 7,
  kBitsPerPixel = 11,
  kBytesPerLine = 12,
  kRedMask = 14,
  kGreenMask = 15,
  kBlueMask = 16,
  kColormapEntries = 19,
};
// Only ZPixmap images are read; any other format gives none.
constexpr std::uint32_t kZPixmap = 2;
// Each colour-map entry takes 12 bytes, skipped to reach the pixels.
constexpr std::size_t kXwdColorBytes = 12;

// Most significant byte first; the caller must have at + 4 bytes, e.g. 00 00 01 00 gives 256.
std::uint32_t big_endian(const std::string& d, std::size_t at) {
  return std::uint32_t{static_cast<unsigned char>(d[at])} << 24 |
         std::uint32_t{static_cast<unsigned char>(d[at + 1])} << 16 |
         std::uint32_t{static_cast<unsigned char>(d[at + 2])} << 8 |
         static_cast<unsigned char>(d[at + 3]);
}

// The 8-bit channel under mask in pixel (masks of 8 bits, as on a 24-bit screen).
std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask) {
  // A zero mask would make the shift search below loop without end.
  if (mask == 0) return 0;
  // shift is the mask's lowest set bit: mask 0x00ff0000 gives 16, so pixel 0x00123456 gives 0x12;
  // the cast keeps only 8 bits.
  int shift = 0;
  while (!((mask >> shift) & 1u)) ++shift;
  return static_cast<std::uint8_t>((pixel & mask) >> shift);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> window_env(
    const XvfbDisplay& display, const std::vector<std::pair<std::string, std::string>>& extra) {
  // An existing ASAN_OPTIONS is kept with detect_leaks=0 added after a colon: "halt_on_error=1"
  // becomes "halt_on_error=1:detect_leaks=0"; when unset it is just detect_leaks=0.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::pair<std::string, std::string>> env = {
      {"DISPLAY", display.name()},
      {"LIBGL_ALWAYS_SOFTWARE", "1"},
      {"WAYLAND_DISPLAY", ""},
      {"ASAN_OPTIONS", std::string(asan ? asan : "") + (asan ? ":" : "") + "detect_leaks=0"}};
  // extra comes after the defaults and is appended, not merged, so a repeated name appears twice.
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

testsupport::ProgramRun tool(const XvfbDisplay& display, const std::vector<std::string>& argv) {
  return tool(display.name(), argv);
}

testsupport::ProgramRun tool(const std::string& display_name,
                             const std::vector<std::string>& argv) {
  return testsupport::run_program(argv, {{"DISPLAY", display_name}}, kToolLimit);
}

std::optional<std::string> find_window(const XvfbDisplay& display, const std::string& xdotool) {
  return find_window(display.name(), xdotool);
}

std::optional<std::string> find_window(const std::string& display_name,
                                       const std::string& xdotool) {
  // The title pattern is anchored, so only titles starting with Veloran match; xdotool prints one
  // id per line.
  const testsupport::ProgramRun run = tool(display_name, {xdotool, "search", "--name", "^Veloran"});
  // With no newline, find gives npos and the whole output is taken.
  const std::string id = run.out.substr(0, run.out.find('\n'));
  if (run.exit_code != 0 || id.empty()) return std::nullopt;
  return id;
}

std::optional<std::string> wait_for_window(const XvfbDisplay& display, const std::string& xdotool,
                                           RunningProgram& program, std::chrono::seconds deadline) {
  std::optional<std::string> window;
  // Stops at the first window found, when the program exits, or at the deadline; a program that
  // exits early gives none even with time left.
  for (const auto end = std::chrono::steady_clock::now() + deadline;
       !window && program.running() && std::chrono::steady_clock::now() < end;) {
    window = find_window(display, xdotool);
    // The pause comes only after a miss, so a found window returns at once.
    if (!window) std::this_thread::sleep_for(kPollPause);
  }
  return window;
}

std::optional<int> first_row_centre(const PngImage& png, double scale) {
  // Scaled values are truncated: at scale 1.5, x is 15, min_run 28 and max_run 35.
  const auto x = static_cast<std::uint32_t>(kStripX * scale);
  const auto min_run = static_cast<std::uint32_t>(kStripMinRun * scale);
  const auto max_run = static_cast<std::uint32_t>(kStripMaxRun * scale + 1.0);
  std::uint32_t y = 0;
  // Walks column x downwards in runs of one colour, each pixel visited once.
  while (y < png.height) {
    const Rgb c = png.at(x, y);
    std::uint32_t end = y + 1;
    while (end < png.height && png.at(x, end) == c) ++end;
    const std::uint32_t run = end - y;
    // The first non-panel run of a row's length wins; a run from y 40 to end 61 (21 rows) gives
    // centre 50.
    if (!(c == kPanelFill) && run >= min_run && run <= max_run)
      return static_cast<int>((y + end) / 2);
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
  // A file that cannot be opened, or is empty, gives an empty string.
  if (size <= 0) return data;
  data.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(data.data(), size);
  // Trimmed to what was actually read, in case the file was shorter than tellg reported.
  data.resize(static_cast<std::size_t>(in.gcount()));
  return data;
}

namespace {

// Where the pixels of an XWD image of 32-bit pixels lie, from its header.
struct XwdLayout {
  // start is the byte offset of the first pixel, line the bytes per row as the header gives them.
  std::size_t start = 0, line = 0;
  std::uint32_t width = 0, height = 0;
};

std::optional<XwdLayout> xwd_layout(const std::string& d) {
  if (d.size() < kXwdHeaderFields * 4) return std::nullopt;
  std::uint32_t h[kXwdHeaderFields];
  for (std::size_t i = 0; i < kXwdHeaderFields; ++i) h[i] = big_endian(d, i * 4);
  if (h[kPixmapFormat] != kZPixmap || h[kBitsPerPixel] != 32) return std::nullopt;
  // Pixels follow header_size bytes (the window name included) and the colour map: header 112 with
  // 256 entries puts them at 112 + 3072 = 3184.
  return XwdLayout{std::size_t{h[kHeaderSize]} + std::size_t{h[kColormapEntries]} * kXwdColorBytes,
                   h[kBytesPerLine], h[kWidth], h[kHeight]};
}

// The rows of pixels of the rectangles, each read by read_row(offset, bytes).
template <class ReadRow>
std::optional<PixelRows> xwd_rows(const XwdLayout& xwd, const std::vector<PixelRect>& rects,
                                  ReadRow read_row) {
  PixelRows rows;
  for (const PixelRect& r : rects) {
    // Rectangles are cut at the image's right and bottom edges; one with no width left is skipped.
    const std::uint32_t x1 = std::min(r.x1, xwd.width), y1 = std::min(r.y1, xwd.height);
    if (r.x0 >= x1) continue;
    for (std::uint32_t y = r.y0; y < y1; ++y) {
      std::optional<std::string> row =
          read_row(xwd.start + y * xwd.line + std::size_t{r.x0} * 4, std::size_t{x1 - r.x0} * 4);
      // One failed row read makes the whole result none, never a partial set.
      if (!row) return std::nullopt;
      rows.push_back(std::move(*row));
    }
  }
  return rows;
}

}  // namespace

std::optional<PixelRows> read_screen_rows(const std::filesystem::path& framebuffer_folder,
                                          const std::vector<PixelRect>& rects) {
  // Only the header is read whole; rows are then fetched by seeking, so the rest of the file is
  // not loaded.
  std::ifstream in(framebuffer_folder / "Xvfb_screen0", std::ios::binary);
  std::string header(kXwdHeaderFields * 4, '\0');
  if (!in.read(header.data(), static_cast<std::streamsize>(header.size()))) return std::nullopt;
  const std::optional<XwdLayout> xwd = xwd_layout(header);
  if (!xwd) return std::nullopt;
  return xwd_rows(*xwd, rects,
                  [&](std::size_t at, std::size_t bytes) -> std::optional<std::string> {
                    std::string row(bytes, '\0');
                    in.seekg(static_cast<std::streamoff>(at));
                    if (!in.read(row.data(), static_cast<std::streamsize>(bytes)))
                      return std::nullopt;
                    return row;
                  });
}

std::optional<PixelRows> capture_window_rows(const std::string& display_name,
                                             const std::string& window,
                                             const std::vector<PixelRect>& rects) {
  const testsupport::ProgramRun run = tool(display_name, {VELORAN_XWD, "-id", window, "-silent"});
  const std::optional<XwdLayout> xwd = xwd_layout(run.out);
  // The output must hold every row the header describes before any is cut, so substr never starts
  // past its end.
  if (run.exit_code != 0 || !xwd || run.out.size() < xwd->start + xwd->line * xwd->height)
    return std::nullopt;
  return xwd_rows(*xwd, rects, [&](std::size_t at, std::size_t bytes) {
    return std::optional<std::string>(run.out.substr(at, bytes));
  });
}

std::optional<PngImage> parse_xwd(const std::string& d) {
  if (d.size() < kXwdHeaderFields * 4) return std::nullopt;
  std::uint32_t h[kXwdHeaderFields];
  for (std::size_t i = 0; i < kXwdHeaderFields; ++i) h[i] = big_endian(d, i * 4);
  if (h[kPixmapFormat] != kZPixmap || h[kBitsPerPixel] != 32) return std::nullopt;
  const std::size_t start =
      std::size_t{h[kHeaderSize]} + std::size_t{h[kColormapEntries]} * kXwdColorBytes;
  const std::size_t line = h[kBytesPerLine];
  PngImage image;
  image.width = h[kWidth];
  image.height = h[kHeight];
  // Each row must hold width four-byte pixels and the data every row, or the result is none.
  if (line < std::size_t{image.width} * 4 || d.size() < start + line * image.height)
    return std::nullopt;
  image.rgba.resize(std::size_t{image.width} * image.height * 4);
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::size_t at = start + y * line + std::size_t{x} * 4;
      const auto b = [&](std::size_t k) {
        return std::uint32_t{static_cast<unsigned char>(d[at + k])};
      };
      // byte_order 0 means least significant byte first: bytes 56 34 12 00 give 0x00123456 before
      // the masks pick the channels.
      const std::uint32_t pixel = h[kByteOrder] == 0 ? b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24
                                                     : b(3) | b(2) << 8 | b(1) << 16 | b(0) << 24;
      std::uint8_t* out = &image.rgba[(std::size_t{y} * image.width + x) * 4];
      out[0] = channel(pixel, h[kRedMask]);
      out[1] = channel(pixel, h[kGreenMask]);
      out[2] = channel(pixel, h[kBlueMask]);
      out[3] = 255;
    }
  return image;
}

std::string clipboard(const std::string& display_name) {
  // The exit code is not looked at; the result is only xclip's standard output.
  return tool(display_name,
              {VELORAN_XCLIP, "-selection", "clipboard", "-target", "UTF8_STRING", "-o"})
      .out;
}

void click_row_menu_entry(const std::string& display_name, const std::string& window, int row_y,
                          int entry_offset_y) {
  const std::string x = std::to_string(kRowClickX), y = std::to_string(row_y);
  const std::string entry_x = std::to_string(kRowClickX + kEntryOffsetX),
                    entry_y = std::to_string(row_y + entry_offset_y);
  // One xdotool call chains both steps: a right-click (button 3) at the row, then a left-click
  // (button 1) on the entry, both relative to the window; its result is ignored.
  tool(display_name, {VELORAN_XDOTOOL, "mousemove", "--window", window, x, y, "click", "3",
                      "mousemove", "--window", window, entry_x, entry_y, "click", "1"});
}

std::optional<PngImage> capture_window(const std::string& display_name,
                                       const std::string& window) {
  const testsupport::ProgramRun run = tool(display_name, {VELORAN_XWD, "-id", window, "-silent"});
  // A failed xwd gives none; otherwise parse_xwd decides.
  if (run.exit_code != 0) return std::nullopt;
  return parse_xwd(run.out);
}

std::optional<PngImage> capture_window(const XvfbDisplay& display, const std::string& window) {
  return capture_window(display.name(), window);
}

bool wait_for_settled_rows(const std::string& display_name, const std::string& window,
                           std::chrono::seconds limit) {
  std::optional<PngImage> last;
  auto since = std::chrono::steady_clock::now();
  for (const auto end = since + limit; std::chrono::steady_clock::now() < end;) {
    std::optional<PngImage> now = capture_window(display_name, window);
    const auto at = std::chrono::steady_clock::now();
    // The quiet timer restarts when a capture fails, shows no row, is the first, or differs from
    // the last one.
    if (!now || !first_row_centre(*now) || !last || now->rgba != last->rgba) {
      last = std::move(now);
      since = at;
    } else if (at - since >= kSettledQuiet) {
      return true;
    }
    std::this_thread::sleep_for(kPollPause);
  }
  return false;
}

std::optional<Rgb> Screen::at(std::uint32_t x, std::uint32_t y) const {
  // An empty image has size zero, so every point of it gives none.
  if (x >= image.width || y >= image.height) return std::nullopt;
  return image.at(x, y);
}

Screen read_screen(const std::filesystem::path& framebuffer_folder) {
  Screen s;
  // An unreadable or non-XWD file leaves the image without pixels.
  if (std::optional<PngImage> image = parse_xwd(text_of(framebuffer_folder / "Xvfb_screen0")))
    s.image = std::move(*image);
  return s;
}

bool screen_changes(const std::filesystem::path& framebuffer_folder, const Screen& before,
                    std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (true) {
    const Screen now = read_screen(framebuffer_folder);
    // An empty read, from a missing or unreadable file, is not counted as a change.
    if (!now.image.rgba.empty() && now.image.rgba != before.image.rgba) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(kScreenPollPause);
  }
}

Screen settled_screen(const std::filesystem::path& framebuffer_folder,
                      std::chrono::milliseconds quiet, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  Screen last = read_screen(framebuffer_folder);
  auto since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(kScreenPollPause);
    Screen now = read_screen(framebuffer_folder);
    // Any difference, including to or from an empty read, restarts the quiet span.
    if (now.image.rgba != last.image.rgba) {
      last = std::move(now);
      since = std::chrono::steady_clock::now();
    } else if (!last.image.rgba.empty() && std::chrono::steady_clock::now() - since >= quiet) {
      return last;
    }
  }
  // Past limit without a quiet span the result is a Screen with no pixels.
  return {};
}

}  // namespace e2e
