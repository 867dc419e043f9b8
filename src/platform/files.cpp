// What both systems' output files share: the temporary file's name.
#include "platform/files.hpp"

#include <random>

namespace platform {

std::string temporary_file_name(std::string_view target) {
  std::random_device random;
  const std::uint64_t bits = (std::uint64_t{random()} << 32) | random();
  std::string name = std::string(target) + '.';
  for (int shift = 60; shift >= 0; shift -= 4) name += "0123456789abcdef"[(bits >> shift) & 0xF];
  return name + ".tmp";
}

}  // namespace platform
