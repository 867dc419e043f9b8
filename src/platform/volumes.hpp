// The volumes that can be scanned, with a name to show and their space.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One scannable volume.
struct Volume {
  std::string root;               // the path a drive button scans ("C:\", "/home")
  std::string label;              // volume label, or the word for its kind
  std::uint64_t total_bytes = 0;  // size of the volume
  std::uint64_t free_bytes = 0;   // free bytes of the whole volume
};

// What kind of medium a volume is on; picks the word shown when it has no label.
enum class VolumeKind { Unknown, Removable, Fixed, Remote, Optical, RamDisk };

// "卸除式", "網路", "光碟" for those kinds, "本機" for every other.
std::string_view volume_kind_word(VolumeKind kind);

// The volumes in drive-letter order (Windows) or mount-path order (POSIX);
// volumes without media or of size 0 are left out. May be empty.
std::vector<Volume> list_volumes();

}  // namespace platform
