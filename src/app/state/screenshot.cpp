// The scripted screenshot: wait for the chart to settle, ask the shell for one
// capture, write it as PNG, close.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.hpp"
#include "platform/files.hpp"

namespace app {
namespace {

constexpr double kSettleSecs = 1.05;        // after the entry animation began
constexpr std::uint32_t kSettleFrames = 4;  // frames past the settle time
constexpr int kDeflateLevel = 6;

struct PngFailure {
  std::string message;
};

// The output: a stdio stream whose failures carry the system's own text.
struct PngOutput {
  FILE* file = nullptr;
  PngFailure* failure = nullptr;
};

void on_png_error(png_structp png, png_const_charp message) {
  PngFailure& failure = *static_cast<PngFailure*>(png_get_error_ptr(png));
  if (failure.message.empty()) failure.message = message ? message : "PNG error";
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// The system's text for the error of the stdio call that just failed.
std::string last_system_error() { return std::strerror(errno != 0 ? errno : EIO); }

void on_png_write(png_structp png, png_bytep data, png_size_t length) {
  PngOutput& out = *static_cast<PngOutput*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, out.file) == length) return;
  out.failure->message = last_system_error();
  png_error(png, "Write Error");
}

void on_png_flush(png_structp png) {
  PngOutput& out = *static_cast<PngOutput*>(png_get_io_ptr(png));
  if (std::fflush(out.file) == 0) return;
  out.failure->message = last_system_error();
  png_error(png, "Write Error");
}

// Writes the file; returns the error text, empty on success. A failure at
// any point, the last flush and the close included, is an error: a file cut
// short is no picture.
std::string write_png(const std::string& path, const CapturedImage& image) {
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != std::size_t{image.width} * image.height * 4)
    return "Invalid image size";
  FILE* file = platform::open_file(path, "wb");
  if (!file) return std::strerror(errno);
  PngFailure failure;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    return "out of memory";
  }
  PngOutput out{file, &failure};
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
  errno = 0;
  if (failure.message.empty() && std::fflush(file) != 0) failure.message = last_system_error();
  errno = 0;
  if (std::fclose(file) != 0 && failure.message.empty()) failure.message = last_system_error();
  return failure.message;
}

}  // namespace

void save_screenshot_png(const std::string& path, const std::shared_ptr<std::atomic<bool>>& done,
                         const CapturedImage& image) {
  const std::string error = write_png(path, image);
  if (!error.empty()) {
    std::printf("截圖存檔失敗：%s\n", error.c_str());
    std::fflush(stdout);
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
  request->callback = [path = *app.shot_path,
                       done = app.shot_done](std::shared_ptr<const CapturedImage> image) {
    save_screenshot_png(path, done, *image);
  };
  requests.screenshot = std::move(request);
}

}  // namespace app
