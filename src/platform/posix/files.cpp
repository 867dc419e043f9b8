// POSIX paths are bytes: the text is the path.
#include "platform/files.hpp"

#include <string>

namespace platform {

std::FILE* open_file(std::string_view path, const char* mode) {
  return std::fopen(std::string(path).c_str(), mode);
}

}  // namespace platform
