// Splitting and quoting Windows command lines as the Microsoft C runtime
// (and every program built with it) does.
#include "platform/command_line.hpp"

namespace platform {
namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kBackslash = u'\\';

bool is_blank(char16_t c) { return c == u' ' || c == u'\t'; }

bool needs_quotes(std::u16string_view s) {
  return s.empty() || s.find_first_of(u" \t\"") != std::u16string_view::npos;
}

// Index just past the program name and the blanks after it.
std::size_t skip_program_name(std::u16string_view line) {
  std::size_t i = 0;
  bool quoted = false;
  for (; i < line.size(); ++i) {
    if (line[i] == kQuote) {
      quoted = !quoted;
    } else if (is_blank(line[i]) && !quoted) {
      break;
    }
  }
  while (i < line.size() && is_blank(line[i])) ++i;
  return i;
}

}  // namespace

std::vector<std::u16string> split_windows_command_line(std::u16string_view line) {
  std::vector<std::u16string> args;
  std::size_t i = skip_program_name(line);
  std::u16string current;
  bool quoted = false;
  // An argument exists once anything of it was seen, even a pair of quotes
  // that left it empty.
  bool started = false;
  while (i < line.size()) {
    const char16_t c = line[i];
    if (is_blank(c) && !quoted) {
      if (started) args.push_back(std::move(current));
      current.clear();
      started = false;
      while (i < line.size() && is_blank(line[i])) ++i;
      continue;
    }
    started = true;
    if (c == kBackslash) {
      std::size_t run = 0;
      while (i < line.size() && line[i] == kBackslash) {
        ++run;
        ++i;
      }
      if (i < line.size() && line[i] == kQuote) {
        current.append(run / 2, kBackslash);
        if (run % 2 == 1) {
          current.push_back(kQuote);
          ++i;
        }
        // An even run leaves the quote to switch quoting on the next turn.
      } else {
        current.append(run, kBackslash);
      }
      continue;
    }
    if (c == kQuote) {
      if (quoted && i + 1 < line.size() && line[i + 1] == kQuote) {
        current.push_back(kQuote);
        i += 2;
        continue;
      }
      quoted = !quoted;
      ++i;
      continue;
    }
    current.push_back(c);
    ++i;
  }
  if (started) args.push_back(std::move(current));
  return args;
}

std::u16string quote_windows_argument(std::u16string_view argument) {
  if (!needs_quotes(argument)) return std::u16string(argument);
  std::u16string out;
  out.reserve(argument.size() + 2);
  out.push_back(kQuote);
  std::size_t backslashes = 0;
  for (const char16_t c : argument) {
    if (c == kBackslash) {
      ++backslashes;
      continue;
    }
    if (c == kQuote) {
      out.append(backslashes * 2 + 1, kBackslash);
    } else {
      out.append(backslashes, kBackslash);
    }
    backslashes = 0;
    out.push_back(c);
  }
  // Backslashes before the closing quote would escape it: double them.
  out.append(backslashes * 2, kBackslash);
  out.push_back(kQuote);
  return out;
}

std::u16string join_windows_command_line(std::u16string_view program,
                                         const std::vector<std::u16string>& arguments) {
  // In the program name backslashes are literal: plain quotes are enough.
  std::u16string line;
  if (needs_quotes(program)) {
    line.push_back(kQuote);
    line.append(program);
    line.push_back(kQuote);
  } else {
    line.append(program);
  }
  for (const std::u16string& argument : arguments) {
    line.push_back(u' ');
    line.append(quote_windows_argument(argument));
  }
  return line;
}

std::optional<std::u16string> junction_command_line(std::u16string_view link,
                                                    std::u16string_view target) {
  std::u16string line = u"cmd /c mklink /J";
  for (const std::u16string_view path : {link, target}) {
    if (path.find_first_of(u"\"%!") != std::u16string_view::npos) return std::nullopt;
    line.append(u" \"");
    line.append(path);
    line.push_back(kQuote);
  }
  return line;
}

}  // namespace platform
