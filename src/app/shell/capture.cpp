// Reading the picture back from OpenGL, which stores rows bottom first.
#include "app/shell/capture.hpp"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstring>

namespace app::shell {

// With a zero or negative size, the image comes back with no pixels.
std::shared_ptr<const CapturedImage> capture_framebuffer(int width, int height) {
  auto image = std::make_shared<CapturedImage>();
  if (width <= 0 || height <= 0) return image;
  image->width = static_cast<std::uint32_t>(width);
  image->height = static_cast<std::uint32_t>(height);
  // Four bytes per pixel; for example, a width of 1920 gives 7680 bytes per row.
  const std::size_t row = std::size_t{image->width} * 4;
  std::vector<std::uint8_t> bottom_first(row * image->height);
  // Keeps the rows that OpenGL writes exactly row bytes apart, so the offsets below hold.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_first.data());
  image->pixels.resize(bottom_first.size());
  // Output row y takes source row height − 1 − y; for example, at a height of 800 the top row
  // comes from row 799.
  for (std::uint32_t y = 0; y < image->height; ++y)
    std::memcpy(image->pixels.data() + std::size_t{y} * row,
                bottom_first.data() + std::size_t{image->height - 1 - y} * row, row);
  // The window is opaque whatever alpha the framebuffer kept (it may have none).
  for (std::size_t i = 3; i < image->pixels.size(); i += 4) image->pixels[i] = 255;
  return image;
}

void deliver_screenshot(ScreenshotRequest& request, std::shared_ptr<const CapturedImage> image) {
  std::function<void(std::shared_ptr<const CapturedImage>)> callback;
  {
    std::lock_guard lock(request.lock);
    // Swapping takes the callback out under the lock, so only one delivery finds it. The call
    // itself runs outside the lock.
    callback.swap(request.callback);
  }
  if (callback) callback(std::move(image));
}

}  // namespace app::shell
