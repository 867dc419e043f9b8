// How Linux describes its mounted volumes, read as text and folder trees.
//
// The drive list on Linux comes from three places: /proc/self/mountinfo (what
// is mounted where), /dev/disk/by-label (names of filesystems) and /sys/block
// (whether a disk is removable). Everything here works on text or on a folder
// given by the caller, so it is tested on fixtures; linux/volumes.cpp only
// points it at the real files and adds the space figures from statvfs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/volumes.hpp"

namespace platform {

// ---------------------------------------------------------------------------
// Reading /proc/self/mountinfo
// ---------------------------------------------------------------------------

// Where block devices are named: a mount whose source starts so lies on one.
inline constexpr std::string_view kBlockDevicePrefix = "/dev/";

// One mount: the fields of a mountinfo line the drive list needs.
struct MountEntry {
  std::uint32_t id = 0;         // the mount's id, unique among the mounts of the text
  std::uint32_t parent_id = 0;  // the id of the mount it lies in (not listed for "/")
  std::string mount_path;       // where it is mounted, escapes undone (bytes)
  std::string fs_root;          // the folder of its filesystem seen there ("/", "/@home")
  std::string fs_type;          // "ext4", "nfs4", "fuse.sshfs"
  std::string source;           // "/dev/sda1", "server:/export", escapes undone
  std::string subvolume;        // btrfs: the subvol= of its options ("/@home"), else empty
  std::uint32_t dev_major = 0;  // the device number the kernel gives the mount
  std::uint32_t dev_minor = 0;
};

// Undoes the kernel's octal escapes ("\040" is a space, "\134" a backslash);
// a backslash not followed by three octal digits stays as it is.
std::string unescape_octal(std::string_view field);

// One mountinfo line; none when it lacks a field the drive list needs.
std::optional<MountEntry> parse_mountinfo_line(std::string_view line);

// Every well-formed line, in the order of the text (the order of mounting).
std::vector<MountEntry> parse_mountinfo(std::string_view text);

// ---------------------------------------------------------------------------
// Kinds of filesystems
// ---------------------------------------------------------------------------

// Kernel-made filesystems that hold no user data (proc, sysfs, tmpfs,
// squashfs images, overlay, cgroup, ...).
bool is_pseudo_filesystem(std::string_view fs_type);

// Filesystems whose data lies on another machine or host (nfs, cifs, sshfs, 9p).
bool is_network_filesystem(std::string_view fs_type);

// Filesystems of optical media (iso9660, udf).
bool is_optical_filesystem(std::string_view fs_type);

// The kind shown for a volume without a label: network and optical by the
// filesystem type, otherwise removable when its disk says so, else fixed.
VolumeKind volume_kind_of(std::string_view fs_type, bool removable_disk);

// ---------------------------------------------------------------------------
// Choosing the volumes
// ---------------------------------------------------------------------------

// True for a mount that holds real data: "/" whatever its type (an overlay in
// a container), else a non-pseudo filesystem on a block device ("/dev/...")
// or a network filesystem, or a pooled one that names no device (zfs).
bool holds_real_data(const MountEntry& mount);

// The mounts that can be reached by their path and hold real data, in
// mountinfo order. A mount is hidden by a reachable one that is not among
// the mounts it lies in (by parent ids) at a folder above its path (mounted
// over its parent folder later, so the path leads into the other), and by
// one mounted on top of it at its very path; of two side by side at one
// path, the later in the text is on top.
std::vector<MountEntry> data_mounts(std::vector<MountEntry> mounts);

// One mount per (device, filesystem root) at its shortest mount path (the
// first in byte order among equals), and none whose filesystem root lies
// inside the root of another kept mount of the same device (a bind mount of
// a subfolder shows nothing its volume does not), unless it is a btrfs
// subvolume's own mount (its root is its subvolume). So btrfs subvolumes @
// on / and @home on /home, and the top level mounted anywhere, are three
// volumes. Sorted by mount path in byte order.
std::vector<MountEntry> one_per_filesystem_root(std::vector<MountEntry> mounts);

// Tells whether a mount path is a folder (a file bind-mounted into a
// container, /etc/hosts, is no volume to scan).
using IsFolder = bool (*)(const std::string& path);

// The mounts that become volumes: data_mounts, then those whose mount path
// is_folder accepts, then one_per_filesystem_root.
std::vector<MountEntry> choose_volume_mounts(std::vector<MountEntry> mounts, IsFolder is_folder);

// ---------------------------------------------------------------------------
// Labels and disks
// ---------------------------------------------------------------------------

// Undoes udev's escapes in a /dev/disk/by-label name ("My\x20Disk"); the
// result is UTF-8, anything undecodable replaced by U+FFFD.
std::string unescape_label(std::string_view link_name);

// The label of the device at source: the name of the link in by_label_dir
// whose target resolves to the same file as source. Empty when there is none
// (the first in name order when several match).
std::string label_for_device(const std::filesystem::path& by_label_dir,
                             const std::filesystem::path& source);

// True when sys_root/block/<disk>/removable reads 1, the disk being the one
// of device major:minor (found through sys_root/dev/block/major:minor; a
// partition's disk is its parent). sys_root is "/sys" on a live system.
bool is_removable_disk(const std::filesystem::path& sys_root, std::uint32_t major,
                       std::uint32_t minor);

}  // namespace platform
