// The self-test's output: one line per check, the summary, and the texts
// that details are made of.
#include <charconv>
#include <iostream>
#include <system_error>

#include "platform/console.hpp"
#include "selftest/selftest.hpp"

namespace selftest {
namespace {

// One line, flushed. A Windows console gets it as wide characters, so that
// the CJK text shows; anything else (Linux, a file, a pipe) gets the UTF-8 bytes.
void write_line(std::ostream& out, const std::string& line) {
  if (&out == &std::cout) {
    out.flush();
    if (platform::write_to_console(line + "\n")) return;
  }
  out << line << std::endl;
}

}  // namespace

void report_check(Report& report, std::string_view name, bool passed, std::string_view detail) {
  if (passed) {
    write_line(*report.out, "[OK]   " + std::string(name));
    return;
  }
  ++report.failures;
  write_line(*report.out, "[失敗] " + std::string(name) + "　" + std::string(detail));
}

void report_summary(Report& report) {
  if (report.failures == 0) {
    write_line(*report.out, "自我檢查全部通過");
  } else {
    write_line(*report.out, "自我檢查有 " + std::to_string(report.failures) + " 項失敗");
  }
}

std::string plain_float(float v) {
  // The shortest round-trip digits come from to_chars; only the exponent
  // form is rewritten, as a plain decimal.
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string_view text(buf, static_cast<std::size_t>(end - buf));
  const std::size_t e = text.find('e');
  if (ec != std::errc() || e == std::string_view::npos) return std::string(text);  // nan, inf

  const bool negative = text.front() == '-';
  std::string digits;
  for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
    if (c != '.') digits += c;
  std::string_view exponent_text = text.substr(e + 1);
  if (!exponent_text.empty() && exponent_text.front() == '+') exponent_text.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

  // The decimal point goes after digit number exponent + 1.
  const int point = exponent + 1;
  const int count = static_cast<int>(digits.size());
  std::string out = negative ? "-" : "";
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<std::size_t>(point - count), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

std::string quoted_name_list(std::span<const std::string_view> names) {
  std::string out = "[";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += '"';
    for (char c : names[i]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  out += ']';
  return out;
}

}  // namespace selftest
