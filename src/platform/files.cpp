// What both systems' output files share: the temporary file's name.
#include "platform/files.hpp"

#include <random>

namespace platform {
namespace {

// The longest name of one folder entry, in bytes (Linux) or UTF-16 units
// (Windows; a character takes no more units than UTF-8 bytes).
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kRandomDigits = 16;
constexpr std::string_view kTemporarySuffix = ".tmp";

#ifdef _WIN32
constexpr std::string_view kSeparators = "\\/";
#else
constexpr std::string_view kSeparators = "/";
#endif

bool continues_a_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string temporary_file_name(std::string_view target) {
  const std::size_t slash = target.find_last_of(kSeparators);
  const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t room = kLongestName - 1 - kRandomDigits - kTemporarySuffix.size();
  std::size_t end = target.size();
  if (end - name_start > room) {
    end = name_start + room;
    while (end > name_start && continues_a_character(target[end])) --end;
  }
  std::random_device random;
  const std::uint64_t bits = (std::uint64_t{random()} << 32) | random();
  std::string name(target.substr(0, end));
  name += '.';
  for (int shift = 60; shift >= 0; shift -= 4) name += "0123456789abcdef"[(bits >> shift) & 0xF];
  name += kTemporarySuffix;
  return name;
}

}  // namespace platform
