// Size and count text: every byte count and file count the user sees.
//
// Sizes are rounded from the exact binary value of the scaled double with
// ties to the even digit (std::to_chars in fixed notation does exactly that),
// and the number of decimals is chosen before rounding, so 10239 bytes read
// "10.00 KB" rather than switching to one decimal.
#include <array>
#include <charconv>
#include <system_error>

#include "layout/layout.hpp"

namespace layout {

namespace {

constexpr std::uint64_t kBytesPerKilobyte = 1024;
constexpr double kUnitStep = 1024.0;
constexpr double kOneOverUnitStep = 1.0 / 1024.0;
constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
constexpr std::size_t kLargestUnit = std::size(kUnits) - 1;

}  // namespace

std::string format_size(std::uint64_t bytes) {
  if (bytes < kBytesPerKilobyte) return std::to_string(bytes) + " B";

  double x = static_cast<double>(bytes) * kOneOverUnitStep;
  std::size_t unit = 0;
  while (x >= kUnitStep && unit < kLargestUnit) {
    x = x * kOneOverUnitStep;
    ++unit;
  }
  const int decimals = x >= 100.0 ? 0 : x >= 10.0 ? 1 : 2;

  // The largest value is 16777216 TB with no decimals: 32 characters are plenty.
  std::array<char, 32> digits{};
  const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), x,
                                       std::chars_format::fixed, decimals);
  std::string text(digits.data(), ec == std::errc{} ? end : digits.data());
  text += ' ';
  text += kUnits[unit];
  return text;
}

std::string format_one_decimal(double v) {
  std::array<char, 64> digits{};
  const auto [end, ec] =
      std::to_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::fixed, 1);
  return ec == std::errc{} ? std::string(digits.data(), end) : std::string();
}

std::string format_thousands(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string text;
  text.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

}  // namespace layout
