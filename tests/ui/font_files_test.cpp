// The text face when fontconfig has no answer: the fallback collection's
// Traditional Chinese face, found by the family in its name table (face 0 of
// Noto Sans CJK is the Japanese one). Cut or damaged font files are refused
// like missing ones, down to the built-in font.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <stdlib.h>
#include <sys/mount.h>

#include <cstdint>
#include <functional>
#include <iterator>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/font_files.hpp"
#include "app/ui/font_set.hpp"
#include "app/ui/fonts.hpp"
#include "forked.hpp"
#include "temp_tree.hpp"

namespace {

// FONTCONFIG_FILE set for the life of the object, the old value back after.
class ScopedFontconfigFile {
 public:
  explicit ScopedFontconfigFile(const std::string& path) {
    if (const char* old = getenv("FONTCONFIG_FILE")) old_ = old;
    setenv("FONTCONFIG_FILE", path.c_str(), 1);
  }
  ~ScopedFontconfigFile() {
    if (old_)
      setenv("FONTCONFIG_FILE", old_->c_str(), 1);
    else
      unsetenv("FONTCONFIG_FILE");
  }
  ScopedFontconfigFile(const ScopedFontconfigFile&) = delete;
  ScopedFontconfigFile& operator=(const ScopedFontconfigFile&) = delete;

 private:
  std::optional<std::string> old_;
};

// The family names of one face as FreeType reads them through fontconfig.
std::vector<std::string> families_of(const std::string& path, int face) {
  std::vector<std::string> out;
  int count = 0;
  FcPattern* p = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()),
                                 static_cast<unsigned>(face), nullptr, &count);
  if (!p) return out;
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &family) == FcResultMatch; ++i)
    out.emplace_back(reinterpret_cast<const char*>(family));
  FcPatternDestroy(p);
  return out;
}

TEST(FontFiles, WithoutFontconfigFontsTheCollectionsTraditionalChineseFaceIsTaken) {
  testsupport::TempTree tree;
  const std::string config = (tree.root() / "empty.conf").string();
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                           "<fontconfig></fontconfig>\n";
  const ScopedFontconfigFile scoped(config);

  const app::ui::FontFile file = app::ui::read_text_face();
  ASSERT_FALSE(file.empty()) << "no text face without fontconfig";
  EXPECT_NE(file.path.find("NotoSansCJK"), std::string::npos) << file.path;
  const std::vector<std::string> families = families_of(file.path, file.face);
  EXPECT_NE(std::find(families.begin(), families.end(), "Noto Sans CJK TC"), families.end())
      << "face " << file.face << " of " << file.path << " is " << testing::PrintToString(families);
}

// ---------------------------------------------------------------------------
// Damaged faces
// ---------------------------------------------------------------------------

constexpr const char* kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kSymbola = "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf";

using Bytes = std::string;

Bytes read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::uint32_t get(const Bytes& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(b.at(at + i));
  return v;
}

void put(Bytes& b, std::size_t at, int n, std::uint32_t v) {
  for (int i = n - 1; i >= 0; --i, v >>= 8) b.at(at + i) = static_cast<char>(v & 0xFF);
}

// Where face's sfnt header starts (0 for a single font).
std::size_t face_offset(const Bytes& b, int face) {
  return b.compare(0, 4, "ttcf") == 0 ? get(b, 12 + 4 * face, 4) : 0;
}

// The directory record of table t of face; npos when there is none.
std::size_t table_record(const Bytes& b, int face, const char* t) {
  const std::size_t font = face_offset(b, face);
  for (std::uint32_t i = 0; i < get(b, font + 4, 2); ++i)
    if (b.compare(font + 12 + 16 * i, 4, t) == 0) return font + 12 + 16 * i;
  return Bytes::npos;
}

// The cmap subtables stb_truetype may take (Unicode ones).
std::vector<std::size_t> unicode_subtables(const Bytes& b, int face) {
  std::vector<std::size_t> out;
  const std::size_t cmap = get(b, table_record(b, face, "cmap") + 8, 4);
  for (std::uint32_t i = 0; i < get(b, cmap + 2, 2); ++i) {
    const std::size_t record = cmap + 4 + 8 * i;
    const std::uint32_t platform = get(b, record, 2), encoding = get(b, record + 2, 2);
    if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
      out.push_back(cmap + get(b, record + 4, 4));
  }
  return out;
}

bool whole(const Bytes& b, int face) {
  return app::ui::face_is_whole(reinterpret_cast<const unsigned char*>(b.data()), b.size(), face);
}

struct Damage {
  const char* what;
  std::function<void(Bytes&, int face)> apply;
};

const Damage kDamages[] = {
    {"cut to 4 KiB", [](Bytes& b, int) { b.resize(4096); }},
    {"cut to 64 KiB", [](Bytes& b, int) { b.resize(65536); }},
    {"cut to 1 MiB", [](Bytes& b, int) { b.resize(1 << 20); }},
    {"cut to 10 bytes", [](Bytes& b, int) { b.resize(10); }},
    {"a table past the end",
     [](Bytes& b, int face) { put(b, table_record(b, face, "hhea") + 8, 4, 0xFFFFFF00u); }},
    {"a table longer than the file",
     [](Bytes& b, int face) { put(b, table_record(b, face, "name") + 12, 4, 0x7FFFFFFFu); }},
    {"more tables than the file holds",
     [](Bytes& b, int face) { put(b, face_offset(b, face) + 4, 2, 0xFFFF); }},
    {"not a font where the face starts",
     [](Bytes& b, int face) { b.replace(face_offset(b, face), 4, "abcd"); }},
    {"no cmap", [](Bytes& b, int face) { b.replace(table_record(b, face, "cmap"), 4, "xxxx"); }},
    {"a cmap subtable past the end",
     [](Bytes& b, int face) {
       const std::size_t cmap = get(b, table_record(b, face, "cmap") + 8, 4);
       put(b, cmap + 4 + 4, 4, 0x7FFFFFF0u);
     }},
    {"a cmap subtable counting more than it holds",
     [](Bytes& b, int face) {
       for (const std::size_t map : unicode_subtables(b, face)) {
         if (get(b, map, 2) == 4) put(b, map + 6, 2, 0xFFFE);
         if (get(b, map, 2) == 12) put(b, map + 12, 4, 0x0FFFFFFFu);
       }
     }},
    {"a format 4 search that runs past its segments",
     [](Bytes& b, int face) {
       for (const std::size_t map : unicode_subtables(b, face))
         if (get(b, map, 2) == 4) put(b, map + 12, 2, 0xFFFE);
     }},
    {"more metrics than glyphs",
     [](Bytes& b, int face) {
       put(b, get(b, table_record(b, face, "hhea") + 8, 4) + 34, 2, 0xFFFF);
     }},
    {"name strings past the table",
     [](Bytes& b, int face) {
       put(b, get(b, table_record(b, face, "name") + 8, 4) + 4, 2, 0xFFFF);
     }},
};

struct FaceCase {
  const char* path;
  int face;
};

// stb_truetype reads a face without bounds: each of these would take it past
// the end of the file, so each is refused; the whole files are taken.
TEST(DamagedFonts, CutOrDamagedFacesAreRefusedAndWholeOnesTaken) {
  for (const FaceCase& f : {FaceCase{kNotoCjk, 0}, FaceCase{kNotoCjk, 3}, FaceCase{kSymbola, 0}}) {
    const Bytes original = read_all(f.path);
    if (original.empty()) GTEST_SKIP() << f.path << " is not installed";
    SCOPED_TRACE(std::string(f.path) + " face " + std::to_string(f.face));
    EXPECT_TRUE(whole(original, f.face));
    for (const Damage& d : kDamages) {
      SCOPED_TRACE(d.what);
      Bytes damaged = original;
      d.apply(damaged, f.face);
      ASSERT_NE(damaged, original);
      EXPECT_FALSE(whole(damaged, f.face));
    }
  }
  const Bytes noto = read_all(kNotoCjk);
  const std::uint32_t faces = get(noto, 8, 4);
  EXPECT_FALSE(whole(noto, static_cast<int>(faces))) << "a face the collection does not have";
  EXPECT_FALSE(whole(noto, -1));
  EXPECT_FALSE(whole(read_all(kSymbola), 1)) << "a single font has face 0 only";
}

// Runs body in a child whose copy of the font at path has every face damaged (the system
// keeps its own) and fontconfig knows no fonts, so the usual paths are used.
std::string with_damaged_font(const std::string& path, const Damage& damage,
                              const std::function<std::string()>& body) {
  testsupport::TempTree tree;
  const std::string copy = tree.at("damaged").string();
  Bytes bytes = read_all(path);
  const int faces = bytes.compare(0, 4, "ttcf") == 0 ? static_cast<int>(get(bytes, 8, 4)) : 1;
  for (int face = 0; face < faces; ++face) damage.apply(bytes, face);
  std::ofstream(copy, std::ios::binary) << bytes;
  const std::string config = tree.at("empty.conf").string();
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  return testsupport::run_forked([&]() -> std::string {
    if (std::string why = testsupport::enter_private_mounts(); !why.empty()) return why;
    if (::mount(copy.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) return "no bind mount";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    return body();
  });
}

TEST(DamagedFonts, ADamagedTextFaceIsSkippedLikeAMissingOne) {
  if (read_all(kNotoCjk).empty()) GTEST_SKIP() << kNotoCjk << " is not installed";
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.what);
    const std::string outcome = with_damaged_font(kNotoCjk, d, [] {
      const app::ui::FontFile file = app::ui::read_text_face();
      return std::string(file.empty() ? "skipped" : "taken " + file.path);
    });
    EXPECT_EQ(outcome, "skipped");
  }
}

// A face stb_truetype reads but FreeType, which bakes the atlas, does not
// know (an sfnt version only Apple's Type 1 wrappers carry): the atlas is
// built again with the built-in font.
TEST(DamagedFonts, AFaceTheAtlasBuilderRefusesGivesTheBuiltInFont) {
  if (read_all(kSymbola).empty()) GTEST_SKIP() << kSymbola << " is not installed";
  const Damage typ1{"an sfnt version FreeType refuses",
                    [](Bytes& b, int face) { b.replace(face_offset(b, face), 4, "typ1"); }};
  const std::string outcome = with_damaged_font(kSymbola, typ1, [] {
    ImGuiContext* context = ImGui::CreateContext();
    std::string what;
    {
      ImGuiIO& io = ImGui::GetIO();
      auto fonts = app::ui::install_fonts(io, 1.0f);
      what += io.Fonts->IsBuilt() ? "built" : "not built";
      what += fonts->symbol_face.empty() ? ", no symbol face" : ", symbol face kept";
      what += io.FontDefault && io.FontDefault->FindGlyphNoFallback('A') ? ", A drawn" : ", no A";
    }
    ImGui::DestroyContext(context);
    return what;
  });
  EXPECT_EQ(outcome, "built, no symbol face, A drawn");
}

}  // namespace
#endif
