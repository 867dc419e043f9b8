// The folder tree the self-test scans: known sizes, a non-ASCII name with a
// space and a comma, nesting, an empty folder and a folder link that the scan
// must not follow.
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/dir_link.hpp"
#include "platform/paths.hpp"
#include "platform/system.hpp"
#include "selftest/selftest.hpp"

namespace selftest {
namespace {

namespace fs = std::filesystem;

struct TestFile {
  std::array<std::string_view, 3> parts;  // joined with the separator; empty ones left out
  std::uint64_t bytes = 0;
};

const TestFile kTestFiles[] = {
    {{"a", "one.bin"}, 1000},
    {{"a", "three 空白,逗號.bin"}, 3000},
    {{"b", "sub", "five.bin"}, 5000},
    {{"c.bin"}, 2000},
};

constexpr std::string_view kEmptyFolder = "empty";
constexpr std::string_view kLinkName = "link_to_a";
constexpr std::string_view kLinkTarget = "a";

std::string relative_name(const std::array<std::string_view, 3>& parts) {
  std::string name;
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    if (!name.empty()) name += platform::kSeparator;
    name += part;
  }
  return name;
}

fs::path below(const fs::path& folder, std::string_view name) {
  return folder / fs::path(platform::native_from_text(name));
}

[[noreturn]] void die_setup(const fs::path& what, const std::string& error) {
  // Nothing of a tree that could not be made stays behind.
  remove_test_tree(test_root());
  const std::string line =
      "自我檢查無法建立 " + platform::text_from_native(what.native()) + "：" + error;
  // The report says why; so does the error output, for a caller reading that alone.
  std::cout << line << std::endl;
  std::cerr << line << std::endl;
  std::exit(kSetupFailedExitCode);
}

[[noreturn]] void die_setup(const fs::path& what, std::error_code ec) {
  die_setup(what, ec.message());
}

void make_folders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) die_setup(folder, ec);
}

// The error of the last failed stream operation, as the C library left it.
std::error_code last_io_error() {
  const int err = errno;
  return err != 0 ? std::error_code(err, std::generic_category())
                  : std::make_error_code(std::errc::io_error);
}

}  // namespace

fs::path test_root() {
  return platform::temp_folder() / ("veloran_selftest_" + std::to_string(platform::process_id()));
}

void write_test_file(const fs::path& folder, std::string_view name, std::uint64_t length) {
  const fs::path file = below(folder, name);
  make_folders(file.parent_path());
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) die_setup(file, last_io_error());
  const std::vector<char> bytes(length, kTestFileByte);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) die_setup(file, last_io_error());
}

platform::DirLinkResult build_test_tree(const fs::path& root) {
  std::error_code ignored;
  fs::remove_all(root, ignored);
  // The root alone: a temporary folder that is missing fails like one that
  // cannot be written, and nothing is made above the test's own folder.
  if (const std::optional<std::string> error = platform::create_folder(root))
    die_setup(root, *error);
  for (const TestFile& f : kTestFiles) write_test_file(root, relative_name(f.parts), f.bytes);
  make_folders(below(root, kEmptyFolder));
  return platform::make_dir_link(below(root, kLinkName), below(root, kLinkTarget));
}

void remove_test_tree(const fs::path& root) {
  platform::remove_dir_link(below(root, kLinkName));
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace selftest
