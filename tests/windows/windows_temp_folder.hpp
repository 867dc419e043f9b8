// A fresh folder below the Windows temporary folder for one test, removed
// with everything in it at the end; paths are handed out with the "\\?\"
// prefix where a test needs to go deeper than MAX_PATH.
#pragma once

#include <cstdint>
#include <string>

namespace wintest {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's absolute path, without prefix.
  const std::wstring& path() const { return path_; }

  // path\rel (rel may hold "\").
  std::wstring at(const std::wstring& rel) const { return path_ + L"\\" + rel; }

 private:
  std::wstring path_;
};

// "\\?\" + an absolute drive path: no MAX_PATH limit for the call.
std::wstring long_form(const std::wstring& absolute);

// Creates the folder (its parent must exist); the test fails when it cannot.
void make_folder(const std::wstring& absolute);

// A file of size bytes; the test fails when it cannot be written.
void make_file(const std::wstring& absolute, std::uint64_t size);

// Removes a folder tree; links to folders are removed, never followed.
void remove_tree(const std::wstring& absolute);

}  // namespace wintest
