// The desktop commands on Linux, run against fake zenity, kdialog, dbus-send,
// gdbus and xdg-open programs on PATH and a fake pkexec in the system's
// folder, all recording their arguments.
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "fake_programs.hpp"
#include "platform/shell_commands.hpp"

namespace {

using Args = std::vector<std::string>;
using std::chrono::milliseconds;

constexpr milliseconds kWait{10'000};  // for programs that are not waited for

// ---------------------------------------------------------------------------
// Folder picker
// ---------------------------------------------------------------------------

struct PickerCase {
  const char* what;
  std::optional<std::string> zenity;   // body of a fake zenity
  std::optional<std::string> kdialog;  // body of a fake kdialog
  std::optional<std::string> chosen;
  const char* ran;  // the program that must have run, or none
  Args args;        // its arguments
};

TEST(PickFolder, RunsThePickerFoundOnPathAndReadsItsAnswer) {
  const std::string title = "選擇要分析的資料夾";
  const Args zenity_args{"--file-selection", "--directory", "--title=" + title};
  const Args kdialog_args{"--title", title, "--getexistingdirectory"};
  const PickerCase cases[] = {
      {"zenity, chosen", "printf '/data/My Folder\\n'", std::nullopt, "/data/My Folder", "zenity",
       zenity_args},
      {"zenity, cancelled", "exit 1", std::nullopt, std::nullopt, "zenity", zenity_args},
      {"zenity, chosen but failing", "printf '/x\\n'; exit 5", std::nullopt, std::nullopt, "zenity",
       zenity_args},
      {"zenity, nothing printed", "exit 0", std::nullopt, std::nullopt, "zenity", zenity_args},
      {"zenity, a name ending in blanks", "printf '/d/a b \\n'", std::nullopt, "/d/a b ", "zenity",
       zenity_args},
      {"kdialog only", std::nullopt, "printf '/home/u/相片\\n'", "/home/u/相片", "kdialog",
       kdialog_args},
      {"zenity before kdialog", "printf '/z\\n'", "printf '/k\\n'", "/z", "zenity", zenity_args},
      {"neither installed", std::nullopt, std::nullopt, std::nullopt, nullptr, {}},
  };
  for (const PickerCase& c : cases) {
    SCOPED_TRACE(c.what);
    testfake::FakePrograms fakes;
    if (c.zenity) fakes.add("zenity", *c.zenity);
    if (c.kdialog) fakes.add("kdialog", *c.kdialog);
    EXPECT_EQ(platform::pick_folder(title), c.chosen);
    if (c.ran) {
      EXPECT_EQ(fakes.args_of(c.ran), c.args);
    }
    if (c.ran && std::string(c.ran) == "zenity") {
      EXPECT_FALSE(fakes.args_of("kdialog"));
    }
    EXPECT_TRUE(testfake::children_gone(milliseconds(0))) << "the picker was not waited for";
  }
}

// The program ignores SIGPIPE for its own writes; a program it starts must
// not inherit that, or a pipe it writes to would fail it in ways it never
// expects.
TEST(PickFolder, StartsThePickerWithBrokenPipesAtTheirDefault) {
  testfake::FakePrograms fakes;
  // Answers with its own mask of ignored signals, as the "chosen" folder.
  fakes.add("zenity", "/bin/sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status");
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &before), 0);
  const std::optional<std::string> mask = platform::pick_folder("x");
  ::sigaction(SIGPIPE, &before, nullptr);
  ASSERT_TRUE(mask) << "the picker did not answer";
  const unsigned long long ignored = std::stoull(*mask, nullptr, 16);
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0U) << "SigIgn " << *mask;
}

// ---------------------------------------------------------------------------
// File manager
// ---------------------------------------------------------------------------

// A name with every character a D-Bus argument syntax or a URI treats
// specially, and the same name percent-encoded.
constexpr const char* kAwkwardName = "it's, \"q\"; 100% 中文é";
constexpr const char* kAwkwardEncoded =
    "it%27s%2C%20%22q%22%3B%20100%25%20%E4%B8%AD%E6%96%87%C3%A9";

class ShowInFileManager : public ::testing::Test {
 protected:
  void SetUp() override {
    items.folder(std::string("a b/") + kAwkwardName);
    item = items.path() + "/a b/" + kAwkwardName;
    ASSERT_EQ(items.path().find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789/_-."),
              std::string::npos)
        << "the expected URI assumes a plain temporary folder";
    uri = "file://" + items.path() + "/a%20b/" + kAwkwardEncoded;
  }

  testsupport::TempTree items;
  std::string item;
  std::string uri;
};

TEST_F(ShowInFileManager, AsksTheFileManagerOverDbusSendWithTheEncodedUri) {
  testfake::FakePrograms fakes;
  fakes.add("dbus-send");
  fakes.add("xdg-open");
  platform::show_in_file_manager(item);
  EXPECT_EQ(fakes.args_of("dbus-send", kWait),
            (Args{"--session", "--print-reply", "--type=method_call",
                  "--dest=org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                  "org.freedesktop.FileManager1.ShowItems", "array:string:" + uri, "string:"}));
  EXPECT_TRUE(testfake::children_gone(kWait)) << "a zombie was left";
  EXPECT_FALSE(fakes.args_of("xdg-open")) << "fell back although the call succeeded";
}

TEST_F(ShowInFileManager, UsesGdbusWithAGVariantListWhenDbusSendIsMissing) {
  testfake::FakePrograms fakes;
  fakes.add("gdbus");
  platform::show_in_file_manager(item);
  EXPECT_EQ(fakes.args_of("gdbus", kWait),
            (Args{"call", "--session", "--dest", "org.freedesktop.FileManager1", "--object-path",
                  "/org/freedesktop/FileManager1", "--method",
                  "org.freedesktop.FileManager1.ShowItems", "['" + uri + "']", ""}));
  EXPECT_TRUE(testfake::children_gone(kWait));
}

TEST_F(ShowInFileManager, OpensTheContainingFolderWhenTheCallFailsOrCannotBeMade) {
  for (const bool dbus_installed : {true, false}) {
    SCOPED_TRACE(dbus_installed ? "no file manager answers" : "no D-Bus tool");
    testfake::FakePrograms fakes;
    if (dbus_installed) fakes.add("dbus-send", "exit 1");
    fakes.add("xdg-open");
    platform::show_in_file_manager(item);
    EXPECT_EQ(fakes.args_of("xdg-open", kWait), (Args{items.path() + "/a b"}));
    EXPECT_TRUE(testfake::children_gone(kWait)) << "a zombie was left";
  }
}

TEST_F(ShowInFileManager, ReturnsWithoutWaitingForTheFileManager) {
  // The fake file manager runs until the gate opens; a watchdog opens it
  // after a while, so that a call that waits shows as a late gate, not a hang.
  testfake::FakePrograms fakes;
  const std::filesystem::path gate = fakes.tree().at("gate");
  fakes.add("dbus-send", "while [ ! -e '" + gate.string() + "' ]; do /bin/sleep 0.02; done");
  std::thread watchdog([&] {
    std::this_thread::sleep_for(milliseconds(2000));
    std::ofstream{gate};
  });
  platform::show_in_file_manager(item);
  EXPECT_FALSE(std::filesystem::exists(gate)) << "returned only after the file manager ended";
  EXPECT_TRUE(fakes.args_of("dbus-send", kWait));
  watchdog.join();
  EXPECT_TRUE(testfake::children_gone(kWait)) << "the file manager's process was never reaped";
}

TEST(ShowInFileManagerNothingInstalled, DoesNothing) {
  testfake::FakePrograms fakes;
  platform::show_in_file_manager("/tmp");
  EXPECT_TRUE(testfake::children_gone(milliseconds(0)));
}

// ---------------------------------------------------------------------------
// Elevated restart
// ---------------------------------------------------------------------------

// Stand-ins for pkexec. One that grants the prompt becomes (like the real
// one, through env) the program, here a stand-in of the program that reports
// its window on the descriptor it is told of, as the real one does after its
// first frame, and runs on.
constexpr const char* kGrantingPkexec = R"(shift
fd=
while [ $# -gt 0 ] && [[ "$1" == *=* ]]; do
  [[ "$1" == VELORAN_READY_FD=* ]] && fd="${1#VELORAN_READY_FD=}"
  shift
done
[ -n "$fd" ] && printf 1 >&"$fd"
exec -a "$1" /bin/sleep 1)";
// Grants and becomes the program, which cannot open its window (an X server
// that refuses it) and ends without reporting one.
constexpr const char* kGrantedWindowFails = R"(shift
while [ $# -gt 0 ] && [[ "$1" == *=* ]]; do shift; done
exec -a "$1" /bin/bash -c 'sleep 0.3; echo "Authorization required, but no authorization protocol specified" >&2; exit 1')";
// Grants; the program ends at once without error and without a window.
constexpr const char* kGrantedEndsAtOnce = "exit 0";

// The program's own file as the elevated restart names it: this process's
// link to it, which no path character can turn into an assignment or option.
std::string own_file() { return "/proc/" + std::to_string(::getpid()) + "/exe"; }

struct RestartCase {
  const char* what;
  std::optional<std::string> pkexec;  // body of a fake pkexec; none: not installed
  bool runs;
};

TEST(RestartElevated, IsTrueOnlyOnceTheElevatedInstanceRuns) {
  const RestartCase cases[] = {
      {"granted, window shown", kGrantingPkexec, true},
      {"prompt refused", "exit 126", false},
      {"authentication failed", "exit 127", false},
      {"granted, but the window cannot open", kGrantedWindowFails, false},
      {"granted, ended before showing a window", kGrantedEndsAtOnce, false},
      {"pkexec missing", std::nullopt, false},
  };
  for (const RestartCase& c : cases) {
    SCOPED_TRACE(c.what);
    testfake::FakePrograms fakes;
    const std::string why =
        c.pkexec ? fakes.add_system("pkexec", *c.pkexec, "/bin/bash") : fakes.hide_system("pkexec");
    if (!why.empty()) GTEST_SKIP() << why;
    EXPECT_EQ(platform::restart_elevated(std::string("/data")), c.runs);
  }
  EXPECT_TRUE(testfake::children_gone(kWait)) << "the elevated instance was never reaped";
}

TEST(RestartElevated, CarriesTheDisplayOverAndPassesTheScanAsTwoArguments) {
  testfake::ScopedEnv display("DISPLAY", ":42");
  testfake::ScopedEnv xauthority("XAUTHORITY", "/run/user/1000/xauth");
  testfake::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  testfake::ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/1000");
  const std::string cwd = std::filesystem::current_path().string();
  const std::string exe = own_file();
  struct Case {
    std::optional<std::string> scan;
    Args tail;  // after the program's own file
  };
  const Case cases[] = {
      {"/data/with space, \"quotes\"", {"--scan", "/data/with space, \"quotes\""}},
      {"/", {"--scan", "/"}},
      {"relative/dir", {"--scan", cwd + "/relative/dir"}},
      {std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scan.value_or("(no result)"));
    testfake::FakePrograms fakes;
    if (const std::string why = fakes.add_system("pkexec", kGrantingPkexec, "/bin/bash");
        !why.empty())
      GTEST_SKIP() << why;
    ASSERT_TRUE(platform::restart_elevated(c.scan));
    Args expected{"/usr/bin/env",
                  "DISPLAY=:42",
                  "XDG_RUNTIME_DIR=/run/user/1000",
                  "XAUTHORITY=/run/user/1000/xauth",
                  "VELORAN_READY_FD=0",
                  exe};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(fakes.args_of("pkexec"), expected);
  }
}

TEST(RestartElevated, PassesTheDefaultXAuthorityWhenXAuthorityIsUnset) {
  // The X libraries then read HOME/.Xauthority; the elevated instance, whose
  // HOME is root's, must be told the file.
  testsupport::TempTree home;
  home.file(".Xauthority", 50);
  testfake::ScopedEnv display("DISPLAY", ":42");
  testfake::ScopedEnv xauthority("XAUTHORITY", std::nullopt);
  testfake::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  testfake::ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  struct Case {
    const char* what;
    bool file_there;
    Args head;  // env and its assignments
  };
  const Case cases[] = {
      {"default file",
       true,
       {"/usr/bin/env", "DISPLAY=:42", "XAUTHORITY=" + home.path() + "/.Xauthority",
        "VELORAN_READY_FD=0"}},
      {"no file", false, {"/usr/bin/env", "DISPLAY=:42", "VELORAN_READY_FD=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testfake::ScopedEnv home_env("HOME", c.file_there ? home.path() : home.path() + "/nowhere");
    testfake::FakePrograms fakes;
    if (const std::string why = fakes.add_system("pkexec", kGrantingPkexec, "/bin/bash");
        !why.empty())
      GTEST_SKIP() << why;
    ASSERT_TRUE(platform::restart_elevated(std::nullopt));
    Args expected = c.head;
    expected.push_back(own_file());
    EXPECT_EQ(fakes.args_of("pkexec"), expected);
  }
}

// What fn writes to standard error.
std::string standard_error_of(const std::function<void()>& fn) {
  testsupport::TempTree tree;
  const std::string file = tree.at("stderr").string();
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  const int to = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(to, STDERR_FILENO);
  ::close(to);
  fn();
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// pkexec and the env it runs both run as root: a program of either name
// planted on PATH (or in the working folder) is never what starts.
TEST(RestartElevated, TakesPkexecAndEnvFromTheSystemFoldersOnly) {
  testfake::FakePrograms fakes;
  fakes.add("env");
  if (const std::string why = fakes.add_system("pkexec", kGrantingPkexec, "/bin/bash");
      !why.empty())
    GTEST_SKIP() << why;
  testfake::ScopedEnv path("PATH", ":.:" + fakes.tree().path());
  ASSERT_TRUE(platform::restart_elevated(std::nullopt));
  const std::optional<Args> args = fakes.args_of("pkexec");
  ASSERT_TRUE(args && !args->empty());
  EXPECT_EQ(args->front(), "/usr/bin/env");
}

TEST(RestartElevated, WithoutPkexecInTheSystemFoldersSaysWhyAndRunsNothing) {
  // What an earlier case started is gone first, so that a child seen below is this one's.
  ASSERT_TRUE(testfake::children_gone(kWait));
  testfake::FakePrograms fakes;
  if (const std::string why = fakes.hide_system("pkexec"); !why.empty()) GTEST_SKIP() << why;
  fakes.add("pkexec", "", "/bin/bash");  // planted on PATH
  bool restarted = true;
  const std::string said =
      standard_error_of([&] { restarted = platform::restart_elevated(std::string("/data")); });
  EXPECT_FALSE(restarted);
  EXPECT_FALSE(fakes.args_of("pkexec")) << "the pkexec found on PATH ran";
  EXPECT_EQ(said, "無法以系統管理員身分重新啟動：/usr/bin 與 /bin 裡都沒有 pkexec\n");
  EXPECT_TRUE(testfake::children_gone(milliseconds(0)));
}

// An empty or relative PATH entry names the working folder (or a folder
// below it): a picker or file manager there is never started.
TEST(DesktopPrograms, AreNeverTakenFromTheWorkingFolder) {
  testfake::FakePrograms fakes;
  testsupport::TempTree here;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(here.root());
  for (const char* name : {"zenity", "kdialog", "dbus-send", "gdbus", "xdg-open"}) {
    fakes.add(name);
    for (const std::string folder : {"", "bin"}) {
      std::filesystem::create_directories(here.root() / folder);
      std::filesystem::copy_file(fakes.tree().at(name).string(), here.root() / folder / name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  for (const char* search : {"", ":", ".", "bin", "./bin", "/nowhere::/nowhere"}) {
    SCOPED_TRACE(std::string("PATH=") + search);
    testfake::ScopedEnv path("PATH", std::string(search));
    EXPECT_EQ(platform::pick_folder("選擇"), std::nullopt);
    platform::show_in_file_manager("/tmp");
  }
  EXPECT_TRUE(testfake::children_gone(kWait));
  std::filesystem::current_path(before);
  for (const char* name : {"zenity", "kdialog", "dbus-send", "gdbus", "xdg-open"})
    EXPECT_FALSE(fakes.args_of(name)) << name << " ran";
}

}  // namespace
