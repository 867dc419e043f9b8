/*
 * Reads and writes PNG files through libpng's simplified API, always handing pixels over as 8-bit
 * RGBA rows; reading records whether the file already held that format before libpng converts it.
 */
#include "png_file.hpp"

#include <png.h>

namespace e2e {

std::optional<PngImage> read_png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  PngImage out;
  out.width = image.width;
  out.height = image.height;
  out.rgba8 = image.format == PNG_FORMAT_RGBA;
  // Set only after rgba8 is recorded. PNG_IMAGE_SIZE on the next line depends on this format,
  // giving width × height × 4 bytes.
  image.format = PNG_FORMAT_RGBA;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

bool write_png(const std::string& path, const PngImage& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = picture.width;
  image.height = picture.height;
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr) != 0;
}

}  // namespace e2e
