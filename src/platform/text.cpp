// UTF-8 validation and lossy conversion; UTF-16 <-> UTF-8.
#include "platform/text.hpp"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// Appended once for each maximal invalid subpart of UTF-8 and once for each unpaired UTF-16
// surrogate.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed sequence starting at p (1..4), or the negated
// length of its maximal invalid subpart (at least 1) when it is malformed.
int sequence_length(const unsigned char* p, const unsigned char* end) {
  // p must lie below end: every caller reaches this only with a byte left to read.
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return 1;
  int need;
  // Narrowing the second byte rejects overlongs (E0 80..9F, F0 80..8F), surrogates (ED A0..BF) and
  // code points past U+10FFFF (F4 90..BF); for example E0 9F 80 fails here.
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    // Bytes 0x80..0xC1 and 0xF5..0xFF never start a sequence, so the invalid subpart is that one
    // byte.
    return -1;
  }
  // got counts the bytes accepted so far; on failure they form one subpart. For example, E2 41
  // returns -1, so only E2 is replaced and 'A' is read again, while E2 82 at the end of the text
  // returns -2 for a single replacement.
  int got = 1;
  for (int i = 1; i <= need; ++i) {
    if (p + i >= end) return -got;
    const unsigned char b = p[i];
    // Only the second byte has a narrowed range; the later ones take any continuation byte.
    const unsigned char l = i == 1 ? lo : 0x80;
    const unsigned char h = i == 1 ? hi : 0xBF;
    if (b < l || b > h) return -got;
    ++got;
  }
  return got;
}

// Index of the first byte at or after i that is not ASCII.
size_t skip_ascii(const unsigned char* s, size_t i, size_t n) {
  // Eight bytes are tested at once, and memcpy avoids an unaligned read; a set high bit stops the
  // wide loop, and the byte loop below finds exactly which byte it was.
  while (i + 8 <= n) {
    std::uint64_t w;
    std::memcpy(&w, s + i, 8);
    if (w & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < n && s[i] < 0x80) ++i;
  return i;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  // skip_ascii returns n once the rest is ASCII, which ends the loop.
  while ((i = skip_ascii(s, i, n)) < n) {
    const int len = sequence_length(s + i, s + n);
    if (len < 0) return false;
    i += static_cast<size_t>(len);
  }
  return true;
}

void append_utf8_lossy(std::string& out, std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  // Valid bytes are only counted while scanning and are appended in one piece when an invalid
  // subpart or the end is reached.
  size_t copied = 0;  // start of the valid run not yet appended
  while ((i = skip_ascii(s, i, n)) < n) {
    const int len = sequence_length(s + i, s + n);
    if (len > 0) {
      i += static_cast<size_t>(len);
      continue;
    }
    out.append(bytes.data() + copied, i - copied);
    out.append(kReplacement);
    // -len is at least 1, so every pass of the loop moves forward.
    i += static_cast<size_t>(-len);
    copied = i;
  }
  out.append(bytes.data() + copied, n - copied);
}

CodePoint decode_utf8(std::string_view text, std::size_t at) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const int len = sequence_length(s + at, s + text.size());
  if (len < 0) return {0xFFFD, static_cast<std::size_t>(-len)};
  // The lead byte keeps 5, 4 or 3 payload bits; E2 82 AC gives 0x0F & E2 = 2, then (2<<6)|2 =
  // 0x82, then (0x82<<6)|0x2C = 0x20AC.
  char32_t c = len == 1 ? s[at] : s[at] & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) c = (c << 6) | (s[at + static_cast<std::size_t>(k)] & 0x3F);
  return {c, static_cast<std::size_t>(len)};
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  // This fits valid input exactly; each replaced byte grows from one byte to three.
  out.reserve(bytes.size());
  append_utf8_lossy(out, bytes);
  return out;
}

namespace {

// The code point that starts at units[i] and the units it takes; an
// unpaired surrogate is one unit and not valid.
struct Utf16Point {
  char32_t value = 0;
  size_t length = 1;
  bool valid = true;
};

Utf16Point decode_utf16(std::u16string_view units, size_t i) {
  // i must be below the size of units.
  const char32_t u = units[i];
  // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
      units[i + 1] <= 0xDFFF)
    return {0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00), 2, true};
  // A low surrogate alone, or a high one that is last or not followed by a low one, takes one
  // unit.
  return {u, 1, !(u >= 0xD800 && u <= 0xDFFF)};
}

}  // namespace

bool is_valid_utf16(std::u16string_view units) {
  for (size_t i = 0; i < units.size();) {
    const Utf16Point point = decode_utf16(units, i);
    if (!point.valid) return false;
    i += point.length;
  }
  return true;
}

bool append_utf16_as_utf8(std::string& out, std::u16string_view units) {
  bool valid = true;
  for (size_t i = 0; i < units.size();) {
    const Utf16Point point = decode_utf16(units, i);
    if (point.valid) {
      append_utf8(out, point.value);
    } else {
      out.append(kReplacement);
      valid = false;
    }
    i += point.length;
  }
  return valid;
}

std::string utf16_to_utf8(std::u16string_view units) {
  std::string out;
  // Each unit becomes one to three bytes, so this is a lower bound.
  out.reserve(units.size());
  append_utf16_as_utf8(out, units);
  return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // Invalid input decodes to U+FFFD, so c is never a surrogate; 0x1F600 becomes 0xF600, then
    // D83D and DE00.
    const CodePoint point = decode_utf8(text, i);
    char32_t c = point.value;
    i += point.length;
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace platform
