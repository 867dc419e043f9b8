/*
 * Makes a fresh folder under the system temporary folder for each TempTree, and fills it with
 * files of a chosen size, folders and symbolic links. Every helper takes a path relative to root_
 * and resolves it through at(). The destructor first gives back folder rights that a test may have
 * removed, because remove_all cannot delete entries inside a folder it may not write or search.
 * file_bytes and names_in read results back for checks.
 */
#include "temp_tree.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace testsupport {
namespace fs = std::filesystem;

TempTree::TempTree() {
  // Shared by all trees in the process; together with the process id it keeps names distinct, e.g.
  // the third tree of pid 4211 ends in _4211_2, since counter++ yields the old value.
  static std::atomic<int> counter{0};
  root_ = fs::temp_directory_path() /
          ("veloran_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
  // Clears anything already under this name, so the tree always starts empty.
  fs::remove_all(root_);
  fs::create_directories(root_);
  chmod(root_.c_str(), 0755);  // reachable by the unprivileged user of some tests
}

TempTree::~TempTree() {
  // Give back rights a test took away, so that everything can be removed.
  std::error_code ec;
  // Uses the error_code overloads throughout, so a failure ends the loop instead of throwing from
  // a destructor; folders that cannot be read are skipped rather than fatal.
  for (auto it = fs::recursive_directory_iterator(
           root_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Only real directories get their rights back; chmod on a symlink would follow it to a target
    // that may lie outside the tree.
    if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0755);
  }
  // The root gets its rights back separately, as the iterator only visits entries below it.
  chmod(root_.c_str(), 0755);
  fs::remove_all(root_, ec);
}

void TempTree::file(std::string_view rel, std::uint64_t size) {
  const fs::path p = at(rel);
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + p.string());
  // The file is filled with one repeated byte in 64 KiB writes: size 0 leaves an empty file, and
  // 100000 bytes take two writes, of 65536 and 34464.
  const std::vector<char> block(64 * 1024, 7);
  for (std::uint64_t left = size; left > 0;) {
    const std::uint64_t n = std::min<std::uint64_t>(left, block.size());
    out.write(block.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
}

void TempTree::folder(std::string_view rel) { fs::create_directories(at(rel)); }

void TempTree::symlink(std::string_view rel, const fs::path& target) {
  fs::create_directories(at(rel).parent_path());
  // target is stored unchanged, so a relative target resolves against the link's own folder, not
  // against root_.
  fs::create_symlink(target, at(rel));
}

std::string file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened leaves the stream failed, so the iterators read nothing and the
  // result is empty.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  // Lists one level only; the throwing constructor is used, so a missing folder raises
  // filesystem_error.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace testsupport
