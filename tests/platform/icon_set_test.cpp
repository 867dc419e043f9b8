// The icon files kept in resources/: drawn from the same design as the window
// icon, and current (a change of the design without running the "icons"
// target shows here).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/headless/icon.hpp"
#include "icon_generator/icon_art.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kResources = VELORAN_RESOURCES_DIR;

std::vector<std::uint8_t> read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian reads as used in .ico and bitmap headers: the bytes 0x10 0x00 give 16. get32 joins
// two such halves.
std::uint32_t get16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8;
}
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return get16(b, at) | get16(b, at + 2) << 16;
}

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// libpng's simplified reader. version is set before begin_read, and the format is set to RGBA
// before finish, so the output is 8-bit RGBA. A stride of 0 packs the rows at width * 4 bytes.
// Returns nullopt if either step fails.
std::optional<Image> decode_png(const std::uint8_t* data, std::size_t size) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  Image out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return std::nullopt;
  return out;
}

// A 32-bit bitmap entry of an .ico: BGRA rows from the bottom up, the mask
// after them.
std::optional<Image> decode_icon_bitmap(const std::vector<std::uint8_t>& b, std::size_t at,
                                        std::size_t size) {
  // Accepts only a 40-byte info header with 32 bits per pixel; other bitmap kinds are refused, not
  // decoded.
  if (size < 40 || get32(b, at) != 40 || get16(b, at + 14) != 32) return std::nullopt;
  const int w = static_cast<int>(get32(b, at + 4));
  // The header height covers the colour rows and the mask together, so half of it is the image
  // height.
  const int h = static_cast<int>(get32(b, at + 8)) / 2;
  // Only the colour rows must fit; the mask after them is never read.
  if (size < 40 + static_cast<std::size_t>(w) * h * 4) return std::nullopt;
  Image out{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  for (int row = 0; row < h; ++row) {
    for (int x = 0; x < w; ++x) {
      // Source row h - 1 - row, since the rows are stored bottom up.
      const std::uint8_t* src = &b[at + 40 + (static_cast<std::size_t>(h - 1 - row) * w + x) * 4];
      std::uint8_t* dst = &out.rgba[(static_cast<std::size_t>(row) * w + x) * 4];
      // BGRA to RGBA: blue and red swap, green and alpha stay.
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      dst[3] = src[3];
    }
  }
  return out;
}

TEST(IconArt, EverySizeHasAnOpaqueCentreAndClearCorners) {
  for (const int side : icon_art::kIconSetSidesPx) {
    SCOPED_TRACE(side);
    const std::vector<std::uint8_t> rgba = app::headless::render_icon(side);
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(side) * side * 4);
    // Alpha is byte 3 of the middle pixel. rgba[3] is the alpha of the top-left corner pixel.
    const std::size_t centre = (static_cast<std::size_t>(side / 2) * side + side / 2) * 4;
    EXPECT_EQ(rgba[centre + 3], 255);
    EXPECT_EQ(rgba[3], 0);
  }
}

TEST(IconFiles, TheWindowsIconSetIsCurrent) {
  const std::vector<std::uint8_t> ico = read_file(kResources / "veloran.ico");
  ASSERT_GE(ico.size(), 6u);
  // Directory header: type 1 at offset 2 and the entry count at offset 4, then 16-byte entries
  // from offset 6.
  ASSERT_EQ(get16(ico, 2), 1u) << "not an icon file";
  const std::size_t count = get16(ico, 4);
  // Entry i is checked against side i, so the entries must follow the order of kIconSetSidesPx.
  ASSERT_EQ(count, std::size(icon_art::kIconSetSidesPx));
  ASSERT_GE(ico.size(), 6 + 16 * count);
  for (std::size_t i = 0; i < count; ++i) {
    const int side = icon_art::kIconSetSidesPx[i];
    SCOPED_TRACE(side);
    const std::size_t entry = 6 + 16 * i;
    // A width byte of 0 stands for 256.
    EXPECT_EQ(ico[entry] == 0 ? 256 : ico[entry], side);
    EXPECT_EQ(get16(ico, entry + 6), 32u);
    // Each entry gives its bit count at +6, its data length at +8 and its data offset at +12.
    const std::size_t size = get32(ico, entry + 8);
    const std::size_t at = get32(ico, entry + 12);
    ASSERT_LE(at + size, ico.size());
    // An entry holds either a PNG, recognised by the first bytes of its signature, or a 32-bit
    // bitmap.
    const bool is_png = size >= 8 && ico[at] == 0x89 && ico[at + 1] == 'P';
    const std::optional<Image> image =
        is_png ? decode_png(&ico[at], size) : decode_icon_bitmap(ico, at, size);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, side);
    EXPECT_EQ(image->height, side);
    // Byte-for-byte equality with a fresh render, so a change of the design without regenerating
    // the file fails here.
    EXPECT_TRUE(image->rgba == app::headless::render_icon(side))
        << "veloran.ico is stale: build the target icons";
  }
}

TEST(IconFiles, TheDesktopIconsAreCurrent) {
  for (const int side : icon_art::kIconSetSidesPx) {
    SCOPED_TRACE(side);
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    // One PNG per size in the hicolor layout, its folder named by the side, for example 16x16 for
    // a side of 16.
    const std::vector<std::uint8_t> png =
        read_file(kResources / "icons" / "hicolor" / size / "apps" / "veloran.png");
    const std::optional<Image> image = decode_png(png.data(), png.size());
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, side);
    EXPECT_TRUE(image->rgba == app::headless::render_icon(side)) << "icon is stale: build the target icons";
  }
}

}  // namespace
