// Reading a PNG back, to look at what the program wrote, and writing one
// where a test needs a good picture already on disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct PngImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool rgba8 = false;              // the file itself is 8-bit RGBA
  std::vector<std::uint8_t> rgba;  // rows from the top

  Rgb at(std::uint32_t x, std::uint32_t y) const {
    const std::size_t i = (std::size_t{y} * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

// The image, or none when the file is missing or not a readable PNG.
std::optional<PngImage> read_png(const std::string& path);

// Writes the picture as an 8-bit RGBA PNG; false on failure.
bool write_png(const std::string& path, const PngImage& picture);

}  // namespace e2e
