// Size and count text: units, decimals chosen before rounding, ties to even.
#include <gtest/gtest.h>

#include <cstdint>

#include "layout/layout.hpp"

namespace {

struct TextCase {
  std::uint64_t n;
  const char* expected;
};

TEST(FormatSize, UnitsDecimalsAndTies) {
  const TextCase cases[] = {
      {0, "0 B"},
      {999, "999 B"},
      {1023, "1023 B"},
      {1024, "1.00 KB"},
      {1152, "1.12 KB"},  // 1.125: tie to even
      {1408, "1.38 KB"},  // 1.375: tie to even
      {1536, "1.50 KB"},
      {10239, "10.00 KB"},  // decimals chosen before rounding
      {10240, "10.0 KB"},
      {10496, "10.2 KB"},  // 10.25: tie to even
      {102399, "100.0 KB"},
      {102400, "100 KB"},
      {102912, "100 KB"},  // 100.5: tie to even
      {103936, "102 KB"},  // 101.5: tie to even
      {1048575, "1024 KB"},
      {1048576, "1.00 MB"},
      {1073741824, "1.00 GB"},
      {1099511627776, "1.00 TB"},
      {1125899906842624, "1024 TB"},
      {18446744073709551615u, "16777216 TB"},
  };
  for (const auto& c : cases) EXPECT_EQ(layout::format_size(c.n), c.expected) << c.n;
}

TEST(FormatThousands, CommasBetweenGroupsOfThree) {
  const TextCase cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {123456, "123,456"},
      {1234567, "1,234,567"},
      {18446744073709551615u, "18,446,744,073,709,551,615"},
  };
  for (const auto& c : cases) EXPECT_EQ(layout::format_thousands(c.n), c.expected) << c.n;
}

}  // namespace

// Shares in the tooltip and seconds in the status bar and the progress screen.
TEST(FormatOneDecimal, RoundsTheExactValueTiesToEven) {
  const struct {
    double v;
    const char* expected;
  } cases[] = {
      {0.0, "0.0"},     {0.25, "0.2"},  // exact tie: to even
      {0.75, "0.8"},                    // exact tie: to even
      {0.35, "0.3"},                    // just below 0.35 in binary
      {0.05, "0.1"},                    // just above 0.05 in binary
      {99.96, "100.0"}, {12345678.94, "12345678.9"},
  };
  for (const auto& c : cases) EXPECT_EQ(layout::format_one_decimal(c.v), c.expected) << c.v;
}
