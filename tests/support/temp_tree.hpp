// Real folder trees on disk for tests, removed again when the fixture ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace testsupport {

class TempTree {
 public:
  TempTree();  // a new, empty folder below the temporary folder
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::string path() const { return root_.string(); }
  std::filesystem::path at(std::string_view rel) const { return root_ / rel; }

  // A file of size bytes (folders on the way are made).
  void file(std::string_view rel, std::uint64_t size);
  // A folder with its missing ancestors.
  void folder(std::string_view rel);
  // A symbolic link at rel pointing at target (taken as is).
  void symlink(std::string_view rel, const std::filesystem::path& target);

 private:
  std::filesystem::path root_;
};

// What a file holds (empty when it cannot be read).
std::string file_bytes(const std::filesystem::path& file);
// The names in a folder.
std::set<std::string> names_in(const std::filesystem::path& folder);

}  // namespace testsupport
