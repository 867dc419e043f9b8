// The Windows font folder's candidate paths (portable: tested everywhere).
#include "platform/window_style.hpp"

namespace platform {

std::vector<std::string> windows_font_paths(const std::optional<std::string>& windir) {
  const std::string_view folder = windir ? std::string_view(*windir) : kDefaultWindowsFolder;
  std::vector<std::string> paths;
  for (const std::string_view file : kWindowsFontFiles) {
    std::string path(folder);
    path += "\\Fonts\\";
    path += file;
    paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace platform
