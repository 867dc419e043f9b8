// The font atlas. First version: the toolkit's built-in font.
#include "app/ui/fonts.hpp"

#include <vector>

#include "app/ui/text.hpp"

namespace app::ui {

struct FontSet {
  std::vector<DrawnText> frame_texts;
};

namespace {
FontSet* font_set(const ImGuiIO& io) { return static_cast<FontSet*>(io.UserData); }
void destroy(FontSet* set) { delete set; }
}  // namespace

std::unique_ptr<FontSet, void (*)(FontSet*)> install_fonts(ImGuiIO& io) {
  std::unique_ptr<FontSet, void (*)(FontSet*)> set(new FontSet, destroy);
  io.Fonts->AddFontDefault();
  io.UserData = set.get();
  return set;
}

bool fonts_need_rebuild(const ImGuiIO&) { return false; }
void rebuild_fonts(ImGuiIO&) {}

void begin_text_frame(ImGuiIO& io) {
  if (FontSet* set = font_set(io)) set->frame_texts.clear();
}

const std::vector<DrawnText>& texts_this_frame() {
  static const std::vector<DrawnText> none;
  FontSet* set = font_set(ImGui::GetIO());
  return set ? set->frame_texts : none;
}

void note_text(std::string_view text, ImVec2 pos, float size_pt) {
  if (FontSet* set = font_set(ImGui::GetIO())) set->frame_texts.push_back({std::string(text), pos, size_pt});
}

}  // namespace app::ui
