// Windows paths are UTF-16: open through _wfopen.
#include "platform/files.hpp"

#include <string>

#include "platform/text.hpp"

namespace platform {

std::FILE* open_file(std::string_view path, const char* mode) {
  const std::u16string wide_path = utf8_to_utf16(path);
  const std::u16string wide_mode = utf8_to_utf16(mode);
  return _wfopen(reinterpret_cast<const wchar_t*>(wide_path.c_str()),
                 reinterpret_cast<const wchar_t*>(wide_mode.c_str()));
}

}  // namespace platform
