// Decoding UTF-8 one character at a time: the same replacement policy as the
// lossy conversion, so text measured, wrapped and drawn character by
// character agrees with the names the scan made valid.
#include <gtest/gtest.h>

#include <string>

#include "platform/text.hpp"

namespace {

struct DecodeCase {
  std::string text;
  char32_t value;
  std::size_t length;
};

TEST(DecodeUtf8, AWholeSequenceOrOneReplacementOverTheMaximalInvalidSubpart) {
  const DecodeCase cases[] = {
      {"a", U'a', 1},
      {"\xC3\xA9", U'\u00E9', 2},
      {"\xE4\xB8\xAD", U'\u4E2D', 3},
      {"\xF0\x9F\x93\x81", U'\U0001F4C1', 4},
      {"\xE4\xB8", 0xFFFD, 2},  // cut short: one replacement for both bytes
      {"\xF0\x9F\x93"
       "a",
       0xFFFD, 3},                      // cut short before another character
      {"\x80", 0xFFFD, 1},              // a continuation byte alone
      {"\xC0\xAF", 0xFFFD, 1},          // overlong lead
      {"\xED\xA0\x80", 0xFFFD, 1},      // a surrogate
      {"\xF4\x90\x80\x80", 0xFFFD, 1},  // above U+10FFFF
      {"\xFF", 0xFFFD, 1},
  };
  for (const DecodeCase& c : cases) {
    const platform::CodePoint point = platform::decode_utf8(c.text, 0);
    EXPECT_EQ(point.value, c.value) << c.text;
    EXPECT_EQ(point.length, c.length) << c.text;
  }
}

TEST(DecodeUtf8, ReEncodedCharactersGiveTheLossyText) {
  const std::string text =
      "a\xE4\xB8\xAD\xE4\xB8"
      "b\x80\xF0\x9F\x93\x81\xED\xA0\x80";
  std::string rebuilt;
  for (std::size_t i = 0; i < text.size();) {
    const platform::CodePoint point = platform::decode_utf8(text, i);
    platform::append_utf8(rebuilt, point.value);
    i += point.length;
  }
  EXPECT_EQ(rebuilt, platform::utf8_lossy(text));
}

}  // namespace
