// Screenshot targets that cannot take the picture, and one that can, on the
// real program under a private X server: the exit code (1 when the picture
// asked for was not written), the message with the system's words, and what
// is on disk afterwards. A picture is whole or absent: a full disk leaves no
// part under the name, an existing picture survives a failed write, and a
// signal while writing leaves the old picture and nothing beside it; only a
// folder that refuses new files gets its file written in place. Standard
// output as the target keeps what the shell put around the picture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef VELORAN_XLIB
#include <X11/Xlib.h>
#endif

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
// read-only mount (which even root cannot write), each also as a folder that
// refuses new files (mode 0555, the program without root's rights over it).
// The mounts exist only in a private mount namespace of the run.
enum class Folder { kPlain, kFullTmpfs, kReadOnly, kRefusing, kFullRefusing };
// What the target is before the run.
enum class Before { kNothing, kGoodPicture, kFolder, kFifo };
// What the target is after it.
// kPart: the picture alone, written in place and cut short.
enum class After { kNothing, kGoodPicture, kNewPicture, kFolder, kFifo, kDevice, kPart };

struct TargetCase {
  const char* what;
  Folder folder;
  const char* target;  // below the pictures folder, or an absolute path
  Before before;
  int error;  // the errno whose text the message carries; 0: written
  After after;
  bool partly = false;  // the message says the file may be partly written
};

// What the message adds when the file itself was written.
constexpr const char* kPartlyWritten = "（檔案可能只寫了一部分）";

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.what; }

// Runs the rest of its arguments with the pictures folder ($2) mounted as
// $1 says in a mount namespace of its own. A tmpfs of 16 KiB is too small for
// the picture; it starts with what $3 holds, and $3 gets what it holds at the
// end (the tmpfs goes with the namespace).
// With "refusing" as $4 the folder's mode becomes 0555 and the program runs
// in a user namespace of its own, where no rights over the files are kept.
constexpr const char* kMountScript = R"(mode=$1 dir=$2 saved=$3 refusing=$4; shift 4
if [ "$mode" = tmpfs ]; then
  mount -t tmpfs -o size=16k tmpfs "$dir" && cp -a "$saved/." "$dir/" || exit 97
else
  mount --bind "$dir" "$dir" && mount -o remount,bind,ro "$dir" || exit 97
fi
if [ "$refusing" = refusing ]; then chmod 0555 "$dir" && set -- unshare --user "$@" || exit 97; fi
"$@"; rc=$?
if [ "$mode" = tmpfs ]; then find "$saved" -mindepth 1 -delete; cp -a "$dir/." "$saved/"; fi
exit $rc)";

bool on_tmpfs(Folder f) { return f == Folder::kFullTmpfs || f == Folder::kFullRefusing; }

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
  const std::filesystem::path holds = on_tmpfs(c.folder) ? tree.at("saved") : pictures;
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
  if (c.folder == Folder::kRefusing) {
    ::chmod(pictures.c_str(), 0555);
    argv = {"unshare", "--user"};
  } else if (c.folder != Folder::kPlain) {
    argv = {"unshare",
            "--mount",
            "--map-root-user",
            "/bin/sh",
            "-c",
            kMountScript,
            "sh",
            on_tmpfs(c.folder) ? "tmpfs" : "ro",
            pictures.string(),
            holds.string(),
            c.folder == Folder::kFullRefusing ? "refusing" : "keeping"};
  }
  for (const std::string& a : {std::string(VELORAN_EXE), std::string("--scan"),
                               tree.at("data").string(), std::string("--shot"), target.string()})
    argv.push_back(a);
  const testsupport::ProgramRun run =
      testsupport::run_program(argv, e2e::window_env(display), kRunLimit);
  ::chmod(pictures.c_str(), 0755);

  ASSERT_FALSE(run.timed_out) << describe(run);
  EXPECT_EQ(run.exit_code, c.error ? 1 : 0) << describe(run);
  EXPECT_EQ(run.out, c.error ? "截圖存檔失敗：" + std::string(std::strerror(c.error)) +
                                   (c.partly ? kPartlyWritten : "") + "\n"
                             : "")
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
    case After::kPart:
      EXPECT_EQ(names, only_the_picture);
      EXPECT_NE(testsupport::file_bytes(seeded), good) << "not written in place";
      EXPECT_FALSE(e2e::read_png(seeded.string())) << "a whole picture on a full disk";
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
        TargetCase{"an_existing_picture_is_replaced", Folder::kPlain,    "out.png",         Before::kGoodPicture, 0,      After::kNewPicture},
        TargetCase{"a_folder_refusing_new_files_gets_the_picture_in_place", Folder::kRefusing, "out.png", Before::kGoodPicture, 0, After::kNewPicture},
        TargetCase{"a_folder_refusing_new_files_without_the_picture", Folder::kRefusing, "out.png", Before::kNothing, EACCES, After::kNothing},
        TargetCase{"in_place_on_a_full_disk_says_it_may_be_partly_written", Folder::kFullRefusing, "out.png", Before::kGoodPicture, ENOSPC, After::kPart, true}),
    [](const testing::TestParamInfo<TargetCase>& info) { return info.param.what; });
// clang-format on

// ---------------------------------------------------------------------------
// A signal while the picture is written
// ---------------------------------------------------------------------------

// Every write(2) of the program is held this long by strace: the signal comes
// while the picture's bytes are on their way.
constexpr const char* kWriteDelay = "inject=write:delay_enter=1500000";

// The process strace started: its only child, once it has started it.
int traced_child(int strace_pid) {
  std::ifstream children("/proc/" + std::to_string(strace_pid) + "/task/" +
                         std::to_string(strace_pid) + "/children");
  int pid = 0;
  children >> pid;
  return pid;
}

// The descriptor of pid that is open on a temporary picture, or -1.
int temporary_descriptor(int pid) {
  std::error_code ec;
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(fds, ec)) {
    const std::filesystem::path file = std::filesystem::read_symlink(e.path(), ec);
    if (!ec && std::regex_match(file.filename().string(), kTemporaryName))
      return std::stoi(e.path().filename().string());
  }
  return -1;
}

// True when a thread of pid is in write(2) on descriptor fd (held there by strace).
bool writing_to(int pid, int fd) {
  std::error_code ec;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const std::filesystem::directory_entry& t : std::filesystem::directory_iterator(tasks, ec)) {
    std::ifstream syscall(t.path() / "syscall");
    long number = -1;
    std::string first;
    if (!(syscall >> number >> first)) continue;
    if (number == SYS_write && std::stol(first, nullptr, 16) == fd) return true;
  }
  return false;
}

class ShotSignal : public testing::TestWithParam<int> {};

TEST_P(ShotSignal, LeavesTheOldPictureAndNothingBesideIt) {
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

  // The signal comes while the picture's first bytes are held on their way
  // to the temporary file.
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  int veloran = 0;
  bool writing = false;
  while (!writing && run.running() && std::chrono::steady_clock::now() < deadline) {
    // strace starts short-lived children of its own first.
    veloran = traced_child(run.pid());
    const int fd = veloran > 0 ? temporary_descriptor(veloran) : -1;
    writing = fd >= 0 && writing_to(veloran, fd);
    if (!writing) std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(writing) << "the picture was not seen on its way; log: "
                       << testsupport::file_bytes(tree.at("log"));
  ASSERT_EQ(::kill(veloran, signal), 0);
  while (run.running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  ASSERT_FALSE(run.running());
  // strace ends as its program did.
  EXPECT_TRUE(WIFSIGNALED(run.wait_status()) && WTERMSIG(run.wait_status()) == signal)
      << "wait status " << run.wait_status()
      << "; log: " << testsupport::file_bytes(tree.at("log"));

  EXPECT_EQ(testsupport::file_bytes(picture), good) << "the picture under the name changed";
  EXPECT_EQ(testsupport::names_in(tree.at(kPictures)), std::set<std::string>{kPicture});
}

INSTANTIATE_TEST_SUITE_P(Signals, ShotSignal, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// The picture reaches the disk before its name does: the temporary file is
// flushed (fsync) before it is renamed over the target.
TEST(ShotFlush, TheTemporaryFileIsFlushedBeforeItTakesTheName) {
  if (std::string(VELORAN_STRACE).empty()) GTEST_SKIP() << "strace is not installed";
  testsupport::TempTree tree;
  for (const e2e::TreeFile& f : e2e::kShotTree) tree.file(f.path, f.bytes);
  tree.folder(kPictures);
  const std::filesystem::path picture = tree.at(kPictures) / kPicture;
  e2e::XvfbDisplay display;
  ASSERT_TRUE(display.ready()) << display.error();
  const std::filesystem::path calls = tree.at("calls");
  const testsupport::ProgramRun run = testsupport::run_program(
      {VELORAN_STRACE, "-f", "-qq", "-y", "-o", calls.string(), "-e",
       "trace=fsync,fdatasync,rename,renameat,renameat2", VELORAN_EXE, "--scan",
       tree.at("data").string(), "--shot", picture.string()},
      e2e::window_env(display), kRunLimit);
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  // Each line: the thread, the call with its arguments (descriptors with
  // their paths), "= result".
  const std::regex flush(R"(f(data)?sync\(\d+<.*/out\.png\.[0-9a-f]{16}\.tmp>\) += 0)");
  const std::regex rename(R"(rename(at2?)?\(.*out\.png\.[0-9a-f]{16}\.tmp".*out\.png".*= 0)");
  std::ifstream lines(calls);
  bool flushed = false, renamed = false;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, flush)) flushed = !renamed;
    if (std::regex_search(line, rename)) renamed = true;
  }
  EXPECT_TRUE(renamed) << testsupport::file_bytes(calls);
  EXPECT_TRUE(flushed) << "no flush of the temporary file before the rename: "
                       << testsupport::file_bytes(calls);
}

// ---------------------------------------------------------------------------
// Standard output as the target
// ---------------------------------------------------------------------------

// The shell puts a line before and after the picture into one file, or
// appends all three to a log that holds a line already; --shot /dev/stdout
// writes down the shell's descriptor, so everything stays.
struct StdoutCase {
  const char* what;
  const char* redirect;  // ">" or ">>"
  const char* shot;      // the --shot name
};

void PrintTo(const StdoutCase& c, std::ostream* os) { *os << c.what; }

class ShotToStdout : public testing::TestWithParam<StdoutCase> {};

TEST_P(ShotToStdout, KeepsWhatTheShellPutAroundThePicture) {
  const StdoutCase& c = GetParam();
  testsupport::TempTree tree;
  for (const e2e::TreeFile& f : e2e::kShotTree) tree.file(f.path, f.bytes);
  const std::filesystem::path bundle = tree.at("bundle");
  std::ofstream(bundle) << "earlier line\n";
  e2e::XvfbDisplay display;
  ASSERT_TRUE(display.ready()) << display.error();
  const std::string script = std::string("out=$1; shift; (echo HEAD; \"$@\"; echo FOOT) ") +
                             c.redirect + " \"$out\"";
  const testsupport::ProgramRun run = testsupport::run_program(
      {"/bin/sh", "-c", script, "sh", bundle.string(), VELORAN_EXE, "--scan",
       tree.at("data").string(), "--shot", c.shot},
      e2e::window_env(display), kRunLimit);
  ASSERT_EQ(run.exit_code, 0) << describe(run);
  const std::string bytes = testsupport::file_bytes(bundle);
  const std::string before = std::string(c.redirect) == ">>" ? "earlier line\nHEAD\n" : "HEAD\n";
  ASSERT_EQ(bytes.substr(0, before.size()), before) << "what came before the picture is gone";
  ASSERT_TRUE(bytes.ends_with("FOOT\n")) << "what came after the picture is gone";
  const std::filesystem::path picture = tree.at("picture.png");
  std::ofstream(picture, std::ios::binary)
      << bytes.substr(before.size(), bytes.size() - before.size() - 5);
  const std::optional<e2e::PngImage> png = e2e::read_png(picture.string());
  ASSERT_TRUE(png) << "no whole picture between the lines";
  EXPECT_EQ(png->width, e2e::kShotWidth);
  EXPECT_EQ(testsupport::names_in(tree.root()),
            (std::set<std::string>{"bundle", "data", "picture.png"}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Redirects, ShotToStdout,
    testing::Values(StdoutCase{"into_a_file",          ">",  "/dev/stdout"},
                    StdoutCase{"appended_to_a_log",    ">>", "/dev/stdout"},
                    StdoutCase{"appended_as_dev_fd_1", ">>", "/dev/fd/1"}),
    [](const testing::TestParamInfo<StdoutCase>& info) { return info.param.what; });
// clang-format on

// A reader that has gone (--shot /dev/stdout | head, head done): a failed
// write told with the system's words on standard error, since standard
// output is that pipe; exit 1, not a death by SIGPIPE.
TEST(ShotToStdout, AReaderThatHasGoneIsAFailedWrite) {
  testsupport::TempTree tree;
  for (const e2e::TreeFile& f : e2e::kShotTree) tree.file(f.path, f.bytes);
  e2e::XvfbDisplay display;
  ASSERT_TRUE(display.ready()) << display.error();
  int gone[2];
  ASSERT_EQ(::pipe2(gone, O_CLOEXEC), 0);
  ::close(gone[0]);
  const std::filesystem::path err = tree.at("err");
  const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(err_fd, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, gone[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_fd, STDERR_FILENO);
  std::vector<std::string> argv = {VELORAN_EXE, "--scan", tree.at("data").string(), "--shot",
                                   "/dev/stdout"};
  std::vector<std::string> env = testsupport::environment_with(e2e::window_env(display));
  std::vector<char*> args = testsupport::argument_pointers(argv);
  std::vector<char*> envp = testsupport::argument_pointers(env);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(gone[1]);
  ::close(err_fd);
  ASSERT_EQ(spawned, 0);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      FAIL() << "killed after 60 s";
    }
    std::this_thread::sleep_for(20ms);
  }
  const std::string said = testsupport::file_bytes(err);
  ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                 << "; stderr: " << said;
  EXPECT_EQ(WEXITSTATUS(status), 1) << said;
  EXPECT_NE(said.find("截圖存檔失敗：" + std::string(std::strerror(EPIPE)) + "\n"),
            std::string::npos)
      << said;
}

// ---------------------------------------------------------------------------
// The window closed before its screenshot
// ---------------------------------------------------------------------------

#ifdef VELORAN_XLIB
// Asks the window to close, as a window manager's close button does.
bool ask_to_close(const std::string& display_name, unsigned long window) {
  Display* x = XOpenDisplay(display_name.c_str());
  if (!x) return false;
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(x, window, False, NoEventMask, &close) != 0;
  XCloseDisplay(x);
  return sent;
}

// No scan, so the screenshot waits; the window is closed meanwhile. The run
// fails (exit 1) and says why on standard output, where a failed write says
// its reason too.
TEST(ShotWindowClosed, TheRunSaysWhyOnStandardOutputAndExitsWithOne) {
  if (!e2e::have_x_tools()) GTEST_SKIP() << "xdotool or xclip is not installed";
  testsupport::TempTree tree;
  e2e::XvfbDisplay display;
  ASSERT_TRUE(display.ready()) << display.error();
  // Only standard output goes to the log.
  e2e::RunningProgram run({"/bin/sh", "-c", "exec \"$@\" 2>/dev/null", "sh", VELORAN_EXE,
                           "--shot", tree.at("out.png").string()},
                          e2e::window_env(display), tree.at("out"));
  ASSERT_TRUE(run.started()) << run.error();
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  std::optional<std::string> window;
  while (!(window = e2e::find_window(display)) && run.running() &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(window) << "no window; " << testsupport::file_bytes(tree.at("out"));
  ASSERT_TRUE(ask_to_close(display.name(), std::stoul(*window)));
  while (run.running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  ASSERT_FALSE(run.running()) << "the window did not close";
  EXPECT_TRUE(WIFEXITED(run.wait_status()) && WEXITSTATUS(run.wait_status()) == 1)
      << "wait status " << run.wait_status();
  EXPECT_EQ(testsupport::file_bytes(tree.at("out")), "截圖存檔失敗：視窗在截圖之前就關閉了\n");
  EXPECT_EQ(testsupport::names_in(tree.root()), std::set<std::string>{"out"});
}
#endif

}  // namespace
