// The drive list on Linux: the mounts that hold real data, with the space
// statvfs reports, a label from /dev/disk/by-label and the kind of medium.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>

#include "platform/linux/mounts.hpp"
#include "platform/volumes.hpp"

namespace platform {
namespace {

constexpr const char* kMountinfoFile = "/proc/self/mountinfo";
constexpr const char* kByLabelDir = "/dev/disk/by-label";
constexpr const char* kSysRoot = "/sys";

std::string read_mountinfo() {
  std::ifstream in(kMountinfoFile);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A file bind-mounted into a container (/etc/hosts) is no volume to scan.
bool is_folder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The device whose disk may be removable: the source's when it is a block
// device, else the number the mount carries (0:x is no disk at all).
bool disk_is_removable(const MountEntry& m) {
  struct stat st;
  if (m.source.starts_with(kBlockDevicePrefix) && stat(m.source.c_str(), &st) == 0 &&
      S_ISBLK(st.st_mode)) {
    return is_removable_disk(kSysRoot, major(st.st_rdev), minor(st.st_rdev));
  }
  return m.dev_major != 0 && is_removable_disk(kSysRoot, m.dev_major, m.dev_minor);
}

VolumeKind kind_of(const MountEntry& m) {
  const bool by_type = is_network_filesystem(m.fs_type) || is_optical_filesystem(m.fs_type);
  return volume_kind_of(m.fs_type, !by_type && disk_is_removable(m));
}

}  // namespace

std::vector<Volume> list_volumes() {
  std::vector<Volume> out;
  for (const MountEntry& m : choose_volume_mounts(parse_mountinfo(read_mountinfo()), is_folder)) {
    struct statvfs space;
    if (statvfs(m.mount_path.c_str(), &space) != 0) continue;
    const std::uint64_t total = std::uint64_t{space.f_blocks} * space.f_frsize;
    if (total == 0) continue;
    Volume v;
    v.root = m.mount_path;
    v.label = label_for_device(kByLabelDir, m.source);
    v.kind = kind_of(m);
    v.total_bytes = total;
    v.free_bytes = std::uint64_t{space.f_bfree} * space.f_frsize;
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace platform
