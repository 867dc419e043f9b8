// Characters above U+FFFF (the interface's 📁 📄 🛡, emoji and rare CJK
// characters in names): ImGui's 16-bit characters cannot name them, so each
// gets a private-use stand-in, whose glyph is drawn into the atlas's room
// from the face that has the real character, like any other new glyph.
#include "app/ui/font_set.hpp"

namespace app::ui {
namespace {

bool some_face_has(const FontSet& set, char32_t code_point) {
  const int cp = static_cast<int>(code_point);
  return (!set.text_face.empty() && stbtt_FindGlyphIndex(&set.text_info, cp) != 0) ||
         (!set.symbol_face.empty() && stbtt_FindGlyphIndex(&set.symbol_info, cp) != 0);
}

}  // namespace

ImWchar stand_in_for(FontSet& set, char32_t code_point) {
  if (auto it = set.astral.find(code_point); it != set.astral.end()) return it->second;
  ImWchar stand_in = kReplacement;
  if (set.next_stand_in <= kLastStandIn && set.next_stand_in >= kFirstStandIn &&
      some_face_has(set, code_point)) {
    stand_in = set.next_stand_in++;
    set.stand_ins.push_back({code_point, stand_in});
  }
  set.astral.emplace(code_point, stand_in);
  return stand_in;
}

char32_t code_point_of(const FontSet& set, ImWchar c) {
  if (!is_stand_in(c)) return c;
  const std::size_t slot = static_cast<std::size_t>(c - kFirstStandIn);
  return slot < set.stand_ins.size() ? set.stand_ins[slot].code_point : kReplacement;
}

}  // namespace app::ui
