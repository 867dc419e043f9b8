// GetFullPathNameW, for the long-path forms of the listing and the files.
#pragma once

#include <string>

namespace platform {

// The system's absolute form of path into absolute; false when it fails.
bool full_path_name(const std::u16string& path, std::u16string& absolute);

}  // namespace platform
