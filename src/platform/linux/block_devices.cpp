// Facts about a volume's block device that Linux keeps as folder trees:
// filesystem labels as links in /dev/disk/by-label, and the removable flag of
// a disk in /sys/block. Both roots come from the caller.
#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/linux/mounts.hpp"
#include "platform/text.hpp"

namespace platform {
namespace fs = std::filesystem;

namespace {

// The digit's value, or -1 for a character that is no hex digit; callers test for -1 before using
// a value.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Each "\x" followed by two hex digits becomes the one byte they give, so "my\x20disk" becomes "my
// disk"; a backslash not followed so, or too near the end to hold both digits, is copied as it is.
// The bytes go through utf8_lossy before they are returned.
std::string unescape_label(std::string_view link_name) {
  std::string bytes;
  bytes.reserve(link_name.size());
  for (std::size_t i = 0; i < link_name.size(); ++i) {
    if (link_name[i] == '\\' && i + 3 < link_name.size() && link_name[i + 1] == 'x' &&
        hex_value(link_name[i + 2]) >= 0 && hex_value(link_name[i + 3]) >= 0) {
      bytes.push_back(
          static_cast<char>(hex_value(link_name[i + 2]) * 16 + hex_value(link_name[i + 3])));
      i += 3;
    } else {
      bytes.push_back(link_name[i]);
    }
  }
  return utf8_lossy(bytes);
}

// Empty when source is relative or cannot be resolved. Each entry is resolved and compared with
// the resolved device. When several labels lead to the device, the smallest name is taken, so the
// answer does not depend on listing order.
std::string label_for_device(const fs::path& by_label_dir, const fs::path& source) {
  std::error_code ec;
  if (!source.is_absolute()) return {};
  const fs::path device = fs::canonical(source, ec);
  if (ec) return {};
  std::vector<std::string> names;
  for (fs::directory_iterator it(by_label_dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code link_ec;
    const fs::path target = fs::canonical(it->path(), link_ec);
    if (!link_ec && target == device) names.push_back(it->path().filename().string());
  }
  if (names.empty()) return {};
  return unescape_label(*std::min_element(names.begin(), names.end()));
}

bool is_removable_disk(const fs::path& sys_root, std::uint32_t major, std::uint32_t minor) {
  std::error_code ec;
  const fs::path number = std::to_string(major) + ":" + std::to_string(minor);
  fs::path device = fs::canonical(sys_root / "dev" / "block" / number, ec);
  if (ec) return false;
  // A partition's folder holds a "partition" file and lies inside its disk's folder: 8:1 leads to
  // sda1, whose parent is sda, and only the disk has the flag.
  if (fs::exists(device / "partition", ec)) device = device.parent_path();
  std::ifstream flag(sys_root / "block" / device.filename() / "removable");
  char first = '0';
  // A missing or empty flag file counts as not removable.
  return flag.get(first) && first == '1';
}

}  // namespace platform
