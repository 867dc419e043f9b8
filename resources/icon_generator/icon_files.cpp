// The icon's files: PNG through libpng, and the .ico container (a directory
// of images, each a PNG or a bottom-up BGRA bitmap with its 1-bit mask).
#include <png.h>

#include <cstddef>
#include <cstdint>

#include "app/headless/icon.hpp"
#include "icon_generator/icon_art.hpp"

namespace icon_art {
namespace {

constexpr int kPngInIconFromPx = 256;  // this size and above go in as PNG
constexpr std::uint32_t kIconDirBytes = 6;
constexpr std::uint32_t kIconEntryBytes = 16;
constexpr std::uint32_t kBitmapHeaderBytes = 40;  // BITMAPINFOHEADER
constexpr std::uint16_t kIconBitsPerPixel = 32;

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// The image of one .ico entry as a bitmap: the header (height doubled, for
// the colour rows and the mask rows), BGRA rows from the bottom up, then the
// mask (1 = transparent), its rows padded to 32 bits.
std::vector<std::uint8_t> icon_bitmap(std::span<const std::uint8_t> rgba, int side_px) {
  const auto side = static_cast<std::uint32_t>(side_px);
  const std::uint32_t mask_row_bytes = (side + 31) / 32 * 4;
  std::vector<std::uint8_t> out;
  put32(out, kBitmapHeaderBytes);
  put32(out, side);
  put32(out, side * 2);
  put16(out, 1);  // planes
  put16(out, kIconBitsPerPixel);
  put32(out, 0);  // BI_RGB
  put32(out, side * side * 4 + mask_row_bytes * side);
  for (int i = 0; i < 4; ++i) put32(out, 0);  // resolution, palette
  for (std::uint32_t row = side; row-- > 0;) {
    for (std::uint32_t x = 0; x < side; ++x) {
      const std::uint8_t* px = &rgba[(row * side + x) * 4];
      out.insert(out.end(), {px[2], px[1], px[0], px[3]});
    }
  }
  for (std::uint32_t row = side; row-- > 0;) {
    std::vector<std::uint8_t> mask(mask_row_bytes, 0);
    for (std::uint32_t x = 0; x < side; ++x)
      if (rgba[(row * side + x) * 4 + 3] == 0)
        mask[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), mask.begin(), mask.end());
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> encode_png(std::span<const std::uint8_t> rgba, int side_px) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(side_px);
  image.height = static_cast<png_uint_32>(side_px);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> encode_icon_set() {
  std::vector<std::vector<std::uint8_t>> images;
  for (const int side : kIconSetSidesPx) {
    const std::vector<std::uint8_t> rgba = app::headless::render_icon(side);
    images.push_back(side >= kPngInIconFromPx ? encode_png(rgba, side) : icon_bitmap(rgba, side));
    if (images.back().empty()) return {};
  }
  const auto count = static_cast<std::uint32_t>(images.size());
  std::vector<std::uint8_t> out;
  put16(out, 0);  // reserved
  put16(out, 1);  // icon
  put16(out, count);
  std::uint32_t offset = kIconDirBytes + kIconEntryBytes * count;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int side = kIconSetSidesPx[i];
    const auto side_byte = static_cast<std::uint8_t>(side >= 256 ? 0 : side);  // 0 stands for 256
    out.insert(out.end(), {side_byte, side_byte, 0, 0});  // no palette, reserved
    put16(out, 1);                                        // planes
    put16(out, kIconBitsPerPixel);
    put32(out, static_cast<std::uint32_t>(images[i].size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

}  // namespace icon_art
