// Whether a face's file is whole enough for stb_truetype, which reads tables
// without any bounds check: a cut or damaged file would make it read past the
// end of the mapping. The offsets and counts it follows (the collection's
// face offsets, the table directory, cmap, name, the metrics, loca) are
// checked against the file's size here, before the face is taken.
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/ui/font_files.hpp"

namespace app::ui {
namespace {

// The file's bytes with big-endian reads that fail outside them.
struct Bytes {
  const unsigned char* data = nullptr;
  std::uint64_t size = 0;

  bool holds(std::uint64_t at, std::uint64_t length) const {
    return at <= size && length <= size - at;
  }
  std::optional<std::uint32_t> u16(std::uint64_t at) const {
    if (!holds(at, 2)) return std::nullopt;
    return static_cast<std::uint32_t>(data[at] << 8 | data[at + 1]);
  }
  std::optional<std::uint32_t> u32(std::uint64_t at) const {
    if (!holds(at, 4)) return std::nullopt;
    return static_cast<std::uint32_t>(data[at]) << 24 |
           static_cast<std::uint32_t>(data[at + 1]) << 16 |
           static_cast<std::uint32_t>(data[at + 2]) << 8 | data[at + 3];
  }
};

struct Table {
  std::uint64_t at = 0;
  std::uint64_t length = 0;
};

constexpr std::uint32_t tag(std::string_view t) {
  return static_cast<std::uint32_t>(t[0]) << 24 | static_cast<std::uint32_t>(t[1]) << 16 |
         static_cast<std::uint32_t>(t[2]) << 8 | static_cast<std::uint32_t>(t[3]);
}

// Sizes of the fixed parts read: head up to indexToLocFormat, hhea up to
// numberOfHMetrics, maxp up to numGlyphs.
constexpr std::uint64_t kHeadBytes = 54;
constexpr std::uint64_t kHheaBytes = 36;
constexpr std::uint64_t kMaxpBytes = 6;
constexpr std::uint64_t kTableRecordBytes = 16;
constexpr std::uint64_t kSfntHeaderBytes = 12;

// The face's table directory: every table inside the file.
std::optional<Table> find_table(const Bytes& b, std::uint64_t font, std::uint32_t wanted) {
  const std::optional<std::uint32_t> tables = b.u16(font + 4);
  if (!tables) return std::nullopt;
  for (std::uint32_t i = 0; i < *tables; ++i) {
    const std::uint64_t record = font + kSfntHeaderBytes + kTableRecordBytes * i;
    const std::optional<std::uint32_t> t = b.u32(record);
    if (t && *t == wanted) {
      const std::optional<std::uint32_t> at = b.u32(record + 8);
      const std::optional<std::uint32_t> length = b.u32(record + 12);
      if (at && length) return Table{*at, *length};
    }
  }
  return std::nullopt;
}

bool directory_is_whole(const Bytes& b, std::uint64_t font) {
  const std::optional<std::uint32_t> tables = b.u16(font + 4);
  if (!tables || !b.holds(font + kSfntHeaderBytes, kTableRecordBytes * *tables)) return false;
  for (std::uint32_t i = 0; i < *tables; ++i) {
    const std::uint64_t record = font + kSfntHeaderBytes + kTableRecordBytes * i;
    if (!b.holds(*b.u32(record + 8), *b.u32(record + 12))) return false;
  }
  return true;
}

// Format 4: the arrays, the binary search that stb_truetype steers by the
// table's own search fields, and every glyph-array read of a segment.
bool format4_is_whole(const Bytes& b, std::uint64_t map, std::uint64_t end) {
  const std::uint32_t segments = b.u16(map + 6).value_or(0) >> 1;
  std::uint32_t range = b.u16(map + 8).value_or(0) >> 1;
  const std::uint32_t selector = b.u16(map + 10).value_or(0);
  const std::uint32_t shift = b.u16(map + 12).value_or(0) >> 1;
  const std::uint64_t ends = map + 14;
  if (segments == 0 || ends + 8ull * segments + 2 > end) return false;
  std::uint64_t reach = shift;  // the farthest segment the search can land on
  for (std::uint32_t i = 0; i < selector && i < 32; ++i) reach += (range >>= 1);
  if (selector >= 32 || reach >= segments) return false;
  const std::uint64_t starts = ends + 2ull * segments + 2;
  const std::uint64_t range_offsets = starts + 4ull * segments;
  for (std::uint32_t i = 0; i < segments; ++i) {
    const std::uint32_t last = *b.u16(ends + 2ull * i);
    const std::uint32_t first = *b.u16(starts + 2ull * i);
    const std::uint64_t slot = range_offsets + 2ull * i;
    const std::uint32_t offset = *b.u16(slot);
    if (offset != 0 && first <= last && !b.holds(slot + offset, 2ull * (last - first) + 2))
      return false;
  }
  return true;
}

// One cmap subtable, for the formats stb_truetype reads.
bool subtable_is_whole(const Bytes& b, std::uint64_t map, std::uint64_t cmap_end) {
  const std::optional<std::uint32_t> format = b.u16(map);
  if (!format) return false;
  switch (*format) {
    case 0: {
      const std::optional<std::uint32_t> length = b.u16(map + 2);
      return length && map + *length <= cmap_end;
    }
    case 4: {
      const std::optional<std::uint32_t> length = b.u16(map + 2);
      return length && map + *length <= cmap_end && format4_is_whole(b, map, map + *length);
    }
    case 6: {
      const std::optional<std::uint32_t> count = b.u16(map + 8);
      return count && map + 10 + 2ull * *count <= cmap_end;
    }
    case 12:
    case 13: {
      const std::optional<std::uint32_t> groups = b.u32(map + 12);
      return groups && map + 16 + 12ull * *groups <= cmap_end;
    }
    default: return true;  // not read
  }
}

bool cmap_is_whole(const Bytes& b, const Table& cmap) {
  const std::uint64_t end = cmap.at + cmap.length;
  const std::optional<std::uint32_t> records = b.u16(cmap.at + 2);
  if (!records || cmap.at + 4 + 8ull * *records > end) return false;
  for (std::uint32_t i = 0; i < *records; ++i) {
    const std::uint64_t record = cmap.at + 4 + 8ull * i;
    if (!subtable_is_whole(b, cmap.at + *b.u32(record + 4), end)) return false;
  }
  return true;
}

// Every string a name record names lies inside the table.
bool name_is_whole(const Bytes& b, const Table& name) {
  const std::uint64_t end = name.at + name.length;
  const std::optional<std::uint32_t> count = b.u16(name.at + 2);
  const std::optional<std::uint32_t> strings = b.u16(name.at + 4);
  if (!count || !strings || name.at + 6 + 12ull * *count > end) return false;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::uint64_t record = name.at + 6 + 12ull * i;
    if (name.at + *strings + *b.u16(record + 10) + *b.u16(record + 8) > end) return false;
  }
  return true;
}

// Outlines in glyf: loca long enough, each entry inside glyf.
bool outlines_are_whole(const Bytes& b, std::uint64_t font, std::uint32_t glyphs,
                        std::uint32_t loca_format) {
  const std::optional<Table> loca = find_table(b, font, tag("loca"));
  const std::optional<Table> glyf = find_table(b, font, tag("glyf"));
  if (!loca || !glyf || loca_format > 1) return false;
  const std::uint64_t entry = loca_format == 0 ? 2 : 4;
  if (loca->length < entry * (glyphs + 1ull)) return false;
  for (std::uint64_t i = 0; i <= glyphs; ++i) {
    const std::uint64_t at = loca->at + entry * i;
    const std::uint64_t offset = loca_format == 0 ? 2ull * *b.u16(at) : *b.u32(at);
    if (offset > glyf->length) return false;
  }
  return true;
}

// The sfnt versions stb_truetype takes for a font.
bool is_font(const Bytes& b, std::uint64_t font) {
  const std::optional<std::uint32_t> version = b.u32(font);
  if (!version) return false;
  for (const std::uint32_t known :
       {0x00010000u, tag("true"), tag("OTTO"), tag("typ1"), 0x31000000u})
    if (*version == known) return true;
  return false;
}

bool face_at_is_whole(const Bytes& b, std::uint64_t font) {
  if (!is_font(b, font) || !directory_is_whole(b, font)) return false;
  const std::optional<Table> cmap = find_table(b, font, tag("cmap"));
  const std::optional<Table> head = find_table(b, font, tag("head"));
  const std::optional<Table> hhea = find_table(b, font, tag("hhea"));
  const std::optional<Table> hmtx = find_table(b, font, tag("hmtx"));
  const std::optional<Table> maxp = find_table(b, font, tag("maxp"));
  if (!cmap || !head || !hhea || !hmtx || !maxp) return false;
  if (head->length < kHeadBytes || hhea->length < kHheaBytes || maxp->length < kMaxpBytes)
    return false;
  const std::uint32_t glyphs = *b.u16(maxp->at + 4);
  const std::uint32_t metrics = *b.u16(hhea->at + 34);
  if (metrics == 0 || metrics > glyphs || hmtx->length < 4ull * metrics + 2ull * (glyphs - metrics))
    return false;
  if (!cmap_is_whole(b, *cmap)) return false;
  if (const std::optional<Table> name = find_table(b, font, tag("name"));
      name && !name_is_whole(b, *name))
    return false;
  // CFF outlines are read through stb_truetype's own bounded buffers.
  if (find_table(b, font, tag("CFF "))) return true;
  const std::uint32_t loca_format = *b.u16(head->at + 50);
  return outlines_are_whole(b, font, glyphs, loca_format);
}

}  // namespace

bool face_is_whole(const unsigned char* data, std::size_t size, int face) {
  const Bytes b{data, size};
  if (face < 0 || !data) return false;
  const std::optional<std::uint32_t> first = b.u32(0);
  if (!first) return false;
  if (*first != tag("ttcf")) return face == 0 && face_at_is_whole(b, 0);
  const std::optional<std::uint32_t> faces = b.u32(8);
  if (!faces || static_cast<std::uint32_t>(face) >= *faces || !b.holds(12, 4ull * *faces))
    return false;
  return face_at_is_whole(b, *b.u32(12 + 4ull * static_cast<std::uint32_t>(face)));
}

}  // namespace app::ui
