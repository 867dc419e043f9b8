// Join and root-name rules of both systems, and the Windows long-path pattern.
#include "platform/paths.hpp"

#include "platform/text.hpp"

#ifdef _WIN32
#include "platform/windows/full_path.hpp"
#endif

namespace platform {
namespace {

template <class Ch>
bool is_win_sep(Ch c) {
  // Backslash and slash both separate Windows paths.
  return c == Ch('\\') || c == Ch('/');
}

template <class Str, class View>
void join_windows_impl(Str& folder, View name) {
  using Ch = typename Str::value_type;
  const bool ends_in_sep = !folder.empty() && is_win_sep(folder.back());
  // No backslash follows an existing separator or a bare drive: "C:" joined with "x" gives "C:x",
  // while "C:\a" with "b" gives "C:\a\b".
  const bool bare_drive = folder.size() == 2 && folder[1] == Ch(':');
  if (!ends_in_sep && !bare_drive) folder.push_back(Ch('\\'));
  folder.append(name);
}

bool starts_with(std::u16string_view s, std::u16string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

void join_windows(std::string& folder, std::string_view name) { join_windows_impl(folder, name); }
void join_windows(std::u16string& folder, std::u16string_view name) {
  join_windows_impl(folder, name);
}

std::string root_name_windows(std::string_view path) {
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

void finish_full_path_windows(std::string& path) {
  // A two-unit path such as "C:" gets its backslash back, naming the drive's root rather than its
  // current folder.
  if (path.size() == 2) path.push_back('\\');
}

bool has_long_prefix(std::u16string_view p) {
  return starts_with(p, u"\\\\?\\") || starts_with(p, u"\\??\\");
}

// True where the pattern must be made full first: already prefixed paths never, long ones always,
// otherwise anything neither drive-absolute ("C:\x") nor starting with two separators, e.g. "a\b",
// "C:x" or "\x".
bool pattern_needs_full_path(std::u16string_view p) {
  if (has_long_prefix(p)) return false;
  // 248 units or more once the terminating NUL is counted.
  if (p.size() + 1 >= 248) return true;
  const bool drive_path = p.size() >= 3 && !is_win_sep(p[0]) && p[1] == u':' && is_win_sep(p[2]);
  const bool two_separators = p.size() >= 2 && is_win_sep(p[0]) && is_win_sep(p[1]);
  return !drive_path && !two_separators;
}

std::u16string prefix_long_path(std::u16string_view a) {
  if (has_long_prefix(a)) return std::u16string(a);
  // Checked before the plain two-separator case, since "\\.\d" also starts with two separators; it
  // becomes "\\?\d".
  if (a.size() >= 4 && is_win_sep(a[0]) && is_win_sep(a[1]) && a[2] == u'.' && is_win_sep(a[3]))
    return u"\\\\?\\" + std::u16string(a.substr(4));
  // "\\server\share" becomes "\\?\UNC\server\share".
  if (a.size() >= 2 && is_win_sep(a[0]) && is_win_sep(a[1]))
    return u"\\\\?\\UNC\\" + std::u16string(a.substr(2));
  // Any drive path such as "C:\x" is prefixed whole; anything else is returned unchanged.
  if (a.size() >= 2 && !is_win_sep(a[0]) && a[1] == u':') return u"\\\\?\\" + std::u16string(a);
  return std::u16string(a);
}

void join_posix(std::string& folder, std::string_view name) {
  // An empty folder gets the slash too, so joining "" and "a" gives "/a".
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  folder.append(name);
}

std::string root_name_posix(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

std::string absolute_posix(std::string_view working_folder, std::string_view path) {
  if (path.empty() || path.front() == '/') return std::string(path);
  std::string absolute(working_folder);
  // Walks the pieces between slashes; the <= lets the last piece, after the final slash, be read.
  // Empty and "." pieces are dropped, ".." is kept: "/home/u" with "./a//b" gives "/home/u/a/b".
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    if (!part.empty() && part != ".") join_posix(absolute, part);
    // Past the last piece at exceeds the size and the loop ends.
    at = end + 1;
  }
  return absolute;
}

#ifdef _WIN32
NativeString native_from_text(std::string_view text) {
  const std::u16string u = utf8_to_utf16(text);
  // Each UTF-16 unit is copied into the native string unit for unit.
  return NativeString(u.begin(), u.end());
}
std::string text_from_native(NativeView native) {
  std::string text;
  text.reserve(native.size());
  append_text_from_native(text, native);
  return text;
}
// Returns what append_utf16_as_utf8 reports for the conversion.
bool append_text_from_native(std::string& out, NativeView native) {
  return append_utf16_as_utf8(
      out, std::u16string_view(reinterpret_cast<const char16_t*>(native.data()), native.size()));
}
void append_full_path_component(std::string& path, std::string_view name) {
  path.push_back('\\');
  path.append(name);
}
std::string root_name(std::string_view path) { return root_name_windows(path); }
void finish_full_path(std::string& path) { finish_full_path_windows(path); }
void append_full_path_component(NativeString& path, NativeView name) {
  path.push_back(L'\\');
  path.append(name);
}
void finish_full_path(NativeString& path) {
  // The native-string form of the drive-root rule above.
  if (path.size() == 2) path.push_back(L'\\');
}
std::string absolute_root(std::string_view path) {
  return utf16_to_utf8(absolute_root_windows(utf8_to_utf16(path), full_path_name));
}
#else
NativeString native_from_text(std::string_view text) { return NativeString(text); }
std::string text_from_native(NativeView native) { return utf8_lossy(native); }
bool append_text_from_native(std::string& out, NativeView native) {
  // Valid names are appended as they are; invalid ones are appended lossily and reported by false.
  if (is_valid_utf8(native)) {
    out.append(native);
    return true;
  }
  append_utf8_lossy(out, native);
  return false;
}
void join_native(NativeString& folder, NativeView name) { join_posix(folder, name); }
void append_full_path_component(std::string& path, std::string_view name) {
  join_posix(path, name);
}
std::string root_name(std::string_view path) { return root_name_posix(path); }
void finish_full_path(std::string&) {}
// Relative paths resolve against the current working folder; if that cannot be read the path is
// returned as given.
std::string absolute_root(std::string_view path) {
  if (path.empty() || path.front() == '/') return std::string(path);
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  return ec ? std::string(path) : absolute_posix(here.native(), path);
}
#endif

}  // namespace platform
