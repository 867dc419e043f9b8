// Folder links on Linux: symbolic links.
#include "platform/dir_link.hpp"

#include <unistd.h>

namespace platform {

DirLinkResult make_dir_link(const std::filesystem::path& link,
                            const std::filesystem::path& target) {
  // The link holds target's path text as given; a name that is taken already fails.
  return symlink(target.c_str(), link.c_str()) == 0 ? DirLinkResult::Made : DirLinkResult::Failed;
}

// unlink removes only the link's own entry.
void remove_dir_link(const std::filesystem::path& link) { unlink(link.c_str()); }

}  // namespace platform
