// The volumes that can be scanned, with their label, kind and space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// What kind of medium a volume is on.
enum class VolumeKind { Unknown, Removable, Fixed, Remote, Optical, RamDisk };

// One scannable volume.
struct Volume {
  std::string root;                       // the path a drive button scans ("C:\", "/home")
  std::string label;                      // volume label; empty when it has none
  std::uint64_t total_bytes = 0;          // size of the volume
  std::uint64_t free_bytes = 0;           // free bytes of the whole volume
  VolumeKind kind = VolumeKind::Unknown;  // what it lies on
};

// The volumes in drive-letter order (Windows) or mount-path order (Linux);
// volumes without media or of size 0 are left out. May be empty.
std::vector<Volume> list_volumes();

}  // namespace platform
