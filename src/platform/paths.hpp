// Path rules of the scan: how a folder path and an entry name are joined, and
// what name a scan root gets.
//
// Both systems' rules are plain string functions, compiled everywhere so that
// the Windows forms are tested on Linux too; the unqualified names pick the
// rules of the system Veloran was built for.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The operating system's own path form: bytes on Linux, UTF-16 on Windows.
using NativeChar = std::filesystem::path::value_type;
using NativeString = std::filesystem::path::string_type;
using NativeView = std::basic_string_view<NativeChar>;

// ---------------------------------------------------------------------------
// Windows rules ("\" and "/" are separators; drives are "X:")
// ---------------------------------------------------------------------------

// Appends name to folder, with a "\" between them unless folder already ends
// in "\" or "/" or is a bare drive ("C:").
void join_windows(std::string& folder, std::string_view name);
void join_windows(std::u16string& folder, std::u16string_view name);
// The root's node name: every trailing "\" removed ("C:\" -> "C:").
std::string root_name_windows(std::string_view path);
// A node's full path: a two-byte result gets its "\" back ("C:" -> "C:\").
void finish_full_path_windows(std::string& path);

// Search pattern for a folder listing that works at any depth: the folder
// joined with "*", given the long-path prefix when it needs one. full_path is
// the system's absolute form of a relative or long pattern (GetFullPathNameW);
// it returns false when that fails. Returns an empty text when the folder
// cannot be listed at all.
template <class FullPathFn>
std::u16string long_search_pattern(std::u16string_view folder, FullPathFn&& full_path);
// The prefix step alone, applied to an absolute pattern.
std::u16string prefix_long_path(std::u16string_view absolute);
// True when the pattern (NUL excluded) must go through GetFullPathNameW.
bool pattern_needs_full_path(std::u16string_view pattern);
// True when the path begins with "\\?\" or "\??\": Windows takes it as it stands.
bool has_long_prefix(std::u16string_view path);

// A subfolder's path for its own listing: below the scan root every folder
// is listed through the "\\?\" form, so that Windows trims no "." or " " off
// the end of any part ("both." stays apart from "both"). A folder path in
// that form already gets the name joined as it is; any other (the root, as
// the user gave it) is first made absolute with full_path and prefixed, as
// for its search pattern. path is emptied (unlistable) when that fails.
template <class FullPathFn>
void join_subfolder_windows(std::u16string& path, std::u16string_view name,
                            FullPathFn&& full_path);

// An absolute scan root as it goes on: a bare drive ("C:", how the elevated
// restart hands over a drive root) and "\\?\" paths stay as they are; any
// other path is given to full_path (GetFullPathNameW) and gets the long-path
// prefix once it and its NUL pass MAX_PATH. Unchanged when full_path fails.
template <class FullPathFn>
std::u16string absolute_root_windows(std::u16string_view path, FullPathFn&& full_path);

// ---------------------------------------------------------------------------
// POSIX rules ("/" is the only separator)
// ---------------------------------------------------------------------------

// Appends name to folder with a "/" between them unless folder ends in "/".
void join_posix(std::string& folder, std::string_view name);
// The root's node name: trailing "/" removed, but "/" itself stays "/".
std::string root_name_posix(std::string_view path);
// A relative path put below working_folder: its "." parts and repeated "/"
// dropped, every other byte kept ("a/.." is not folded, as "a" may be a link).
// An absolute or empty path is returned as it is.
std::string absolute_posix(std::string_view working_folder, std::string_view path);

// ---------------------------------------------------------------------------
// Rules of this build
// ---------------------------------------------------------------------------

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// A UTF-8 text as a native path, and back (lossy: invalid parts become U+FFFD).
NativeString native_from_text(std::string_view text);
std::string text_from_native(NativeView native);
// The same into out, telling whether the native form was valid text (false:
// U+FFFD stands for what was not, and native_from_text does not give it back).
bool append_text_from_native(std::string& out, NativeView native);

// A queued subfolder's path in the native form: on Linux the join rule; on
// Windows join_subfolder_windows with GetFullPathNameW (empty when that fails).
void join_native(NativeString& folder, NativeView name);
// One more component of a node's full path in UTF-8 text: on Windows always
// "\" and the name, on Linux the join rule.
void append_full_path_component(std::string& path, std::string_view name);
std::string root_name(std::string_view path);
// Last touch on a node's full path (the Windows drive rule; nothing on Linux).
void finish_full_path(std::string& path);
// A scan root (UTF-8 text; on Linux the system's bytes) made absolute from the
// working folder by the rule of this system, so that every path shown or
// copied of its scan is whole. Returned as it is when that fails.
std::string absolute_root(std::string_view path);
#ifdef _WIN32
// The same two on a full path in the native form (on POSIX that is the text
// form, so the functions above serve it).
void append_full_path_component(NativeString& path, NativeView name);
void finish_full_path(NativeString& path);
#endif

// ---------------------------------------------------------------------------
// Template definitions
// ---------------------------------------------------------------------------

template <class FullPathFn>
std::u16string long_search_pattern(std::u16string_view folder, FullPathFn&& full_path) {
  if (folder.empty() || folder.find(u'\0') != std::u16string_view::npos) return {};
  std::u16string pattern(folder);
  join_windows(pattern, u"*");
  if (!pattern_needs_full_path(pattern)) return pattern;
  std::u16string absolute;
  if (!full_path(pattern, absolute)) return {};
  return prefix_long_path(absolute);
}

template <class FullPathFn>
void join_subfolder_windows(std::u16string& path, std::u16string_view name,
                            FullPathFn&& full_path) {
  if (!has_long_prefix(path)) {
    std::u16string absolute;
    if (path.empty() || path.find(u'\0') != std::u16string::npos || !full_path(path, absolute)) {
      path.clear();
      return;
    }
    path = prefix_long_path(absolute);
  }
  join_windows(path, name);
}

template <class FullPathFn>
std::u16string absolute_root_windows(std::u16string_view path, FullPathFn&& full_path) {
  // MAX_PATH: beyond it a plain path does not open on a stock system.
  constexpr std::size_t kMaxPath = 260;
  const bool bare_drive = path.size() == 2 && path[1] == u':';
  if (path.empty() || bare_drive || has_long_prefix(path)) return std::u16string(path);
  std::u16string absolute;
  if (!full_path(std::u16string(path), absolute)) return std::u16string(path);
  return absolute.size() + 1 > kMaxPath ? prefix_long_path(absolute) : absolute;
}

}  // namespace platform
