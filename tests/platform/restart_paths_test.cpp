// The elevated restart of a program whose file lies at a path that env or
// an option parser could misread: the real env, behind a stand-in pkexec
// that clears the environment as the real one does, must start exactly that
// file with exactly "--scan" and the folder, whose name may be any bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "fake_programs.hpp"
#include "temp_tree.hpp"

namespace {

using namespace std::chrono_literals;

// Grants at once and runs what it was given in a clean environment.
constexpr const char* kGrantingPkexec = "exec /usr/bin/env -i PATH=/usr/bin:/bin \"$@\"";

struct PathCase {
  const char* what;
  const char* program;             // the program's file, below the test's folder
  const char* scan = "scan=here";  // the folder scanned, below the test's folder
};

class RestartFromPath : public testing::TestWithParam<PathCase> {};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.program; }

TEST_P(RestartFromPath, StartsThatFileWithTheScanAsTwoArguments) {
  testsupport::TempTree tree;
  const std::filesystem::path program = tree.at(GetParam().program);
  std::filesystem::create_directories(program.parent_path());
  std::filesystem::copy_file(VELORAN_RESTART_PROBE, program);
  tree.folder(GetParam().scan);
  const std::string scan = tree.at(GetParam().scan).string();

  testfake::FakePrograms fakes;
  if (const std::string why = fakes.add_system("pkexec", kGrantingPkexec); !why.empty())
    GTEST_SKIP() << why;
  const testsupport::ProgramRun run = testsupport::run_program({program.string(), scan}, {}, 30s);
  EXPECT_EQ(run.exit_code, 0) << "the new instance did not report in; stderr: " << run.err;

  std::ifstream record(tree.at(GetParam().scan) / "started", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(record)), std::istreambuf_iterator<char>());
  std::vector<std::string> fields;
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t end = all.find('\0', at);
    fields.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  const std::vector<std::string> expected = {std::filesystem::canonical(program).string(), "--scan",
                                             scan};
  EXPECT_EQ(fields, expected);
}

INSTANTIATE_TEST_SUITE_P(Stand_inPkexec, RestartFromPath,
                         testing::Values(PathCase{"plain", "bin/veloran"},
                                         PathCase{"an_equals_sign_in_a_folder", "a=b/veloran"},
                                         PathCase{"an_equals_sign_in_the_name", "bin/DISPLAY=:0"},
                                         PathCase{"a_dash_at_the_start_of_each_name", "-u/-i"},
                                         PathCase{"a_blank_and_a_quote", "my \"apps\"/veloran"},
                                         PathCase{"a_scan_folder_that_is_not_utf8", "bin/veloran",
                                                  "half\xe4\xb8 \xff\xfe"}),
                         [](const testing::TestParamInfo<PathCase>& info) {
                           return info.param.what;
                         });

}  // namespace
