// Real folder trees on disk for tests, removed again when the fixture ends.
#pragma once

#include <cstdint>
#include <filesystem>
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

}  // namespace testsupport
