// Which mounts become volumes, decided on mountinfo text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/mounts.hpp"

namespace {

using platform::MountEntry;
using platform::VolumeKind;

// A desktop with a container root, snaps, bind mounts and network shares.
constexpr const char* kMountinfo =
    "21 27 0:20 / /proc rw,nosuid,relatime shared:12 - proc proc rw\n"
    "22 27 0:21 / /sys rw,nosuid shared:2 - sysfs sysfs rw\n"
    "23 27 0:6 / /dev rw,nosuid shared:3 - devtmpfs udev rw,size=8k,mode=755\n"
    "25 23 0:23 / /dev/shm rw - tmpfs tmpfs rw\n"
    "26 22 0:28 / /sys/fs/cgroup rw shared:4 - cgroup2 cgroup2 rw\n"
    "27 1 0:40 / / rw,relatime master:1 - overlay overlay rw,lowerdir=/l,upperdir=/u\n"
    // one disk partition mounted twice: the later, shorter path is the volume
    "30 27 8:1 /data /srv/My\\040Files/inner rw - ext4 /dev/sda1 rw\n"
    "31 27 8:1 /data /mnt/My\\040Files rw shared:7 master:2 - ext4 /dev/sda1 rw\n"
    "32 27 7:0 / /snap/core/123 ro - squashfs /dev/loop0 ro\n"
    "33 27 0:41 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
    "34 27 0:50 / /net/home rw - nfs4 server:/export rw,vers=4.2\n"
    "35 27 0:51 / /mnt/nas rw - cifs //nas/share rw\n"
    "36 38 0:52 / /home/u/remote rw - fuse.sshfs u@host: rw\n"
    "37 27 0:53 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "38 27 0:60 / /home rw - zfs rpool/home rw\n"
    "39 27 8:33 / /srv/a\\134b rw - xfs /dev/sdc1 rw\n"
    // an ext4 mount hidden by a tmpfs mounted on the same path later
    "40 27 8:16 / /mnt/cd rw - ext4 /dev/sdb1 rw\n"
    "41 27 0:70 / /mnt/cd rw - tmpfs tmpfs rw\n"
    "\n"
    "42 27 8:48 / /broken rw ext4 /dev/sdd1 rw\n";  // no "-": not a mount line

// Every mount path is a folder but the files that containers bind-mount.
bool is_folder_here(const std::string& path) {
  // Containers bind-mount /etc/hosts and /etc/resolv.conf as files, so these two paths are
  // reported as not being folders; every other path counts as a folder without the disk being
  // touched.
  return path != "/etc/hosts" && path != "/etc/resolv.conf";
}

// Parses the text and picks volumes in one step, so each case below states its whole layout as
// mountinfo lines.
std::vector<MountEntry> choose(std::string_view mountinfo) {
  return platform::choose_volume_mounts(platform::parse_mountinfo(mountinfo), is_folder_here);
}

// Seven mounts are expected, sorted by mount path in byte order. Both 8:1 lines mount /data of one
// partition, and the shorter /mnt/My Files is kept over /srv/My Files/inner. The pseudo and
// in-memory filesystems, the snap squashfs, the docker overlay, the gvfs FUSE mount, the ext4
// hidden under tmpfs at /mnt/cd and the line without a separator must all be absent.
TEST(Mountinfo, ChosenMountsAreOnePerVolumeInPathOrder) {
  const std::vector<MountEntry> chosen = choose(kMountinfo);
  struct Expected {
    const char* path;
    const char* type;
    const char* source;
  };
  // Paths come back unescaped: \040 becomes a space and \134 a backslash, so /srv/a\134b is
  // expected as /srv/a\b.
  const Expected expected[] = {
      {"/", "overlay", "overlay"},
      {"/home", "zfs", "rpool/home"},
      {"/home/u/remote", "fuse.sshfs", "u@host:"},
      {"/mnt/My Files", "ext4", "/dev/sda1"},
      {"/mnt/nas", "cifs", "//nas/share"},
      {"/net/home", "nfs4", "server:/export"},
      {"/srv/a\\b", "xfs", "/dev/sdc1"},
  };
  // Checking the count first keeps the loop from indexing past either array.
  ASSERT_EQ(chosen.size(), std::size(expected));
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    // The trace names the expected path, so a failure shows which position in the order went
    // wrong.
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(chosen[i].mount_path, expected[i].path);
    EXPECT_EQ(chosen[i].fs_type, expected[i].type);
    EXPECT_EQ(chosen[i].source, expected[i].source);
  }
}

// Which mount paths become volumes, for layouts of subvolumes, bind mounts
// of subfolders and files bind-mounted into containers.
TEST(Mountinfo, VolumesPerFilesystemRoot) {
  // In the btrfs layouts every subvolume shares device 0:27, so only the mounted root (/@, /@home,
  // /) tells them apart. Binds of folders inside a subvolume, such as /srv/share or /srv/music,
  // are expected to drop out.
  const struct {
    const char* layout;
    const char* mountinfo;
    std::vector<std::string> volumes;
  } cases[] = {
      {"equal path lengths of one root keep the first in byte order",
       "1 0 8:1 / /b rw - ext4 /dev/sda1 rw\n"
       "2 0 8:1 / /a rw - ext4 /dev/sda1 rw\n"
       "3 0 8:2 / /c rw - ext4 /dev/sda2 rw\n",
       {"/a", "/c"}},
      {"btrfs desktop: subvolumes @ on / and @home on /home share one device number",
       "29 1 0:27 /@ / rw,relatime shared:1 - btrfs /dev/nvme0n1p2 rw,subvol=/@\n"
       "80 29 0:27 /@home /home rw,relatime shared:40 - btrfs /dev/nvme0n1p2 rw,subvol=/@home\n"
       "81 29 0:27 /@snapshots /.snapshots rw - btrfs /dev/nvme0n1p2 rw,subvol=/@snapshots\n"
       "82 29 0:27 /@home/u/share /srv/share rw - btrfs /dev/nvme0n1p2 rw,subvol=/@home\n",
       {"/", "/.snapshots", "/home"}},
      {"btrfs with its top level mounted, as snapshot tools do: each subvolume's own "
       "mount is a volume too; a bind mount of a folder inside one is not",
       "29 1 0:27 /@ / rw - btrfs /dev/sda2 rw,subvolid=256,subvol=/@\n"
       "30 29 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
       "80 29 0:27 /@home /home rw - btrfs /dev/sda2 rw,subvolid=257,subvol=/@home\n"
       "81 29 0:27 / /mnt/pool rw - btrfs /dev/sda2 rw,subvolid=5,subvol=/\n"
       "82 29 0:27 /@home/u/music /srv/music rw - btrfs /dev/sda2 rw,subvolid=257,subvol=/@home\n"
       "83 29 0:27 /@/var/lib /srv/lib rw - btrfs /dev/sda2 rw,subvolid=256,subvol=@\n",
       {"/", "/boot/efi", "/home", "/mnt/pool"}},
      {"a subfolder bound at a shorter path than its volume's mount",
       "30 1 8:1 / /mnt/disk rw - ext4 /dev/sda1 rw\n"
       "31 1 8:1 /projects /p rw - ext4 /dev/sda1 rw\n"
       "32 1 8:1 /projects/x/y /q rw - ext4 /dev/sda1 rw\n",
       {"/mnt/disk"}},
      {"subfolders of a volume whose own root is mounted nowhere",
       "33 1 8:2 /exports /e rw - ext4 /dev/sda2 rw\n"
       "34 1 8:2 /exports/sub /e2 rw - ext4 /dev/sda2 rw\n"
       "35 1 8:2 /other /o rw - ext4 /dev/sda2 rw\n"
       "36 1 8:2 /data /srv/data rw - ext4 /dev/sda2 rw\n"
       "37 1 8:2 /database /srv/database rw - ext4 /dev/sda2 rw\n",
       {"/e", "/o", "/srv/data", "/srv/database"}},
      {"the same folder of two devices is two volumes",
       "1 0 8:1 /data /a rw - ext4 /dev/sda1 rw\n"
       "2 0 8:2 /data/x /b rw - ext4 /dev/sda2 rw\n",
       {"/a", "/b"}},
      {"a disk mounted in a folder that a later mount covers is hidden, with the covering "
       "mount's own disk mounted in it kept",
       "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
       "40 27 8:16 / /mnt/usb/disk rw - ext4 /dev/sdb1 rw\n"
       "41 27 8:17 / /media/a/b rw - ext4 /dev/sdb2 rw\n"
       "42 27 0:70 / /mnt rw - tmpfs tmpfs rw\n"
       "43 42 8:32 / /mnt/usb rw - vfat /dev/sdc1 rw\n"
       "44 27 8:48 / /media rw - ext4 /dev/sdd1 rw\n",
       {"/", "/media", "/mnt/usb"}},
      {"container: the root listed after the mounts in it, which it does not hide",
       "21 27 0:20 / /proc rw - proc proc rw\n"
       "22 27 8:1 /data /srv/data rw - ext4 /dev/sda1 rw\n"
       "27 1 0:40 / / rw - overlay overlay rw,lowerdir=/l\n",
       {"/", "/srv/data"}},
      {"a mount moved into one mounted after it lies in it and is not hidden",
       "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
       "40 50 8:16 / /mnt/disk rw - ext4 /dev/sdb1 rw\n"
       "50 27 0:70 / /mnt rw - tmpfs tmpfs rw\n",
       {"/", "/mnt/disk"}},
      {"a mount at a folder that a hidden mount covered stays: only what is reached hides",
       "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
       "40 27 0:70 / /mnt rw - tmpfs tmpfs rw\n"
       "41 40 0:71 / /mnt rw - tmpfs tmpfs rw\n"
       "42 41 8:16 / /mnt/disk rw - ext4 /dev/sdb1 rw\n"
       "43 27 8:17 / /srv rw - ext4 /dev/sdb2 rw\n"
       "44 27 0:72 / /srv rw - tmpfs tmpfs rw\n"
       "45 43 8:18 / /srv/x rw - ext4 /dev/sdb3 rw\n",
       {"/", "/mnt/disk"}},
      {"container: files bound from the host's disk are no volumes",
       "27 1 0:40 / / rw - overlay overlay rw,lowerdir=/l\n"
       "28 27 254:1 /containers/c1/hosts /etc/hosts rw - ext4 /dev/vdb rw\n"
       "29 27 254:1 /containers/c1/resolv.conf /etc/resolv.conf rw - ext4 /dev/vdb rw\n"
       "30 27 254:1 /containers/c1/volumes/data /srv/volume/data rw - ext4 /dev/vdb rw\n",
       {"/", "/srv/volume/data"}},
  };
  // Only mount paths are compared, in the order they are returned. An extra or missing volume
  // therefore shows up in the printed vectors.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    std::vector<std::string> got;
    for (const MountEntry& m : choose(c.mountinfo)) got.push_back(m.mount_path);
    EXPECT_EQ(got, c.volumes);
  }
}

TEST(Mountinfo, LineFieldsAroundOptionalFields) {
  // The three optional fields between the mount options and the lone "-" vary in number, so type,
  // source and options must be found after the separator.
  const auto entry = platform::parse_mountinfo_line(
      "31 27 259:3 /sub /mnt/x\\011y rw,noatime shared:7 master:2 propagate_from:1 - "
      "btrfs /dev/nvme0n1p3 rw,subvol=/sub");
  ASSERT_TRUE(entry.has_value());
  // \011 decodes to a tab.
  EXPECT_EQ(entry->mount_path, "/mnt/x\ty");
  EXPECT_EQ(entry->fs_root, "/sub");
  EXPECT_EQ(entry->fs_type, "btrfs");
  EXPECT_EQ(entry->source, "/dev/nvme0n1p3");
  // The subvolume is taken from the subvol= option after the separator.
  EXPECT_EQ(entry->subvolume, "/sub");
  // The device field 259:3 is split at its colon into major and minor numbers.
  EXPECT_EQ(entry->dev_major, 259u);
  EXPECT_EQ(entry->dev_minor, 3u);

  EXPECT_EQ(entry->id, 31u);
  EXPECT_EQ(entry->parent_id, 27u);

  // Each bad line lacks one thing: any text at all, the separator, the colon in the device, fields
  // after the separator, or a numeric id.
  for (const char* bad : {"", "31 27 8:1 / /mnt rw", "31 27 8x1 / /mnt rw - ext4 /dev/sda1 rw",
                          "31 27 8:1 / /mnt rw -", "x1 27 8:1 / /mnt rw - ext4 /dev/sda1 rw"}) {
    EXPECT_FALSE(platform::parse_mountinfo_line(bad).has_value()) << bad;
  }
}

// Checks this machine's own table. Each non-empty line must yield one entry, so a single line the
// parser rejected would make the two counts differ.
TEST(Mountinfo, EveryLineOfThisMachineParses) {
  std::ifstream in("/proc/self/mountinfo");
  ASSERT_TRUE(in) << "no /proc/self/mountinfo";
  std::ostringstream text;
  text << in.rdbuf();
  std::size_t lines = 0;
  std::istringstream s(text.str());
  // Blank lines carry no mount and are not counted.
  for (std::string line; std::getline(s, line);) lines += line.empty() ? 0 : 1;
  EXPECT_GT(lines, 0u);
  EXPECT_EQ(platform::parse_mountinfo(text.str()).size(), lines);
}

// Only a backslash followed by three octal digits is decoded. \04 is too short, 8 and 9 are not
// octal digits, and a trailing backslash has nothing after it. In x\0401 the fourth digit stays a
// plain 1.
TEST(Mountinfo, OctalEscapes) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/mnt/a\\040b", "/mnt/a b"},
      {"\\134", "\\"},
      {"x\\0401", "x 1"},
      {"\\04", "\\04"},
      {"\\089", "\\089"},
      {"end\\", "end\\"},
      {"\\342\\200\\242", "\xe2\x80\xa2"},
  };
  // Consecutive escapes are decoded byte by byte, so a multi-byte UTF-8 character comes back
  // whole.
  for (const auto& c : cases) EXPECT_EQ(platform::unescape_octal(c.in), c.out) << c.in;
}

// For network and optical types the disk flag does not change the kind: cifs on a removable disk
// is still Remote, and udf on a fixed one is still Optical. Only vfat with the flag set is
// expected Removable.
TEST(VolumeKind, FromFilesystemAndDisk) {
  const struct {
    const char* type;
    bool removable_disk;
    VolumeKind kind;
  } cases[] = {
      {"nfs4", false, VolumeKind::Remote},       {"cifs", true, VolumeKind::Remote},
      {"fuse.sshfs", false, VolumeKind::Remote}, {"9p", false, VolumeKind::Remote},
      {"iso9660", true, VolumeKind::Optical},    {"udf", false, VolumeKind::Optical},
      {"vfat", true, VolumeKind::Removable},     {"ext4", false, VolumeKind::Fixed},
      {"overlay", false, VolumeKind::Fixed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::volume_kind_of(c.type, c.removable_disk), c.kind) << c.type;
  }
}

}  // namespace
