// The real program with "--selftest": every check passes on a healthy system,
// the hand-over works wherever the option stands, the test folder is gone
// afterwards, and a temporary folder that cannot be written or fills up stops
// the run before any check, with nothing left and the reason reported.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/mount.h>

#include <cctype>

#include "child_process.hpp"
#include "forked.hpp"
#include "temp_tree.hpp"

namespace {

using testsupport::ProgramRun;

// The program with args, in this environment with env on top, for two
// minutes at most.
ProgramRun run_veloran(const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<std::string> argv{VELORAN_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::run_program(argv, env, std::chrono::seconds(120));
}

const char* const kCheckNames[] = {
    "總大小 11,000 位元組",
    "檔案數 4",
    "連結點有建立（測試前提）",
    "連結點不跟進去、不列出",
    "由大到小排序",
    "完整路徑組得回來",
    "讀不到的資料夾數為 0",
    "樹圖：最上層面積總和",
    "樹圖：b 佔 5/11",
    "樹圖：每一格都在範圍內",
    "樹圖：畫得到最裡層的檔案",
    "環狀圖：最內圈剛好一圈",
    "環狀圖：five.bin 在第 3 圈",
    "大小格式",
    "千分位",
    "圖示：中心不透明、角落透明",
    "列得到磁碟",
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct HandOverCase {
  const char* what;
  std::vector<std::string> args;
};

const HandOverCase kHandOvers[] = {
    {"alone", {"--selftest"}},
    {"after other options", {"--shot", "out.png", "--heat", "--selftest"}},
    {"as the value of --scan", {"--scan", "--selftest"}},
};

TEST(SelftestRun, AllChecksPassAndTheTestFolderIsRemoved) {
  std::vector<std::string> expected;
  for (const char* name : kCheckNames) expected.push_back(std::string("[OK]   ") + name);
  expected.push_back("自我檢查全部通過");

  for (const HandOverCase& c : kHandOvers) {
    SCOPED_TRACE(c.what);
    testsupport::TempTree temp;
    const ProgramRun run = run_veloran(c.args, {{"TMPDIR", temp.path()}});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(lines_of(run.out), expected);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::filesystem::is_empty(temp.root())) << "left behind in " << temp.path();
  }
}

// The one line a run that could not make its tree reports, on both streams.
void expect_set_up_failure(const ProgramRun& run, const std::string& folder, int error) {
  EXPECT_EQ(run.exit_code, 255) << "the set-up's own code; a crash or a count is wrong here";
  const std::string named = folder + "/veloran_selftest_" + std::to_string(run.pid);
  EXPECT_EQ(run.out.rfind("自我檢查無法建立 " + named, 0), 0u) << run.out;
  EXPECT_NE(run.out.find(std::string("：") + std::strerror(error) + "\n"), std::string::npos)
      << run.out;
  EXPECT_EQ(lines_of(run.out).size(), 1u) << "no check line may be printed:\n" << run.out;
  EXPECT_EQ(run.err, run.out);
}

TEST(SelftestRun, UnwritableTemporaryFolderStopsBeforeAnyCheck) {
  // procfs refuses new folders even to root; chmod would not stop root.
  const ProgramRun run = run_veloran({"--selftest"}, {{"TMPDIR", "/proc"}});
  expect_set_up_failure(run, "/proc", ENOENT);
  EXPECT_FALSE(std::filesystem::exists("/proc/veloran_selftest_" + std::to_string(run.pid)));
}

// A temporary folder that fills up halfway through the tree: what was made
// is removed again, and the report says why.
TEST(SelftestRun, FullTemporaryFolderLeavesNothingAndSaysWhy) {
  testsupport::TempTree temp;
  const std::string full = temp.path();
  ProgramRun run;
  bool empty = false;
  const std::string why = testsupport::run_forked([&]() -> std::string {
    if (std::string why = testsupport::enter_private_mounts(); !why.empty()) return why;
    // Room for the first file's page, not for the second file.
    if (::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=4k") != 0) return "no tmpfs";
    const ProgramRun in_child = run_veloran({"--selftest"}, {{"TMPDIR", full}});
    return std::to_string(in_child.exit_code) + '\n' + std::to_string(in_child.pid) + '\n' +
           (std::filesystem::is_empty(full) ? "empty" : "left") + '\n' + in_child.out + '\0' +
           in_child.err;
  });
  std::istringstream in(why);
  std::string code, pid, left;
  std::getline(in, code);
  std::getline(in, pid);
  std::getline(in, left);
  ASSERT_FALSE(in.fail() || code.empty() || !std::isdigit(static_cast<unsigned char>(code[0])))
      << why;
  const std::string rest = why.substr(static_cast<std::size_t>(in.tellg()));
  run.exit_code = std::stoi(code);
  run.pid = std::stoi(pid);
  run.out = rest.substr(0, rest.find('\0'));
  run.err = rest.substr(rest.find('\0') + 1);
  empty = left == "empty";
  expect_set_up_failure(run, full, ENOSPC);
  EXPECT_TRUE(empty) << "the partial tree was left behind";
}

// The folder TMPDIR names is used even when it is missing: the run fails as
// on an unwritable one, with the system's error, and makes nothing on the way.
TEST(SelftestRun, MissingTemporaryFolderStopsBeforeAnyCheckAndIsNotMade) {
  testsupport::TempTree temp;
  const std::filesystem::path missing = temp.root() / "missing" / "deeper";
  const ProgramRun run = run_veloran({"--selftest"}, {{"TMPDIR", missing.string()}});
  expect_set_up_failure(run, missing.string(), ENOENT);
  EXPECT_TRUE(std::filesystem::is_empty(temp.root())) << "made below " << temp.path();
}

}  // namespace
