// Reading /proc/self/mountinfo and choosing the mounts that become volumes.
//
// A line reads "36 35 98:0 /root /mnt/point opts [optional...] - type source
// superopts"; the optional fields end at a lone "-". Which mounts are kept is
// decided here on the parsed records alone, so that fixtures cover it.
#include <algorithm>
#include <iterator>
#include <charconv>
#include <map>
#include <numeric>
#include <set>
#include <tuple>
#include <utility>

#include "platform/linux/mounts.hpp"

namespace platform {
namespace {

// Kept sorted: looked up with binary search.
constexpr std::string_view kPseudoFilesystems[] = {
    "anon_inodefs",
    "autofs",
    "binfmt_misc",
    "bpf",
    "cgroup",
    "cgroup2",
    "configfs",
    "debugfs",
    "devfs",
    "devpts",
    "devtmpfs",
    "efivarfs",
    "fuse.gvfs-fuse-daemon",
    "fuse.gvfsd-fuse",
    "fuse.lxcfs",
    "fuse.portal",
    "fuse.snapfuse",
    "fuse.squashfuse",
    "fusectl",
    "hugetlbfs",
    "mqueue",
    "nfsd",
    "nsfs",
    "overlay",
    "pipefs",
    "proc",
    "pstore",
    "ramfs",
    "rootfs",
    "rpc_pipefs",
    "securityfs",
    "selinuxfs",
    "sockfs",
    "squashfs",
    "sysfs",
    "tmpfs",
    "tracefs",
};

// Another machine's data, or the host's for a virtual machine (9p, virtiofs).
constexpr std::string_view kNetworkFilesystems[] = {
    "9p",
    "afs",
    "beegfs",
    "ceph",
    "cifs",
    "coda",
    "davfs",
    "fuse.ceph-fuse",
    "fuse.glusterfs",
    "fuse.rclone",
    "fuse.s3fs",
    "fuse.sshfs",
    "fuse.vmhgfs-fuse",
    "glusterfs",
    "gpfs",
    "lustre",
    "ncpfs",
    "nfs",
    "nfs4",
    "orangefs",
    "smb3",
    "smbfs",
    "sshfs",
    "vboxsf",
    "virtiofs",
    "vmhgfs",
};

constexpr std::string_view kOpticalFilesystems[] = {"iso9660", "udf"};

// Filesystems whose source names a storage pool rather than a device.
constexpr std::string_view kPooledFilesystems[] = {"zfs"};

static_assert(std::is_sorted(std::begin(kPseudoFilesystems), std::end(kPseudoFilesystems)));
static_assert(std::is_sorted(std::begin(kNetworkFilesystems), std::end(kNetworkFilesystems)));
static_assert(std::is_sorted(std::begin(kOpticalFilesystems), std::end(kOpticalFilesystems)));

template <std::size_t N>
bool sorted_contains(const std::string_view (&words)[N], std::string_view word) {
  // The words compare byte by byte as std::string_view does, so a type matches only when spelled
  // exactly as in the table, case included.
  return std::binary_search(std::begin(words), std::end(words), word);
}

bool is_octal_digit(char c) { return c >= '0' && c <= '7'; }

// The next space-separated field from pos on; advances pos past it.
std::string_view next_field(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  const std::size_t start = pos;
  while (pos < line.size() && line[pos] != ' ') ++pos;
  // A line that has run out of fields gives an empty view, which callers take as a missing field.
  return line.substr(start, pos - start);
}

bool parse_number(std::string_view field, std::uint32_t& value) {
  const char* end = field.data() + field.size();
  const auto r = std::from_chars(field.data(), end, value);
  // from_chars takes no sign or blank, and requiring ptr == end rejects trailing bytes ("12x"); a
  // value above the uint32_t range fails with result_out_of_range, and an empty field fails too.
  return !field.empty() && r.ec == std::errc() && r.ptr == end;
}

bool parse_device(std::string_view field, std::uint32_t& major, std::uint32_t& minor) {
  const std::size_t colon = field.find(':');
  // "98:0" gives major 98 and minor 0; a field with no colon, or an empty side as in ":5", is
  // refused.
  return colon != std::string_view::npos && parse_number(field.substr(0, colon), major) &&
         parse_number(field.substr(colon + 1), minor);
}

// The value of the subvol= option among a mount's comma-separated options,
// with the leading "/" older kernels leave out; empty when there is none.
std::string subvolume_option(std::string_view options) {
  constexpr std::string_view kKey = "subvol=";
  while (!options.empty()) {
    // Taking at most options.size() lets the last option, which has no comma after it, run to the
    // end.
    const std::size_t comma = std::min(options.find(','), options.size());
    const std::string_view option = options.substr(0, comma);
    if (option.starts_with(kKey)) {
      std::string value = unescape_octal(option.substr(kKey.size()));
      // "rw,subvol=@home" thus gives "/@home", matching the form of fs_root so that
      // is_subvolume_root can compare the two.
      if (!value.starts_with('/')) value.insert(value.begin(), '/');
      return value;
    }
    // Clamped so that a final option without a comma empties options and ends the loop.
    options.remove_prefix(std::min(comma + 1, options.size()));
  }
  return {};
}

// True for a mount of a btrfs subvolume's own root, not of a folder inside it.
bool is_subvolume_root(const MountEntry& m) {
  // fs_root "/@home" with subvol "/@home" is true; fs_root "/@home/user" (a folder inside it) is
  // false.
  return !m.subvolume.empty() && m.fs_root == m.subvolume;
}

// True when folder lies strictly inside outer (both absolute, "/"-separated).
bool lies_inside(std::string_view folder, std::string_view outer) {
  if (folder == outer) return false;
  if (outer == "/") return true;
  // The check of the byte after the prefix keeps "/ab" from counting as inside "/a"; any other
  // absolute folder is inside "/".
  return folder.size() > outer.size() && folder.starts_with(outer) && folder[outer.size()] == '/';
}

// True when mount a is one of the mounts that mount i lies in.
bool lies_in_mount(const std::vector<MountEntry>& mounts,
                   const std::map<std::uint32_t, std::size_t>& by_id, std::size_t a,
                   std::size_t i) {
  // Bounded: a broken text could make the parent ids a cycle.
  for (std::size_t steps = 0; steps < mounts.size(); ++steps) {
    const auto up = by_id.find(mounts[i].parent_id);
    // The chain ends at a parent id not among the mounts (that of "/") or at a mount listed as its
    // own parent.
    if (up == by_id.end() || up->second == i) return false;
    i = up->second;
    // Mount i itself is never compared with a, only the mounts above it, so a mount does not lie
    // in itself.
    if (i == a) return true;
  }
  return false;
}

// The folders from "/" down to path itself: "/", "/a", "/a/b" for "/a/b".
std::vector<std::string_view> folders_down_to(std::string_view path) {
  std::vector<std::string_view> out{"/"};
  for (std::size_t slash = path.find('/', 1); slash != std::string_view::npos;
       slash = path.find('/', slash + 1)) {
    // For "/a/b" the search starts past the leading slash, finds the slash at 2 and adds "/a"; the
    // whole path is added after the loop.
    out.push_back(path.substr(0, slash));
  }
  if (path != "/") out.push_back(path);
  return out;
}

// For each mount, whether its path leads to it (see data_mounts). Decided
// from the shortest paths on, so that only a reachable mount hides others.
std::vector<bool> reachable_mounts(const std::vector<MountEntry>& mounts) {
  std::map<std::uint32_t, std::size_t> by_id;
  std::map<std::string_view, std::vector<std::size_t>> by_path;
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    by_id.emplace(mounts[i].id, i);
    // The path keys are views into the mounts' own strings, valid while mounts stays unchanged;
    // each list holds indices in text order.
    by_path[mounts[i].mount_path].push_back(i);
  }
  std::vector<std::size_t> order(mounts.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Shorter paths first, so every mount at a folder above i has its reachable flag settled before
  // i is decided; the stable sort keeps text order among paths of equal length.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return mounts[a].mount_path.size() < mounts[b].mount_path.size();
  });
  std::vector<bool> reachable(mounts.size(), false);
  const auto hides = [&](std::size_t j, std::size_t i, bool same_path) {
    if (same_path)
      return lies_in_mount(mounts, by_id, i, j) || (j > i && !lies_in_mount(mounts, by_id, j, i));
    // At a folder above, only a reachable j hides i, and only when i does not lie in j. Example:
    // /mnt (id 40), /mnt/usb (41, parent 40), then 42 on /mnt with parent 40: 42 hides 40, and at
    // /mnt the reachable 42 hides 41.
    return reachable[j] && !lies_in_mount(mounts, by_id, j, i);
  };
  for (const std::size_t i : order) {
    bool hidden = false;
    for (const std::string_view folder : folders_down_to(mounts[i].mount_path)) {
      const auto there = by_path.find(folder);
      if (there == by_path.end()) continue;
      const bool same_path = folder == mounts[i].mount_path;
      hidden = std::any_of(there->second.begin(), there->second.end(),
                           [&](std::size_t j) { return j != i && hides(j, i, same_path); });
      // The first hiding folder settles it; a later folder cannot make i reachable again.
      if (hidden) break;
    }
    reachable[i] = !hidden;
  }
  return reachable;
}

}  // namespace

std::string unescape_octal(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // i + 3 < size makes sure three more bytes follow the backslash; otherwise the backslash is
    // copied as it is.
    if (field[i] == '\\' && i + 3 < field.size() && is_octal_digit(field[i + 1]) &&
        is_octal_digit(field[i + 2]) && is_octal_digit(field[i + 3])) {
      // "\040" gives 0*64 + 4*8 + 0 = 32, a space.
      const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
      out.push_back(static_cast<char>(value));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

std::optional<MountEntry> parse_mountinfo_line(std::string_view line) {
  // A CR before the newline would otherwise end up in the last field.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::size_t pos = 0;
  const std::string_view id = next_field(line, pos);
  const std::string_view parent_id = next_field(line, pos);
  const std::string_view device = next_field(line, pos);
  const std::string_view fs_root = next_field(line, pos);
  const std::string_view mount_point = next_field(line, pos);
  // An empty mount-options field means the line stopped after the mount point.
  if (next_field(line, pos).empty()) return std::nullopt;  // mount options
  for (;;) {
    const std::string_view optional = next_field(line, pos);
    // Running out of fields before the lone "-" marks the line as malformed.
    if (optional.empty()) return std::nullopt;
    if (optional == "-") break;
  }
  const std::string_view type = next_field(line, pos);
  const std::string_view source = next_field(line, pos);
  // Source and super options may be empty; only the type is required among these.
  const std::string_view super_options = next_field(line, pos);

  MountEntry entry;
  if (type.empty() || mount_point.empty() || fs_root.empty() || !parse_number(id, entry.id) ||
      !parse_number(parent_id, entry.parent_id) ||
      !parse_device(device, entry.dev_major, entry.dev_minor)) {
    return std::nullopt;
  }
  entry.mount_path = unescape_octal(mount_point);
  entry.fs_root = unescape_octal(fs_root);
  entry.fs_type = unescape_octal(type);
  entry.source = unescape_octal(source);
  // Only btrfs mounts carry a subvolume, so is_subvolume_root is false for every other type.
  if (entry.fs_type == "btrfs") entry.subvolume = subvolume_option(super_options);
  return entry;
}

std::vector<MountEntry> parse_mountinfo(std::string_view text) {
  std::vector<MountEntry> out;
  while (!text.empty()) {
    // A last line without a newline is still parsed; empty or broken lines give no entry and are
    // dropped.
    const std::size_t end = std::min(text.find('\n'), text.size());
    if (auto entry = parse_mountinfo_line(text.substr(0, end))) out.push_back(std::move(*entry));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return out;
}

bool is_pseudo_filesystem(std::string_view fs_type) {
  return sorted_contains(kPseudoFilesystems, fs_type);
}

bool is_network_filesystem(std::string_view fs_type) {
  return sorted_contains(kNetworkFilesystems, fs_type);
}

bool is_optical_filesystem(std::string_view fs_type) {
  return sorted_contains(kOpticalFilesystems, fs_type);
}

VolumeKind volume_kind_of(std::string_view fs_type, bool removable_disk) {
  // Network is checked first, so a type in both tables would count as remote; the removable flag
  // only decides among the rest.
  if (is_network_filesystem(fs_type)) return VolumeKind::Remote;
  if (is_optical_filesystem(fs_type)) return VolumeKind::Optical;
  return removable_disk ? VolumeKind::Removable : VolumeKind::Fixed;
}

bool holds_real_data(const MountEntry& mount) {
  // "/" is kept even when its type is in the pseudo table, as an overlay is.
  if (mount.mount_path == "/") return true;
  if (is_pseudo_filesystem(mount.fs_type)) return false;
  return is_network_filesystem(mount.fs_type) || mount.source.starts_with(kBlockDevicePrefix) ||
         sorted_contains(kPooledFilesystems, mount.fs_type);
}

std::vector<MountEntry> data_mounts(std::vector<MountEntry> mounts) {
  // Reachability is worked out over every mount, pseudo ones included, so that a tmpfs mounted
  // over a folder still hides what lies beneath it; only then are mounts filtered.
  const std::vector<bool> reachable = reachable_mounts(mounts);
  std::vector<MountEntry> out;
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    // Moving out of mounts is fine here: the views reachable_mounts built into these strings went
    // away when it returned.
    if (reachable[i] && holds_real_data(mounts[i])) out.push_back(std::move(mounts[i]));
  }
  return out;
}

std::vector<MountEntry> one_per_filesystem_root(std::vector<MountEntry> mounts) {
  // Ordering by length, then by bytes, makes the first entry for each key the one at the shortest
  // path, the first in byte order among equals.
  std::sort(mounts.begin(), mounts.end(), [](const MountEntry& a, const MountEntry& b) {
    if (a.mount_path.size() != b.mount_path.size())
      return a.mount_path.size() < b.mount_path.size();
    return a.mount_path < b.mount_path;
  });
  // The set holds views into the fs_root strings of mounts, which is not resized in this loop; the
  // kept entries are copies.
  std::set<std::tuple<std::uint32_t, std::uint32_t, std::string_view>> seen;
  std::vector<MountEntry> shortest;
  for (MountEntry& m : mounts) {
    if (seen.insert({m.dev_major, m.dev_minor, m.fs_root}).second) shortest.push_back(m);
  }
  std::vector<MountEntry> out;
  for (const MountEntry& m : shortest) {
    const bool covered =
        !is_subvolume_root(m) &&
        std::any_of(shortest.begin(), shortest.end(), [&](const MountEntry& other) {
          // Roots equal to m's are already gone through seen, so lies_inside only has to catch
          // strict subfolders. Example: sda1 root "/" at / covers its root "/home/x" bind-mounted
          // at /srv, while btrfs "/@home" stays because it is its subvolume's root.
          return &other != &m && other.dev_major == m.dev_major && other.dev_minor == m.dev_minor &&
                 lies_inside(m.fs_root, other.fs_root);
        });
    if (!covered) out.push_back(m);
  }
  std::sort(out.begin(), out.end(),
            [](const MountEntry& a, const MountEntry& b) { return a.mount_path < b.mount_path; });
  return out;
}

std::vector<MountEntry> choose_volume_mounts(std::vector<MountEntry> mounts, IsFolder is_folder) {
  mounts = data_mounts(std::move(mounts));
  // Before choosing per root, so that a file mount cannot stand in for its volume.
  std::erase_if(mounts, [&](const MountEntry& m) { return !is_folder(m.mount_path); });
  // Folder filtering comes first, so the surviving mount of each root is always one whose path is
  // a folder.
  return one_per_filesystem_root(std::move(mounts));
}

}  // namespace platform
