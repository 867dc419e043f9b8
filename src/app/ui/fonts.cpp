// The font atlas: one ImFont per baked size, each the Traditional Chinese face
// with Symbola merged in for the signs it lacks, plus custom glyphs for the
// characters above U+FFFF. Built at start-up with Latin, punctuation and the
// interface's own texts. When drawn text needs more, a new atlas is baked on
// a thread of its own (a whole bake takes longer than many frames) and swapped
// in between frames; until then the text shows fallback glyphs.
#include "app/ui/fonts.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

#if __has_include(<imgui_freetype.h>)
#include <imgui_freetype.h>
#define VELORAN_FREETYPE_GLYPHS 1
#endif

#include "app/ui/font_set.hpp"
#include "app/ui/interface_texts.hpp"
#include "platform/volumes.hpp"

namespace app::ui {
namespace {

// Crisp at small sizes. FreeType's light hinting snaps horizontal strokes to
// whole pixels (the sharpest of ImGui's two builders for CJK text at 11-15
// points); without it stb_truetype bakes glyphs on whole pixels with twice as
// many samples across.
#ifdef VELORAN_FREETYPE_GLYPHS
constexpr bool kHintedGlyphs = true;
#else
constexpr bool kHintedGlyphs = false;
#endif
constexpr int kOversampleH = 2;
constexpr int kOversampleV = 1;

// Baked at every size from the start.
constexpr ImWchar kBaseRanges[] = {
    0x0020,       0x007E,  // ASCII
    0x00A0,       0x00FF,  // Latin-1
    0x2000,       0x206F,  // general punctuation
    0x3000,       0x303F,  // CJK symbols and punctuation
    0xFF00,       0xFFEF,  // half- and full-width forms
    kReplacement, kReplacement, 0,
};

void destroy(FontSet* set) { delete set; }

// The glyph list ImGui bakes for one size: the base ranges, the interface
// texts and the characters added since.
void build_ranges(BakedSize& size) {
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(kBaseRanges);
  for (std::string_view text : kInterfaceTexts)
    builder.AddText(text.data(), text.data() + text.size());
  for (const platform::VolumeKind kind :
       {platform::VolumeKind::Unknown, platform::VolumeKind::Removable, platform::VolumeKind::Fixed,
        platform::VolumeKind::Remote, platform::VolumeKind::Optical,
        platform::VolumeKind::RamDisk}) {
    const std::string_view word = platform::volume_kind_word(kind);
    builder.AddText(word.data(), word.data() + word.size());
  }
  for (ImWchar c : size.extra)
    if (!is_stand_in(c)) builder.AddChar(c);
  ImVector<ImWchar> ranges;
  builder.BuildRanges(&ranges);
  size.ranges.assign(ranges.begin(), ranges.end());
}

// One copy of each file serves every size. ImGui copies the data of a font
// added as not owned by the atlas, and frees the data of one added as owned:
// add it as owned (no copy), then take the ownership back (no free).
void keep_ownership(ImFontAtlas& atlas) { atlas.ConfigData.back().FontDataOwnedByAtlas = false; }

// Bakes every size into atlas. Reads only the set's faces, so that it may run
// while the frames go on with the set's other members.
void build_atlas(ImFontAtlas& atlas, const FontSet& set, std::vector<BakedSize>& sizes,
                 const std::vector<StandIn>& stand_ins) {
  atlas.Clear();
  for (BakedSize& size : sizes) {
    build_ranges(size);
    ImFontConfig cfg;
    cfg.OversampleH = kHintedGlyphs ? 1 : kOversampleH;
    cfg.OversampleV = kOversampleV;
    cfg.PixelSnapH = true;
    const float px = baked_pixels(set, size);
    cfg.SizePixels = px;
    std::snprintf(cfg.Name, sizeof cfg.Name, "text %.1f pt", static_cast<double>(size.size_pt));
    if (!set.text_face.empty()) {
      cfg.FontNo = set.text_face.face;
      size.font = atlas.AddFontFromMemoryTTF(
          set.text_face.data(), static_cast<int>(set.text_face.size), px, &cfg, size.ranges.data());
      keep_ownership(atlas);
    } else {
      size.font = atlas.AddFontDefault(&cfg);
    }
    if (!set.symbol_face.empty()) {
      ImFontConfig merge = cfg;
      merge.MergeMode = true;  // fills only what the text face lacks
      merge.FontNo = set.symbol_face.face;
      atlas.AddFontFromMemoryTTF(set.symbol_face.data(), static_cast<int>(set.symbol_face.size),
                                 symbol_pixel_height(set, px), &merge, size.ranges.data());
      keep_ownership(atlas);
    }
    add_stand_in_rects(atlas, set, stand_ins, size);
  }
#ifdef VELORAN_FREETYPE_GLYPHS
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
#endif
  atlas.Build();
  paint_stand_ins(atlas, set, stand_ins, sizes);
}

void use_default_font(ImGuiIO& io, const FontSet& set) {
  io.FontDefault = set.sizes[nearest_size(set, kBodyPt)].font;
}

bool rebuild_ready(const FontSet& set) {
  return set.rebuilt.valid() &&
         set.rebuilt.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

float symbol_pixel_height(const FontSet& set, float px) {
  float em_px = px;
  if (!set.text_face.empty())
    em_px = stbtt_ScaleForPixelHeight(&set.text_info, px) /
            stbtt_ScaleForMappingEmToPixels(&set.text_info, 1.0f);
  return stbtt_ScaleForMappingEmToPixels(&set.symbol_info, em_px) /
         stbtt_ScaleForPixelHeight(&set.symbol_info, 1.0f);
}

std::size_t nearest_size(const FontSet& set, float size_pt) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < set.sizes.size(); ++i)
    if (std::fabs(set.sizes[i].size_pt - size_pt) < std::fabs(set.sizes[best].size_pt - size_pt))
      best = i;
  return best;
}

std::unique_ptr<FontSet, void (*)(FontSet*)> install_fonts(ImGuiIO& io, float pixels_per_point) {
  std::unique_ptr<FontSet, void (*)(FontSet*)> set(new FontSet, destroy);
  set->pixels_per_point = pixels_per_point > 0 ? pixels_per_point : 1.0f;
  io.FontGlobalScale = 1.0f / set->pixels_per_point;
  set->text_face = read_text_face();
  set->symbol_face = read_symbol_face();
  for (FontFile* face : {&set->text_face, &set->symbol_face}) {
    stbtt_fontinfo& info = face == &set->text_face ? set->text_info : set->symbol_info;
    if (!face->empty() &&
        !stbtt_InitFont(&info, face->data(), stbtt_GetFontOffsetForIndex(face->data(), face->face)))
      *face = FontFile{};
  }
  // The interface's pictographs get the first stand-ins, at every size.
  for (char32_t c : {kFolderPictograph, kFilePictograph, kShieldPictograph}) stand_in_for(*set, c);
  set->sizes.resize(std::size(kBakedSizesPt));
  for (std::size_t i = 0; i < set->sizes.size(); ++i) {
    set->sizes[i].size_pt = kBakedSizesPt[i];
    for (const StandIn& s : set->stand_ins) set->sizes[i].extra.insert(s.stand_in);
  }
  io.UserData = set.get();
  build_atlas(*io.Fonts, *set, set->sizes, set->stand_ins);
  use_default_font(io, *set);
  return set;
}

bool fonts_need_rebuild(const ImGuiIO& io) {
  const FontSet* set = font_set(io);
  return set && (!set->missing.empty() || set->rebuilt.valid());
}

void start_font_rebuild(ImGuiIO& io, std::function<void()> on_ready) {
  FontSet* set = font_set(io);
  if (!set || set->missing.empty() || set->rebuilt.valid()) return;
  for (const auto& [size, c] : set->missing) set->sizes[size].extra.insert(c);
  set->missing.clear();
  std::promise<RebuiltAtlas> promise;
  set->rebuilt = promise.get_future();
  if (set->rebuilder.joinable())
    set->rebuilder.join();  // the last one is done: its atlas was taken
  // ImGui's allocations from the thread also bump the context's allocation
  // count (shown only in ImGui's metrics window), without a lock.
  const FontSet* faces = set;
  set->rebuilder =
      std::jthread([faces, sizes = set->sizes, stand_ins = set->stand_ins,
                    promise = std::move(promise), on_ready = std::move(on_ready)]() mutable {
        RebuiltAtlas done{std::unique_ptr<ImFontAtlas, AtlasDeleter>(IM_NEW(ImFontAtlas)),
                          std::move(sizes)};
        build_atlas(*done.atlas, *faces, done.sizes, stand_ins);
        // The backend uploads RGBA: converted here rather than on the frame that swaps.
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        done.atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
        promise.set_value(std::move(done));
        if (on_ready) on_ready();  // after set_value: the woken frame finds the atlas ready
      });
}

bool rebuilt_fonts_ready(const ImGuiIO& io) {
  const FontSet* set = font_set(io);
  return set && rebuild_ready(*set);
}

bool take_rebuilt_fonts(ImGuiIO& io) {
  FontSet* set = font_set(io);
  if (!set || !rebuild_ready(*set)) return false;
  RebuiltAtlas done = set->rebuilt.get();
  done.atlas->SetTexID(io.Fonts->TexID);  // the caller replaces the texture, if it has one
  IM_DELETE(std::exchange(io.Fonts, done.atlas.release()));
  set->sizes = std::move(done.sizes);
  use_default_font(io, *set);
  return true;
}

void wait_for_font_rebuild(const ImGuiIO& io) {
  if (const FontSet* set = font_set(io); set && set->rebuilt.valid()) set->rebuilt.wait();
}

void rebuild_fonts(ImGuiIO& io) {
  start_font_rebuild(io);
  wait_for_font_rebuild(io);
  take_rebuilt_fonts(io);
}

#ifdef VELORAN_TEXT_LOG
void begin_text_frame(ImGuiIO& io) {
  if (FontSet* set = font_set(io)) set->frame_texts.clear();
}

const std::vector<DrawnText>& texts_this_frame() {
  static const std::vector<DrawnText> none;
  const FontSet* set = font_set(ImGui::GetIO());
  return set ? set->frame_texts : none;
}
#endif

}  // namespace app::ui
