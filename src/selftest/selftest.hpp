// The self-test ("--selftest"): builds a small folder tree of known sizes in
// the temporary folder, scans it with the real scan engine, lays it out with
// both charts, and checks totals, order, paths, geometry, the size and count
// texts, the window icon and the drive list. One line per check goes to
// standard output; the number of failed checks is the process's exit code.
//
// Neighbours: scan/ and layout/ are what is checked; app/ supplies the icon
// and hands over from main.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "platform/dir_link.hpp"
#include "scan/scan.hpp"

namespace selftest {

// ---------------------------------------------------------------------------
// Running
// ---------------------------------------------------------------------------

// Builds the test tree, runs the checks, removes the tree again, prints the
// summary and returns the number of failed checks. Ends the process (see
// kSetupFailedExitCode) when the tree cannot be built.
int run_selftest();

// ---------------------------------------------------------------------------
// The test tree
// ---------------------------------------------------------------------------

// Exit status when the test tree cannot be built; above any failure count,
// so that a script tells it from "N checks failed".
inline constexpr int kSetupFailedExitCode = 255;

// Value of every byte of every test file.
inline constexpr char kTestFileByte = 7;

// This process's test folder: "veloran_selftest_{pid}" in the temporary folder.
std::filesystem::path test_root();

// Gives folder/name (name is UTF-8, relative, may hold separators) length
// bytes of kTestFileByte, making the missing folders on the way first. When a
// folder or the file cannot be made, removes this process's test tree, prints
// a line naming the OS error on standard output (the report) and on standard
// error, and ends the process with kSetupFailedExitCode.
void write_test_file(const std::filesystem::path& folder, std::string_view name,
                     std::uint64_t length);

// Removes leftovers at root, then writes the four test files, the empty
// folder and the link "link_to_a" to root/a. Ends the process like
// write_test_file on failure; returns what making the link came to.
platform::DirLinkResult build_test_tree(const std::filesystem::path& root);

// Removes the link (never what it points at), then root with everything in
// it; failures are ignored.
void remove_test_tree(const std::filesystem::path& root);

// ---------------------------------------------------------------------------
// Checks and their report
// ---------------------------------------------------------------------------

// Where the check lines go, and how many checks failed so far.
struct Report {
  std::ostream* out = nullptr;
  std::uint32_t failures = 0;
};

// Prints "[OK]   {name}" or "[失敗] {name}　{detail}" (counting the failure),
// flushed at once.
void report_check(Report& report, std::string_view name, bool passed, std::string_view detail);

// Prints "自我檢查全部通過", or "自我檢查有 {} 項失敗" with the failure count.
void report_summary(Report& report);

// Runs the checks in order on a finished scan of the test tree (root_text:
// the test folder's path as text, as the scan was started with; link: what
// making the folder link came to before the scan).
void run_checks(const scan::ScanResult& result, std::string_view root_text,
                platform::DirLinkResult link, Report& report);

// ---------------------------------------------------------------------------
// Detail texts
// ---------------------------------------------------------------------------

// The shortest decimal that reads back as v, without exponent and without a
// trailing ".0": 480000, 6.2831855, 0.0001.
std::string plain_float(float v);

// ["b", "a", "c.bin"]: each name quoted, '"' and '\' escaped by a backslash.
std::string quoted_name_list(std::span<const std::string_view> names);

}  // namespace selftest
