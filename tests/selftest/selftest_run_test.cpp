// The real program with "--selftest": every check passes on a healthy system,
// the hand-over works wherever the option stands, the test folder is gone
// afterwards, and a temporary folder that cannot be written stops the run
// before any check.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "child_process.hpp"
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

TEST(SelftestRun, UnwritableTemporaryFolderStopsBeforeAnyCheck) {
  // procfs refuses new folders even to root; chmod would not stop root.
  const ProgramRun run = run_veloran({"--selftest"}, {{"TMPDIR", "/proc"}});
  EXPECT_GT(run.exit_code, 0) << "a crash or success is wrong here";
  EXPECT_EQ(run.out, "") << "no check line may be printed";
  EXPECT_NE(run.err.find("/proc/veloran_selftest_" + std::to_string(run.pid)), std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists("/proc/veloran_selftest_" + std::to_string(run.pid)));
}

// The folder TMPDIR names is used even when it is missing: the run fails as
// on an unwritable one, with the system's error, and makes nothing on the way.
TEST(SelftestRun, MissingTemporaryFolderStopsBeforeAnyCheckAndIsNotMade) {
  testsupport::TempTree temp;
  const std::filesystem::path missing = temp.root() / "missing" / "deeper";
  const ProgramRun run = run_veloran({"--selftest"}, {{"TMPDIR", missing.string()}});
  EXPECT_EQ(run.exit_code, 255) << run.out << run.err;
  EXPECT_EQ(run.out, "") << "no check line may be printed";
  EXPECT_NE(run.err.find((missing / ("veloran_selftest_" + std::to_string(run.pid))).string()),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(std::strerror(ENOENT)), std::string::npos) << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(temp.root())) << "made below " << temp.path();
}

}  // namespace
