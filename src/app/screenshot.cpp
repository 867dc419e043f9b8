// The scripted screenshot: wait for the chart to settle, ask the shell for one
// capture, write it as PNG, close.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.hpp"

namespace app {
namespace {

constexpr double kSettleSecs = 1.05;       // after the entry animation began
constexpr std::uint32_t kSettleFrames = 4;  // frames past the settle time
constexpr int kDeflateLevel = 6;

struct PngFailure {
  std::string message;
};

void on_png_error(png_structp png, png_const_charp message) {
  static_cast<PngFailure*>(png_get_error_ptr(png))->message = message ? message : "PNG error";
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Writes the file; returns the error text, empty on success.
std::string write_png(const std::string& path, const CapturedImage& image) {
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != std::size_t{image.width} * image.height * 4)
    return "Invalid image size";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return std::strerror(errno);
  PngFailure failure;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    return "out of memory";
  }
  volatile bool body_written = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, kDeflateLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < image.height; ++y)
      png_write_row(png, image.pixels.data() + std::size_t{y} * image.width * 4);
    body_written = true;
    png_write_end(png, nullptr);
  } else if (body_written) {
    failure.message.clear();  // failures past the image data are not reported
  }
  png_destroy_write_struct(&png, &info);
  const bool write_failed = std::ferror(file) != 0;
  std::fclose(file);
  if (!failure.message.empty()) return failure.message;
  if (write_failed && !body_written) return std::strerror(EIO);
  return {};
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
  request->callback = [path = *app.shot_path, done = app.shot_done](std::shared_ptr<const CapturedImage> image) {
    save_screenshot_png(path, done, *image);
  };
  requests.screenshot = std::move(request);
}

}  // namespace app
