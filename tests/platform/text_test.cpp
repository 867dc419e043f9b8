// Decoding UTF-8 one character at a time: the same replacement policy as the
// lossy conversion, so text measured, wrapped and drawn character by
// character agrees with the names the scan made valid.
#include <gtest/gtest.h>

#include <string>

#include "platform/paths.hpp"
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
      {"\xE0\x80\xAF", 0xFFFD, 1},      // '/' in three bytes
      {"\xE0\x9F\xBF", 0xFFFD, 1},      // U+07FF in three bytes
      {"\xE0\xA0\x80", U'\u0800', 3},   // the least that takes three
      {"\xF0\x80\x80\xAF", 0xFFFD, 1},  // '/' in four bytes
      {"\xF0\x8F\xBF\xBF", 0xFFFD, 1},  // U+FFFF in four bytes
      {"\xF0\x90\x80\x80", U'\U00010000', 4},  // the least that takes four
      {"\xED\xA0\x80", 0xFFFD, 1},      // a surrogate
      {"\xF4\x90\x80\x80", 0xFFFD, 1},  // above U+10FFFF
      {"\xFF", 0xFFFD, 1},
  };
  for (const DecodeCase& c : cases) {
    const platform::CodePoint point = platform::decode_utf8(c.text, 0);
    EXPECT_EQ(point.value, c.value) << c.text;
    EXPECT_EQ(point.length, c.length) << c.text;
    EXPECT_EQ(platform::is_valid_utf8(c.text), c.value != 0xFFFD) << c.text;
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

namespace {

struct Utf16Case {
  const char* what;
  std::u16string units;
  bool valid;
  std::string utf8;  // as utf16_to_utf8 gives it
};

// Pairs decode to one code point; a surrogate alone, first or last, or in
// the wrong order is invalid and becomes one U+FFFD.
TEST(Utf16, PairedSurrogatesAreValidAndUnpairedOnesBecomeReplacements) {
  const Utf16Case cases[] = {
      {"plain and CJK", u"a空", true, "a\xE7\xA9\xBA"},
      {"a pair", u"\U0001F4C1", true, "\xF0\x9F\x93\x81"},
      {"a high surrogate last", std::u16string{u'a', char16_t{0xD83D}}, false, "a\xEF\xBF\xBD"},
      {"a low surrogate first", std::u16string{char16_t{0xDCC1}, u'b'}, false,
       "\xEF\xBF\xBD"
       "b"},
      {"a pair the wrong way round", std::u16string{char16_t{0xDCC1}, char16_t{0xD83D}}, false,
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"empty", u"", true, ""},
  };
  for (const Utf16Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::is_valid_utf16(c.units), c.valid);
    EXPECT_EQ(platform::utf16_to_utf8(c.units), c.utf8);
    std::string appended = "x";
    EXPECT_EQ(platform::append_utf16_as_utf8(appended, c.units), c.valid)
        << "told while converting";
    EXPECT_EQ(appended, "x" + c.utf8);
  }
}

// A name from the file system as text, and whether that text gives it back.
TEST(NativeText, TellsWhetherTheNameWasValidText) {
  const struct {
    std::string native;
    bool valid;
    std::string text;
  } cases[] = {
      {"plain", true, "plain"},
      {"中文", true, "中文"},
      {"half\xe4\xb8", false, "half\xEF\xBF\xBD"},
      {"\xff\xfe", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"real\xEF\xBF\xBD", true, "real\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out = "/";
    EXPECT_EQ(platform::append_text_from_native(out, c.native), c.valid);
    EXPECT_EQ(out, "/" + c.text);
    EXPECT_EQ(platform::text_from_native(c.native), c.text);
  }
}

}  // namespace
