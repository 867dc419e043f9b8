// Measuring and drawing text through the baked fonts. Every text passes
// through prepare(): characters above U+FFFF become their stand-ins,
// invisible joiners and selectors are dropped, and characters the atlas lacks
// at that size get their glyphs there and then, before ImGui measures or
// draws them.
#include "app/ui/text.hpp"

#include "app/ui/font_set.hpp"
#include "platform/text.hpp"

namespace app::ui {
namespace {

// Characters that shape their neighbours but have no glyph of their own
// (variation selectors after emoji, joiners, tags): ImGui would draw a box.
bool is_invisible(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x2064) ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xE0000 && c <= 0xE007F) ||
         (c >= 0xE0100 && c <= 0xE01EF);
}

bool plain_ascii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80 || (c < 0x20 && c != '\n' && c != '\t')) return false;
  return true;
}

// What ImGui gets for c: c itself, a stand-in, U+FFFD, or 0 for nothing.
char32_t toolkit_char(FontSet& set, char32_t c) {
  if (c < 0x20) return c == '\n' || c == '\t' ? c : kReplacement;
  if (is_invisible(c)) return 0;
  if (c > 0xFFFF) return stand_in_for(set, c);
  if (c >= kFirstStandIn && c <= kLastStandIn) return kReplacement;  // those are ours
  return c;
}

// The text as ImGui is to draw it at the size with index size_index: text
// itself when nothing changes, else a mapped copy in scratch.
std::string_view prepare(FontSet& set, std::size_t size_index, std::string_view text,
                         std::string& scratch) {
  if (plain_ascii(text)) return text;
  BakedSize& size = set.sizes[size_index];
  const int frame = ImGui::GetFrameCount();
  bool changed = false;
  for (std::size_t i = 0; i < text.size();) {
    const platform::CodePoint d = platform::decode_utf8(text, i);
    const char32_t shown = d.value < 0x80 && d.value >= 0x20 ? d.value : toolkit_char(set, d.value);
    if (shown >= 0x80) {
      const auto c = static_cast<ImWchar>(shown);
      if (size.font->FindGlyphNoFallback(c))
        mark_drawn(size, c, set.room, frame);
      else
        add_glyph(set, size_index, c, frame);
    }
    if (!changed && (shown != d.value || d.value == kReplacement)) {
      changed = true;
      scratch.assign(text.substr(0, i));
    }
    if (changed && shown != 0) platform::append_utf8(scratch, shown);
    i += d.length;
  }
  return changed ? std::string_view(scratch) : text;
}

}  // namespace

ImVec2 text_size(float size_pt, std::string_view text) {
  if (text.data() == nullptr) text = std::string_view("");  // ImGui reads a null end as "up to NUL"
  FontSet* set = font_set(ImGui::GetIO());
  ImFont* font = ImGui::GetFont();
  std::string scratch;
  if (set) {
    const std::size_t index = nearest_size(*set, size_pt);
    font = set->sizes[index].font;
    text = prepare(*set, index, text, scratch);
  }
  return font->CalcTextSizeA(size_pt, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

void draw_text(ImDrawList* list, float size_pt, ImVec2 pos, Rgba color, std::string_view text,
               const ImVec4* clip) {
  if (text.empty()) return;
  FontSet* set = font_set(ImGui::GetIO());
  ImFont* font = ImGui::GetFont();
  std::string scratch;
  std::string_view shown = text;
  if (set) {
#ifdef VELORAN_TEXT_LOG
    set->frame_texts.push_back({std::string(text), pos, size_pt});
#endif
    const std::size_t index = nearest_size(*set, size_pt);
    font = set->sizes[index].font;
    shown = prepare(*set, index, text, scratch);
  }
  list->AddText(font, size_pt, pos, imgui_color(color), shown.data(), shown.data() + shown.size(),
                0.0f, clip);
}

void draw_text_centred(ImDrawList* list, float size_pt, ImVec2 centre, Rgba color,
                       std::string_view text, const ImVec4* clip) {
  const ImVec2 s = text_size(size_pt, text);
  draw_text(list, size_pt, ImVec2(centre.x - s.x * 0.5f, centre.y - s.y * 0.5f), color, text, clip);
}

std::string one_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // C1 controls are U+0080..U+009F: the two bytes C2 80..C2 9F.
    const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c < 0x20 || c == 0x7F || c1) {
      platform::append_utf8(out, kReplacement);
      if (c1) ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::size_t code_point_count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); i += platform::decode_utf8(text, i).length) ++n;
  return n;
}

std::string_view first_code_points(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t seen = 0; seen < n && i < text.size(); ++seen)
    i += platform::decode_utf8(text, i).length;
  return text.substr(0, i);
}

#ifdef VELORAN_TEXT_LOG
ImFont* font_for(float size_pt) {
  FontSet* set = font_set(ImGui::GetIO());
  return set ? set->sizes[nearest_size(*set, size_pt)].font : ImGui::GetFont();
}

std::string toolkit_text(std::string_view text, float size_pt) {
  FontSet* set = font_set(ImGui::GetIO());
  if (!set) return std::string(text);
  std::string scratch;
  return std::string(prepare(*set, nearest_size(*set, size_pt), text, scratch));
}
#endif

}  // namespace app::ui
