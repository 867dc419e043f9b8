// Measuring and drawing text. First version: the toolkit's default font,
// scaled; the baked faces come with fonts.cpp.
#include "app/ui/text.hpp"

namespace app::ui {

void note_text(std::string_view text, ImVec2 pos, float size_pt);  // fonts.cpp

ImFont* font_for(float) { return ImGui::GetFont(); }

std::string toolkit_text(std::string_view text, float size_pt) {
  note_text(text, ImGui::GetCursorScreenPos(), size_pt);
  return std::string(text);
}

ImVec2 text_size(float size_pt, std::string_view text) {
  ImFont* f = font_for(size_pt);
  return f->CalcTextSizeA(size_pt, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

void draw_text(ImDrawList* list, float size_pt, ImVec2 pos, Rgba color, std::string_view text,
               const ImVec4* clip) {
  if (text.empty()) return;
  note_text(text, pos, size_pt);
  list->AddText(font_for(size_pt), size_pt, pos, imgui_color(color), text.data(),
                text.data() + text.size(), 0.0f, clip);
}

void draw_text_centred(ImDrawList* list, float size_pt, ImVec2 centre, Rgba color,
                       std::string_view text, const ImVec4* clip) {
  const ImVec2 s = text_size(size_pt, text);
  draw_text(list, size_pt, ImVec2(centre.x - s.x * 0.5f, centre.y - s.y * 0.5f), color, text, clip);
}

std::size_t code_point_count(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::string_view first_code_points(std::string_view text, std::size_t n) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == n) return text.substr(0, i);
      ++seen;
    }
  }
  return text;
}

}  // namespace app::ui
