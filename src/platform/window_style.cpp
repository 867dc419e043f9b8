// The Windows font folder's candidate paths (portable: tested everywhere).
#include "platform/window_style.hpp"

namespace platform {

std::string windows_font_path(const std::optional<std::string>& windir, std::string_view file) {
  // "D:\Win" and "msjh.ttc" give "D:\Win\Fonts\msjh.ttc"; an empty set value gives
  // "\Fonts\msjh.ttc".
  std::string path(windir ? std::string_view(*windir) : kDefaultWindowsFolder);
  path += "\\Fonts\\";
  path += file;
  return path;
}

std::vector<std::string> windows_font_paths(const std::optional<std::string>& windir) {
  std::vector<std::string> paths;
  // One path per listed file, in the list's order, so the result holds five paths.
  for (const std::string_view file : kWindowsFontFiles)
    paths.push_back(windows_font_path(windir, file));
  return paths;
}

}  // namespace platform
