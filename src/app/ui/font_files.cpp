// Where the faces come from. Each file is read once, whole, at start-up; the
// atlas bakes every size from that one copy.
#include "app/ui/font_files.hpp"

#include <filesystem>
#include <fstream>
#include <string_view>

#include <stb_truetype.h>

#include "platform/paths.hpp"
#include "platform/window_style.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace app::ui {
namespace {

// The file's bytes: mapped read-only, or read when mapping is not possible.
std::shared_ptr<const unsigned char> load_bytes(const std::string& path, std::size_t& size) {
#ifndef _WIN32
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* map = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && st.st_size > 0)
    map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map != MAP_FAILED) {
    size = static_cast<std::size_t>(st.st_size);
    return std::shared_ptr<const unsigned char>(
        static_cast<const unsigned char*>(map),
        [n = size](const unsigned char* p) { ::munmap(const_cast<unsigned char*>(p), n); });
  }
#endif
  // The path text as the system's own path form (UTF-16 on Windows).
  std::ifstream in(std::filesystem::path(platform::native_from_text(path)),
                   std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  const std::streamoff length = in.tellg();
  if (length <= 0) return nullptr;
  std::shared_ptr<unsigned char[]> data(new unsigned char[static_cast<std::size_t>(length)]);
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(data.get()), length)) return nullptr;
  size = static_cast<std::size_t>(length);
  return std::shared_ptr<const unsigned char>(data, data.get());
}

// The face of the file, or nothing when it cannot be read or holds no such face.
FontFile read_font(const std::string& path, int face) {
  FontFile file;
  std::size_t size = 0;
  std::shared_ptr<const unsigned char> bytes = load_bytes(path, size);
  if (!bytes || !face_is_whole(bytes.get(), size, face)) return file;
  file.path = path;
  file.face = face;
  file.bytes = std::move(bytes);
  file.size = size;
  return file;
}

#ifndef _WIN32

constexpr const char* kNotoCjkPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kNotoCjkTcName = "Noto Sans CJK TC";
constexpr const char* kSymbolaPath = "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf";

// fontconfig's best match for the pattern; accept decides whether it fits.
template <class Accept>
FontFile match_font(FcPattern* pattern, Accept accept) {
  FontFile file;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return file;
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* path = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && accept(match)) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      file = read_font(reinterpret_cast<const char*>(path), index);
    }
    FcPatternDestroy(match);
  }
  FcConfigDestroy(config);
  return file;
}

// Name-table records read for a face's family: Windows platform, Unicode
// BMP encoding, US English; the typographic family first, then the family.
constexpr int kNamePlatformWindows = 3;
constexpr int kNameEncodingUnicodeBmp = 1;
constexpr int kNameLanguageEnglishUs = 0x409;
constexpr int kNameIdsFamily[] = {16, 1};

// Whether the UTF-16BE name-table string equals the ASCII text.
bool name_equals(const char* utf16be, int bytes, std::string_view ascii) {
  if (!utf16be || bytes != static_cast<int>(ascii.size() * 2)) return false;
  for (std::size_t i = 0; i < ascii.size(); ++i)
    if (utf16be[2 * i] != 0 || utf16be[2 * i + 1] != ascii[i]) return false;
  return true;
}

// The face of a collection whose family in its name table is name; 0 when
// none is. (stb_truetype's own matcher wants the style name appended.)
int face_named(const FontFile& file, std::string_view name) {
  const int faces = stbtt_GetNumberOfFonts(file.data());
  for (int i = 0; i < faces; ++i) {
    if (!face_is_whole(file.data(), file.size, i)) continue;
    stbtt_fontinfo info;
    const int offset = stbtt_GetFontOffsetForIndex(file.data(), i);
    if (offset < 0 || !stbtt_InitFont(&info, file.data(), offset)) continue;
    for (const int id : kNameIdsFamily) {
      int bytes = 0;
      const char* family = stbtt_GetFontNameString(
          &info, &bytes, kNamePlatformWindows, kNameEncodingUnicodeBmp, kNameLanguageEnglishUs, id);
      if (name_equals(family, bytes, name)) return i;
    }
  }
  return 0;
}

#endif

}  // namespace

#ifdef _WIN32

FontFile read_text_face() {
  for (const std::string& path : platform::interface_font_candidates()) {
    FontFile file = read_font(path, 0);
    if (!file.empty()) return file;
  }
  return {};
}

FontFile read_symbol_face() {
  const std::optional<std::string> path = platform::symbol_font_file();
  return path ? read_font(*path, 0) : FontFile{};
}

#else

FontFile read_text_face() {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("zh-tw"));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcLangSetDestroy(langs);
  // fontconfig always answers something: take it only when it covers the language.
  FontFile file = match_font(pattern, [](FcPattern* match) {
    FcLangSet* covered = nullptr;
    return FcPatternGetLangSet(match, FC_LANG, 0, &covered) == FcResultMatch &&
           FcLangSetHasLang(covered, reinterpret_cast<const FcChar8*>("zh-tw")) == FcLangEqual;
  });
  FcPatternDestroy(pattern);
  if (!file.empty()) return file;
  file = read_font(kNotoCjkPath, 0);
  if (!file.empty()) file.face = face_named(file, kNotoCjkTcName);
  return file;
}

FontFile read_symbol_face() {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Symbola"));
  FontFile file = match_font(pattern, [](FcPattern* match) {
    FcChar8* family = nullptr;
    return FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
           std::string_view(reinterpret_cast<const char*>(family)) == "Symbola";
  });
  FcPatternDestroy(pattern);
  if (!file.empty()) return file;
  return read_font(kSymbolaPath, 0);
}

#endif

}  // namespace app::ui
