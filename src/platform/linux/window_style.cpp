// No native title bar to theme on Linux; fonts come from fontconfig.
#include "platform/window_style.hpp"

namespace platform {

void style_title_bar(void*, TitleBarColour, TitleBarColour) {}

void hold_controller_library() {}

std::vector<std::string> interface_font_candidates() { return {}; }

std::optional<std::string> symbol_font_file() { return std::nullopt; }

}  // namespace platform
