// The scripted screenshot: wait for the chart to settle, ask the shell for one
// capture, write it as PNG, close.
#include <png.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/state.hpp"
#include "platform/files.hpp"

namespace app::state {
namespace {

// The chart has settled a margin after its entry animation has ended;
// counted from the animation's start.
constexpr double kSettleMarginSecs = 0.2;
constexpr double kSettleSecs = kEntryAnimationSecs + kSettleMarginSecs;
constexpr std::uint32_t kSettleFrames = 4;  // frames past the settle time
constexpr int kDeflateLevel = 6;

// Bytes gathered before they go to the file (libpng hands over a few at a time).
constexpr std::size_t kOutputBufferBytes = 64 * 1024;

struct PngFailure {
  std::string message;
};

// The output: a buffer in front of a file that is written whole or not at
// all; failures carry the system's own text.
struct PngOutput {
  platform::OutputFile file;
  std::vector<std::uint8_t> buffer;
  PngFailure* failure = nullptr;
};

void on_png_error(png_structp png, png_const_charp message) {
  PngFailure& failure = *static_cast<PngFailure*>(png_get_error_ptr(png));
  if (failure.message.empty()) failure.message = message ? message : "PNG error";
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Hands the buffer to the file; false, with the system's message noted, on
// failure.
bool drain(PngOutput& out) {
  std::optional<std::string> error =
      platform::write_output_file(out.file, out.buffer.data(), out.buffer.size());
  out.buffer.clear();
  if (!error) return true;
  out.failure->message = std::move(*error);
  return false;
}

// png_error leaves by longjmp: nothing with a destructor may be alive here.
void on_png_write(png_structp png, png_bytep data, png_size_t length) {
  PngOutput& out = *static_cast<PngOutput*>(png_get_io_ptr(png));
  out.buffer.insert(out.buffer.end(), data, data + length);
  if (out.buffer.size() >= kOutputBufferBytes && !drain(out)) png_error(png, "Write Error");
}

// The whole buffer goes out when the file is finished.
void on_png_flush(png_structp) {}

// The failure line's start, and what it adds when the file itself was being
// written (a folder that refuses new files) and may now hold a part.
constexpr std::string_view kShotFailed = "截圖存檔失敗：";
constexpr std::string_view kPartlyWritten = "（檔案可能只寫了一部分）";

// Writes the file; returns the error text, empty on success. A failure at
// any point, the last write and the rename included, is an error, and the
// name then keeps what it held before: a file cut short is no picture.
std::string write_png(const std::string& path, const CapturedImage& image) {
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != std::size_t{image.width} * image.height * 4)
    return "Invalid image size";
  PngFailure failure;
  PngOutput out;
  out.failure = &failure;
  if (std::optional<std::string> error = platform::open_output_file(path, out.file)) return *error;
  out.buffer.reserve(kOutputBufferBytes);
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    platform::discard_output_file(out.file);
    return "out of memory";
  }
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &out, on_png_write, on_png_flush);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, kDeflateLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < image.height; ++y)
      png_write_row(png, image.pixels.data() + std::size_t{y} * image.width * 4);
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  if (failure.message.empty() && drain(out)) {
    if (std::optional<std::string> error = platform::commit_output_file(out.file))
      failure.message = std::move(*error);
  }
  if (!failure.message.empty() && out.file.in_place) failure.message += kPartlyWritten;
  platform::discard_output_file(out.file);
  return failure.message;
}

}  // namespace

void report_shot_failure(std::string_view why) {
  std::string line(kShotFailed);
  line.append(why);
  line += '\n';
  // Standard output may be the very pipe that broke (--shot /dev/stdout).
  if (std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && std::fflush(stdout) == 0)
    return;
  std::clearerr(stdout);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void save_screenshot_png(const std::string& path, const std::shared_ptr<std::atomic<bool>>& done,
                         const CapturedImage& image,
                         const std::shared_ptr<std::atomic<bool>>& saved) {
  const std::string error = write_png(path, image);
  if (!error.empty()) {
    report_shot_failure(error);
  } else if (saved) {
    saved->store(true);
  }
  done->store(true);
}

void screenshot_step(App& app, FrameRequests& requests, double now) {
  if (!app.shot_path) return;
  if (app.shot_done->load()) {
    requests.close = true;
    return;
  }
  // While a scan runs, its own repaint every 50 ms keeps the frames coming:
  // frames at once would take a core from the scan the run waits for.
  if (!app.scan) requests.repaint_now();
  if (!app.result) return;
  if (!(now - app.anim_start > kSettleSecs)) return;
  if (app.shot_requested) return;
  if (++app.shot_frames < kSettleFrames) return;
  app.shot_requested = true;
  auto request = std::make_shared<ScreenshotRequest>();
  request->callback = [path = *app.shot_path, done = app.shot_done,
                       saved = app.shot_saved](std::shared_ptr<const CapturedImage> image) {
    save_screenshot_png(path, done, *image, saved);
  };
  requests.screenshot = std::move(request);
}

}  // namespace app::state
