// A link to a folder, of the kind a scan must not follow (a junction on
// Windows, a symbolic link on Linux). Used by the self-test.
#pragma once

#include <filesystem>

namespace platform {

// What making a link came to.
enum class DirLinkResult {
  Made,
  Failed,
  // Windows: a path that the command interpreter cannot be handed as it is
  // (see junction_command_line): nothing was run.
  PathNotPassable,
};

// Makes link point at the folder target.
DirLinkResult make_dir_link(const std::filesystem::path& link,
                            const std::filesystem::path& target);

// Removes the link itself, never what it points at; failures are ignored.
void remove_dir_link(const std::filesystem::path& link);

}  // namespace platform
