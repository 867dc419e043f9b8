// Mounted folders inside a scanned tree: bind mounts of the same filesystem,
// other filesystems and btrfs subvolumes. Each case runs in a child process
// with mount points of its own, so nothing it mounts outlives it; where this
// machine allows no mounting the case is skipped and says why.
#include <fcntl.h>
#include <linux/btrfs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <utility>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "forked.hpp"
#include "refused_calls.hpp"
#include "scan_fixture.hpp"
#include "temp_tree.hpp"

using scantest::scan_path;

namespace {

constexpr const char* kSkip = "skip: ";

// "size files" of the root, then its children's names in name order.
std::string summary(const scan::ScanResult& r) {
  std::vector<std::string> names;
  for (scan::NodeIndex c : scan::children_of(r.nodes, 0))
    names.emplace_back(scan::node_name(r.nodes[c]));
  std::sort(names.begin(), names.end());
  std::string out = std::to_string(r.nodes[0].size) + " " + std::to_string(r.nodes[0].files) + " " +
                    std::to_string(r.unreadable) + " [";
  for (const std::string& n : names) out += n + (n == names.back() ? "" : ",");
  return out + "]";
}

std::string failed(const std::string& what) { return what + ": " + std::strerror(errno); }

// Runs body with mount points of its own; a "skip: ..." answer skips the test.
std::string with_private_mounts(const std::function<std::string()>& body) {
  return testsupport::run_forked([&]() -> std::string {
    const std::string why = testsupport::enter_private_mounts();
    return why.empty() ? body() : kSkip + why;
  });
}

#define SKIP_IF_ASKED(got) \
  if ((got).rfind(kSkip, 0) == 0) GTEST_SKIP() << (got).substr(std::strlen(kSkip))

// One tree holding a plain folder, a bind mount of it (same filesystem), a
// tmpfs and a recursive bind of the whole tree into itself. Scanned from
// several roots, each total is what really lies below that root: also where
// the system gives no mount id (statx refused, as before Linux 4.11, or
// emulated) and no openat2 to refuse a mount at opening, so a bind mount of
// the same filesystem has its parent's device.
TEST(Mounts, BindMountsAndOtherFilesystemsInsideTheTreeAreNotCounted) {
  testsupport::TempTree t;
  t.file("plain/a.bin", 100);
  t.file("plain/b.bin", 200);
  t.file("top.bin", 7);
  for (const char* f : {"bind", "tmp", "self"}) t.folder(f);

  const struct {
    const char* root;
    const char* expected;  // size files unreadable [children]
  } cases[] = {
      {"", "307 3 0 [plain,top.bin]"},
      {"/plain", "300 2 0 [a.bin,b.bin]"},
      {"/bind", "300 2 0 [a.bin,b.bin]"},  // a mount's root may be scanned itself
      {"/tmp", "5000 1 0 [t.bin]"},
      // the recursive bind copied bind/ and tmp/ as mounts, and self/ as the
      // empty folder it was before
      {"/self", "307 3 0 [plain,self,top.bin]"},
  };
  for (const bool mount_ids : {true, false}) {
    SCOPED_TRACE(mount_ids ? "with mount ids" : "without mount ids or openat2");
    const std::string got = with_private_mounts([&]() -> std::string {
      const std::string root = t.path();
      if (mount((root + "/plain").c_str(), (root + "/bind").c_str(), nullptr, MS_BIND, nullptr) !=
          0)
        return kSkip + failed("bind mount");
      if (mount("veloran-test", (root + "/tmp").c_str(), "tmpfs", 0, "size=1m") != 0)
        return failed("tmpfs");
      std::ofstream((root + "/tmp/t.bin").c_str()) << std::string(5000, 't');
      if (mount(root.c_str(), (root + "/self").c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
        return failed("recursive bind");
      if (!mount_ids) {
        const std::string why =
            testsupport::refuse_calls({{SYS_statx, ENOSYS}, {SYS_openat2, ENOSYS}});
        if (!why.empty()) return kSkip + why;
      }
      std::string out;
      for (const auto& c : cases) out += summary(scan_path(root + c.root)) + "\n";
      return out;
    });
    SKIP_IF_ASKED(got);
    std::string expected;
    for (const auto& c : cases) expected += std::string(c.expected) + "\n";
    EXPECT_EQ(got, expected);
  }
}

// A fresh btrfs image file of t, and the folder "top" to mount it on; empty
// when this machine cannot make one (the test is then skipped).
std::string make_btrfs_image(const testsupport::TempTree& t) {
  const std::string image = t.path() + "/btrfs.img";
  std::filesystem::create_directories(t.at("top"));
  { std::ofstream sparse(image, std::ios::binary); }
  if (truncate(image.c_str(), 256 << 20) != 0) return {};
  if (testsupport::run_quietly({"mkfs.btrfs", "-q", image}) != 0) return {};
  return image;
}

// In a child with private mounts: mounts image on top and makes subvolumes.
std::string mount_btrfs(const std::string& image, const std::string& top,
                        std::initializer_list<const char*> subvolumes) {
  if (testsupport::run_quietly({"mount", "-o", "loop", image, top}) != 0)
    return kSkip + std::string("this machine cannot mount a btrfs image on a loop device");
  const int dir = open(top.c_str(), O_RDONLY | O_DIRECTORY);
  for (const char* name : subvolumes) {
    btrfs_ioctl_vol_args args{};
    std::strncpy(args.name, name, sizeof args.name - 1);
    if (ioctl(dir, BTRFS_IOC_SUBVOL_CREATE, &args) != 0) return failed("subvolume");
  }
  close(dir);
  return {};
}

// A btrfs filesystem on a loop device. Its subvolume sv is a folder with a
// device number of its own but no mount: counted. Subvolume sv2 lies at the
// top and is also mounted on plain/m: counted once, where it really lies.
TEST(Mounts, AnUnmountedBtrfsSubvolumeIsAnOrdinaryFolder) {
  testsupport::TempTree t;
  const std::string image = make_btrfs_image(t);
  if (image.empty()) GTEST_SKIP() << "mkfs.btrfs (btrfs-progs) cannot make an image here";
  const std::string top = t.path() + "/top";
  const std::string got = with_private_mounts([&]() -> std::string {
    const std::string problem = mount_btrfs(image, top, {"sv", "sv2"});
    if (!problem.empty()) return problem;
    std::ofstream(top + "/sv/in_subvolume.bin") << std::string(4321, 's');
    std::ofstream(top + "/sv2/twice.bin") << std::string(777, 'w');
    mkdir((top + "/plain").c_str(), 0755);
    mkdir((top + "/plain/m").c_str(), 0755);
    std::ofstream(top + "/plain/x.bin") << std::string(10, 'x');
    if (testsupport::run_quietly({"mount", "-o", "loop,subvol=sv2", image, top + "/plain/m"}) != 0)
      return failed("mounting a subvolume");
    struct stat a, b;
    if (stat(top.c_str(), &a) != 0 || stat((top + "/sv").c_str(), &b) != 0) return failed("stat");
    if (a.st_dev == b.st_dev) return "the subvolume shares its parent's device number";
    return summary(scan_path(top)) + " plain:" + summary(scan_path(top + "/plain"));
  });
  SKIP_IF_ASKED(got);
  EXPECT_EQ(got, "5108 3 0 [plain,sv,sv2] plain:10 1 0 [x.bin]");
}

// The desktop layout: subvolumes @ and @home mounted apart (one device
// number in the mount table) are two drives, and a bind mount of a folder
// inside @home is none. With the top level mounted as well, as snapshot
// tools do, that is a third drive, and @ and @home stay drives of their own.
TEST(Mounts, BtrfsSubvolumesMountedApartAreTwoDrives) {
  testsupport::TempTree t;
  const std::string image = make_btrfs_image(t);
  if (image.empty()) GTEST_SKIP() << "mkfs.btrfs (btrfs-progs) cannot make an image here";
  const std::string top = t.path() + "/top";
  for (const char* f : {"root", "home", "share"}) t.folder(f);
  const std::string got = with_private_mounts([&]() -> std::string {
    std::string problem = mount_btrfs(image, top, {"@", "@home"});
    if (!problem.empty()) return problem;
    mkdir((top + "/@home/u").c_str(), 0755);
    if (umount(top.c_str()) != 0) return failed("unmounting the top level");
    for (const auto& [subvolume, at] : {std::pair{"@", "/root"}, std::pair{"@home", "/home"}}) {
      if (testsupport::run_quietly(
              {"mount", "-o", std::string("loop,subvol=") + subvolume, image, t.path() + at}) != 0)
        return failed("mounting a subvolume");
    }
    if (mount((t.path() + "/home/u").c_str(), (t.path() + "/share").c_str(), nullptr, MS_BIND,
              nullptr) != 0)
      return failed("bind mount");
    const auto drives = [&] {
      std::string out;
      for (const scan::Drive& d : scan::list_drives())
        if (d.root.starts_with(t.path())) out += d.root.substr(t.path().size()) + " ";
      return out;
    };
    std::string out = drives() + "| ";
    if (testsupport::run_quietly({"mount", "-o", "loop,subvolid=5", image, top}) != 0)
      return failed("mounting the top level");
    return out + drives();
  });
  SKIP_IF_ASKED(got);
  EXPECT_EQ(got, "/home /root | /home /root /top ");
}

}  // namespace
