// The text face when fontconfig has no answer: the fallback collection's
// Traditional Chinese face, found by the family in its name table (face 0 of
// Noto Sans CJK is the Japanese one).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fontconfig/fontconfig.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/font_files.hpp"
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

}  // namespace
#endif
