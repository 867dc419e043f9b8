// Screenshot targets that cannot take the picture, and one that can, on the
// real program under a private X server: the exit code (1 when the picture
// asked for was not written), the message with the system's words, and what
// is on disk afterwards. A picture is whole or absent: a full disk leaves no
// part under the name, an existing picture survives a failed write, and a
// signal while writing leaves at most the temporary file beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "png_file.hpp"
#include "running_program.hpp"
#include "shot_checks.hpp"
#include "temp_tree.hpp"
#include "window_session.hpp"
#include "xvfb_display.hpp"

#ifndef VELORAN_STRACE
#define VELORAN_STRACE ""
#endif

namespace {

using namespace std::chrono_literals;

constexpr auto kRunLimit = 60s;
constexpr const char* kPicture = "out.png";
// The folder the picture goes to; the scanned tree lies beside it.
constexpr const char* kPictures = "pictures";
// What a temporary picture beside out.png is called.
const std::regex kTemporaryName(R"(out\.png\.[0-9a-f]{16}\.tmp)");

// Where the pictures folder is, for the run: as it is, a full disk, or a
// read-only mount (which even root cannot write). The last two exist only in
// a private mount namespace of the run.
enum class Folder { kPlain, kFullTmpfs, kReadOnly };
// What the target is before the run.
enum class Before { kNothing, kGoodPicture, kFolder, kFifo };
// What the target is after it.
enum class After { kNothing, kGoodPicture, kNewPicture, kFolder, kFifo, kDevice };

struct TargetCase {
  const char* what;
  Folder folder;
  const char* target;  // below the pictures folder, or an absolute path
  Before before;
  int error;  // the errno whose text the message carries; 0: written
  After after;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.what; }

// Runs the rest of its arguments with the pictures folder ($2) mounted as
// $1 says in a mount namespace of its own. A tmpfs of 16 KiB is too small for
// the picture; it starts with what $3 holds, and $3 gets what it holds at the
// end (the tmpfs goes with the namespace).
constexpr const char* kMountScript = R"(mode=$1 dir=$2 saved=$3; shift 3
if [ "$mode" = tmpfs ]; then
  mount -t tmpfs -o size=16k tmpfs "$dir" && cp -a "$saved/." "$dir/" || exit 97
else
  mount --bind "$dir" "$dir" && mount -o remount,bind,ro "$dir" || exit 97
fi
"$@"; rc=$?
if [ "$mode" = tmpfs ]; then find "$saved" -mindepth 1 -delete; cp -a "$dir/." "$saved/"; fi
exit $rc)";

// A small picture that is already there: its bytes must survive.
void put_good_picture(const std::filesystem::path& file) {
  e2e::PngImage good;
  good.width = good.height = 8;
  good.rgba.assign(8 * 8 * 4, 0x80);
  ASSERT_TRUE(e2e::write_png(file.string(), good));
}

std::string describe(const testsupport::ProgramRun& run) {
  return "exit " + std::to_string(run.exit_code) + (run.timed_out ? " (killed after 60 s)" : "") +
         "\nstdout: " + run.out + "\nstderr: " + run.err;
}

class ShotTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(ShotTarget, ExitCodeMessageAndWhatIsLeft) {
  const TargetCase& c = GetParam();
  testsupport::TempTree tree;
  for (const e2e::TreeFile& f : e2e::kShotTree) tree.file(f.path, f.bytes);
  tree.folder(kPictures);
  tree.folder("saved");
  const std::filesystem::path pictures = tree.at(kPictures);
  // With a tmpfs, what the folder holds lives in saved/ before and after the run.
  const std::filesystem::path holds = c.folder == Folder::kFullTmpfs ? tree.at("saved") : pictures;
  const std::filesystem::path target = std::filesystem::path(c.target).is_absolute()
                                           ? std::filesystem::path(c.target)
                                           : pictures / c.target;
  const std::filesystem::path seeded = holds / kPicture;
  if (c.before == Before::kGoodPicture) put_good_picture(seeded);
  if (c.before == Before::kFolder) std::filesystem::create_directory(seeded);
  if (c.before == Before::kFifo) {
    ASSERT_EQ(::mkfifo(seeded.c_str(), 0644), 0);
  }
  const std::string good = c.before == Before::kGoodPicture ? testsupport::file_bytes(seeded) : "";

  e2e::XvfbDisplay display;
  ASSERT_TRUE(display.ready()) << display.error();
  std::vector<std::string> argv;
  if (c.folder != Folder::kPlain)
    argv = {"unshare",
            "--mount",
            "--map-root-user",
            "/bin/sh",
            "-c",
            kMountScript,
            "sh",
            c.folder == Folder::kFullTmpfs ? "tmpfs" : "ro",
            pictures.string(),
            holds.string()};
  for (const std::string& a : {std::string(VELORAN_EXE), std::string("--scan"),
                               tree.at("data").string(), std::string("--shot"), target.string()})
    argv.push_back(a);
  const testsupport::ProgramRun run =
      testsupport::run_program(argv, e2e::window_env(display), kRunLimit);

  ASSERT_FALSE(run.timed_out) << describe(run);
  EXPECT_EQ(run.exit_code, c.error ? 1 : 0) << describe(run);
  EXPECT_EQ(run.out, c.error ? "截圖存檔失敗：" + std::string(std::strerror(c.error)) + "\n" : "")
      << describe(run);

  const std::set<std::string> only_the_picture = {kPicture};
  const std::set<std::string> names = testsupport::names_in(holds);
  switch (c.after) {
    case After::kNothing: EXPECT_EQ(names, std::set<std::string>{}); break;
    case After::kGoodPicture:
      EXPECT_EQ(names, only_the_picture);
      EXPECT_EQ(testsupport::file_bytes(seeded), good) << "the picture that was there changed";
      break;
    case After::kNewPicture: {
      EXPECT_EQ(names, only_the_picture);
      const std::optional<e2e::PngImage> png = e2e::read_png(seeded.string());
      ASSERT_TRUE(png) << "no readable picture";
      EXPECT_EQ(png->width, e2e::kShotWidth);
      break;
    }
    case After::kFolder:
      EXPECT_EQ(names, only_the_picture);
      EXPECT_TRUE(std::filesystem::is_directory(seeded));
      EXPECT_TRUE(std::filesystem::is_empty(seeded));
      break;
    case After::kFifo:
      EXPECT_EQ(names, only_the_picture);
      EXPECT_TRUE(std::filesystem::is_fifo(seeded));
      break;
    case After::kDevice:
      EXPECT_EQ(names, std::set<std::string>{});
      EXPECT_TRUE(std::filesystem::is_character_file(target));
      break;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Targets, ShotTarget,
    testing::Values(
        TargetCase{"a_full_disk",                    Folder::kFullTmpfs, "out.png",         Before::kNothing,     ENOSPC, After::kNothing},
        TargetCase{"a_full_disk_keeps_the_old_picture", Folder::kFullTmpfs, "out.png",      Before::kGoodPicture, ENOSPC, After::kGoodPicture},
        TargetCase{"a_read_only_folder",             Folder::kReadOnly,  "out.png",         Before::kNothing,     EROFS,  After::kNothing},
        TargetCase{"a_missing_folder",               Folder::kPlain,     "missing/out.png", Before::kNothing,     ENOENT, After::kNothing},
        TargetCase{"a_folder_as_the_target",         Folder::kPlain,     "out.png",         Before::kFolder,      EISDIR, After::kFolder},
        TargetCase{"dev_full",                       Folder::kPlain,     "/dev/full",       Before::kNothing,     ENOSPC, After::kDevice},
        TargetCase{"a_fifo_without_a_reader",        Folder::kPlain,     "out.png",         Before::kFifo,        ENXIO,  After::kFifo},
        TargetCase{"an_existing_picture_is_replaced", Folder::kPlain,    "out.png",         Before::kGoodPicture, 0,      After::kNewPicture}),
    [](const testing::TestParamInfo<TargetCase>& info) { return info.param.what; });
// clang-format on

// ---------------------------------------------------------------------------
// A signal while the picture is written
// ---------------------------------------------------------------------------

// Every write(2) of the program is held this long by strace: the signal comes
// while the picture's bytes are on their way.
constexpr const char* kWriteDelay = "inject=write:delay_enter=1500000";

// The process strace started: its only child.
int traced_child(int strace_pid) {
  std::ifstream children("/proc/" + std::to_string(strace_pid) + "/task/" +
                         std::to_string(strace_pid) + "/children");
  int pid = 0;
  children >> pid;
  return pid;
}

class ShotSignal : public testing::TestWithParam<int> {};

TEST_P(ShotSignal, LeavesTheOldPictureAndAtMostTheTemporaryFile) {
  if (std::string(VELORAN_STRACE).empty()) GTEST_SKIP() << "strace is not installed";
  const int signal = GetParam();
  testsupport::TempTree tree;
  for (const e2e::TreeFile& f : e2e::kShotTree) tree.file(f.path, f.bytes);
  tree.folder(kPictures);
  const std::filesystem::path picture = tree.at(kPictures) / kPicture;
  put_good_picture(picture);
  const std::string good = testsupport::file_bytes(picture);

  e2e::XvfbDisplay display;
  ASSERT_TRUE(display.ready()) << display.error();
  // No shader cache: its files would be held at every write too. Only
  // write(2) stops the program (--seccomp-bpf): its other calls run at full speed.
  e2e::RunningProgram run(
      {VELORAN_STRACE, "-f", "--seccomp-bpf", "-qq", "-o", "/dev/null", "-e", "trace=write", "-e",
       kWriteDelay, VELORAN_EXE, "--scan", tree.at("data").string(), "--shot", picture.string()},
      e2e::window_env(display, {{"MESA_SHADER_CACHE_DISABLE", "true"}}), tree.at("log"));
  ASSERT_TRUE(run.started()) << run.error();

  // The temporary file appears as the picture starts to be written.
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  bool writing = false;
  while (!writing && run.running() && std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : testsupport::names_in(tree.at(kPictures)))
      writing = writing || std::regex_match(name, kTemporaryName);
    if (!writing) std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(writing) << "no temporary picture appeared; log: "
                       << testsupport::file_bytes(tree.at("log"));
  std::this_thread::sleep_for(300ms);  // into the held write
  const int veloran = traced_child(run.pid());
  ASSERT_GT(veloran, 0);
  ASSERT_EQ(::kill(veloran, signal), 0);
  while (run.running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  ASSERT_FALSE(run.running());
  // strace ends as its program did.
  EXPECT_TRUE(WIFSIGNALED(run.wait_status()) && WTERMSIG(run.wait_status()) == signal)
      << "wait status " << run.wait_status()
      << "; log: " << testsupport::file_bytes(tree.at("log"));

  EXPECT_EQ(testsupport::file_bytes(picture), good) << "the picture under the name changed";
  for (const std::string& name : testsupport::names_in(tree.at(kPictures)))
    if (name != kPicture) {
      EXPECT_TRUE(std::regex_match(name, kTemporaryName)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, ShotSignal, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

}  // namespace
