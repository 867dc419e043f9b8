// Folder links on Windows: a junction made by the command interpreter's
// "mklink /J" (which needs no privilege, unlike a directory symbolic link),
// removed with RemoveDirectoryW, which takes the link and leaves its target.
// A junction counts as made only once it is there: Wine's mklink exits 0
// without making one.
#include "platform/dir_link.hpp"

#include <windows.h>

#include "platform/command_line.hpp"
#include "platform/windows/quiet_child.hpp"
#include "platform/windows/system_programs.hpp"

namespace platform {
namespace {

std::u16string units(const std::filesystem::path& p) {
  const std::wstring& s = p.native();
  return {reinterpret_cast<const char16_t*>(s.data()), s.size()};
}

bool is_reparse_point(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

DirLinkResult make_dir_link(const std::filesystem::path& link,
                            const std::filesystem::path& target) {
  // cmd reads the line itself: each path is quoted for it, and a path it
  // would still change is never handed over.
  const std::optional<std::u16string> line = junction_command_line(units(link), units(target));
  if (!line) return DirLinkResult::PathNotPassable;
  // The system folder's cmd.exe, not one beside this program or in the
  // current folder; the command line names it as "cmd". What mklink prints
  // is not shown.
  const std::optional<std::wstring> cmd = system_folder_program(L"cmd.exe");
  if (!cmd) return DirLinkResult::Failed;
  const std::optional<DWORD> exit_code =
      run_with_null_streams(*cmd, std::wstring(line->begin(), line->end()));
  return exit_code == 0u && is_reparse_point(link) ? DirLinkResult::Made : DirLinkResult::Failed;
}

void remove_dir_link(const std::filesystem::path& link) { RemoveDirectoryW(link.c_str()); }

}  // namespace platform
