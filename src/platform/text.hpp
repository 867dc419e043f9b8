// Text conversions at the edge of the operating system.
//
// Everything inside Veloran is UTF-8. Names and paths from the file system are
// bytes on Linux and UTF-16 on Windows, and neither is guaranteed to be valid
// text: these functions turn them into UTF-8, replacing what cannot be decoded
// by U+FFFD, so that a bad name is shown rather than dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// ---------------------------------------------------------------------------
// Bytes to UTF-8
// ---------------------------------------------------------------------------

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Appends the bytes to out, each maximal invalid subsequence replaced by one
// U+FFFD (the Unicode "maximal subpart" practice). Valid input is copied as is.
void append_utf8_lossy(std::string& out, std::string_view bytes);

// The same, as a new text.
std::string utf8_lossy(std::string_view bytes);

// One character of UTF-8 text and the bytes it takes.
struct CodePoint {
  char32_t value = 0;
  std::size_t length = 1;
};

// The character at text[at] (at below the size): a well-formed sequence, or
// U+FFFD over the maximal invalid subpart, as append_utf8_lossy replaces it.
CodePoint decode_utf8(std::string_view text, std::size_t at);

// Appends c (at most U+10FFFF, no surrogate) as UTF-8.
void append_utf8(std::string& out, char32_t c);

// ---------------------------------------------------------------------------
// UTF-16 to UTF-8 and back (portable; Windows hands us UTF-16)
// ---------------------------------------------------------------------------

// True when every surrogate is paired (the text is valid Unicode).
bool is_valid_utf16(std::u16string_view units);

// Unpaired surrogates become U+FFFD; true when there was none.
bool append_utf16_as_utf8(std::string& out, std::u16string_view units);
std::string utf16_to_utf8(std::u16string_view units);

// UTF-8 to UTF-16; invalid UTF-8 sequences become U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);

}  // namespace platform
