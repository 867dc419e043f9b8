// The texts failure details and the summary are made of.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "selftest/selftest.hpp"

namespace {

// One float and the exact text plain_float must give for it.
struct FloatCase {
  float value;
  const char* text;
};

// Together the cases cover whole numbers without a trailing ".0", small values written with
// leading zeros, large ones written out in every digit with no exponent, and zero and a negative
// value.
const FloatCase kFloats[] = {
    {480000.0f, "480000"},        // no exponent, no ".0"
    {6.2831855f, "6.2831855"},    // 2π as a float
    {0.45454547f, "0.45454547"},  // 5/11
    {218181.81f, "218181.81"},
    {0.0f, "0"},
    {1.0f, "1"},
    {-2.5f, "-2.5"},
    {0.0001f, "0.0001"},  // small: leading zeros, not 1e-04
    {1e20f, "100000000000000000000"},
    {16777216.0f, "16777216"},
};

TEST(SelftestDetails, FloatsAreShortestPlainDecimals) {
  for (const FloatCase& c : kFloats) EXPECT_EQ(selftest::plain_float(c.value), c.text) << c.text;
}

TEST(SelftestDetails, NameListQuotesAndEscapes) {
  const std::vector<std::string_view> none;
  EXPECT_EQ(selftest::quoted_name_list(none), "[]");
  const std::vector<std::string_view> names = {"b", "a", "c.bin", "空白,逗號", "q\"\\"};
  // A double quote and a backslash inside a name are each escaped with a backslash, while spaces
  // and commas stay as they are; an empty list is just the two brackets.
  EXPECT_EQ(selftest::quoted_name_list(names),
            "[\"b\", \"a\", \"c.bin\", \"空白,逗號\", \"q\\\"\\\\\"]");
}

TEST(SelftestDetails, SummaryNamesTheFailureCount) {
  struct Case {
    std::uint32_t failures;
    const char* line;
  };
  // Zero failures gives the all-passed line; 1 and 12 check that the count is written as a plain
  // number.
  for (const Case& c : {Case{0, "自我檢查全部通過\n"}, Case{1, "自我檢查有 1 項失敗\n"},
                        Case{12, "自我檢查有 12 項失敗\n"}}) {
    std::ostringstream out;
    selftest::Report report{&out, c.failures};
    selftest::report_summary(report);
    EXPECT_EQ(out.str(), c.line);
  }
}

}  // namespace
