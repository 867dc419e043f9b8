// Files written whole or not at all: what the name shows after a commit, a
// discard and a write to a target that is not a regular file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.hpp"
#include "platform/text.hpp"
#include "temp_tree.hpp"

namespace {

// The platform calls report success as nullopt and failure as a message, which these tests compare
// with strerror text.
std::optional<std::string> write_all(platform::OutputFile& file, const std::string& bytes) {
  return platform::write_output_file(file, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     bytes.size());
}

// Before the commit the bytes sit in a second file beside the target, so the folder holds two
// names and out.png still reads old. After the commit one name is left, holding the new bytes with
// the 0640 mode of the file it replaced.
TEST(OutputFile, TheNameShowsTheOldFileUntilTheCommitAndTheNewOneAfter) {
  testsupport::TempTree tree;
  const std::filesystem::path target = tree.at("out.png");
  std::ofstream(target) << "old";
  ::chmod(target.c_str(), 0640);
  platform::OutputFile file;
  ASSERT_EQ(platform::open_output_file(target.string(), file), std::nullopt);
  ASSERT_EQ(write_all(file, "new picture"), std::nullopt);
  EXPECT_EQ(testsupport::file_bytes(target), "old") << "written under the name before the commit";
  EXPECT_EQ(testsupport::names_in(tree.root()).size(), 2u);
  // Only the commit makes the new contents visible under the target's name.
  ASSERT_EQ(platform::commit_output_file(file), std::nullopt);
  EXPECT_EQ(testsupport::file_bytes(target), "new picture");
  EXPECT_EQ(testsupport::names_in(tree.root()), std::set<std::string>{"out.png"});
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_read)
      << "the replaced file's permissions are kept";
}

// A discard removes the second file, so neither the half-written bytes nor an extra name survive.
TEST(OutputFile, ADiscardLeavesTheOldFileAndNothingElse) {
  testsupport::TempTree tree;
  const std::filesystem::path target = tree.at("out.png");
  std::ofstream(target) << "old";
  platform::OutputFile file;
  ASSERT_EQ(platform::open_output_file(target.string(), file), std::nullopt);
  ASSERT_EQ(write_all(file, "half a pic"), std::nullopt);
  // The first call does the cleanup; the second must find nothing left to do and fail on nothing.
  platform::discard_output_file(file);
  platform::discard_output_file(file);  // twice is harmless
  EXPECT_EQ(testsupport::file_bytes(target), "old");
  EXPECT_EQ(testsupport::names_in(tree.root()), std::set<std::string>{"out.png"});
}

// The link is resolved, and the file it names is replaced. link.png stays a symbolic link, and
// real/ is left with no extra name.
TEST(OutputFile, ThroughASymbolicLinkTheLinkedFileIsReplacedAndTheLinkStays) {
  testsupport::TempTree tree;
  tree.folder("real");
  std::ofstream(tree.at("real/picture.png")) << "old";
  tree.symlink("link.png", tree.at("real/picture.png"));
  platform::OutputFile file;
  ASSERT_EQ(platform::open_output_file(tree.at("link.png").string(), file), std::nullopt);
  ASSERT_EQ(write_all(file, "new"), std::nullopt);
  ASSERT_EQ(platform::commit_output_file(file), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_symlink(tree.at("link.png")));
  EXPECT_EQ(testsupport::file_bytes(tree.at("real/picture.png")), "new");
  EXPECT_EQ(testsupport::names_in(tree.at("real")), std::set<std::string>{"picture.png"});
}

// A FIFO is written directly: no temporary name is made, all 256 KiB must reach the reader, and
// the folder still holds only pipe.
TEST(OutputFile, AFifoWithAReaderGetsEveryByteDirectly) {
  testsupport::TempTree tree;
  const std::filesystem::path fifo = tree.at("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = testsupport::file_bytes(fifo); });
  // Larger than a pipe's buffer: the writes must wait for the reader.
  const std::string bytes(256 * 1024, 'x');
  platform::OutputFile file;
  std::optional<std::string> opened;
  // The reader may not have opened its end yet: no reader fails at once.
  while ((opened = platform::open_output_file(fifo.string(), file))) {
    // Only ENXIO, the error for a FIFO with no reader yet, is retried; any other message fails the
    // test at once.
    ASSERT_EQ(*opened, std::strerror(ENXIO));
    std::this_thread::yield();
  }
  // An empty temporary name means the bytes go straight to the FIFO.
  EXPECT_TRUE(file.temporary.empty());
  ASSERT_EQ(write_all(file, bytes), std::nullopt);
  ASSERT_EQ(platform::commit_output_file(file), std::nullopt);
  // The reader only returns at end of file, which comes once the write end is closed. Joining
  // first therefore means received holds everything sent.
  reader.join();
  EXPECT_EQ(received.size(), bytes.size());
  EXPECT_EQ(testsupport::names_in(tree.root()), std::set<std::string>{"pipe"});
}

// ---------------------------------------------------------------------------
// Links, followed by the kernel
// ---------------------------------------------------------------------------

TEST(OutputFile, ADanglingLinkGetsTheFileItNamesAndStaysALink) {
  // The kernel follows the link although its target is missing. The commit creates missing.png,
  // and shot.png stays a link to it.
  testsupport::TempTree tree;
  tree.symlink("shot.png", "missing.png");
  platform::OutputFile file;
  ASSERT_EQ(platform::open_output_file(tree.at("shot.png").string(), file), std::nullopt);
  ASSERT_EQ(write_all(file, "picture"), std::nullopt);
  ASSERT_EQ(platform::commit_output_file(file), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_symlink(tree.at("shot.png")));
  EXPECT_EQ(testsupport::file_bytes(tree.at("missing.png")), "picture");
  EXPECT_EQ(testsupport::names_in(tree.root()), (std::set<std::string>{"shot.png", "missing.png"}));

  // Given up, the file it made for the link goes again.
  tree.symlink("other.png", "absent.png");
  ASSERT_EQ(platform::open_output_file(tree.at("other.png").string(), file), std::nullopt);
  // Discarding right after the open removes the file created for absent.png. Only the dangling
  // link other.png is added to the names.
  platform::discard_output_file(file);
  EXPECT_EQ(testsupport::names_in(tree.root()),
            (std::set<std::string>{"shot.png", "missing.png", "other.png"}));
}

// Two links naming each other make the open fail with ELOOP's text, and no temporary or other file
// is left behind.
TEST(OutputFile, ALoopOfLinksIsRefusedWithTheSystemsWords) {
  testsupport::TempTree tree;
  tree.symlink("a.png", "b.png");
  tree.symlink("b.png", "a.png");
  platform::OutputFile file;
  EXPECT_EQ(platform::open_output_file(tree.at("a.png").string(), file),
            std::optional<std::string>(std::strerror(ELOOP)));
  EXPECT_EQ(testsupport::names_in(tree.root()), (std::set<std::string>{"a.png", "b.png"}));
}

// A link planted by another user in a sticky folder open to all is not
// followed (fs.protected_symlinks): the file it leads to stays as it was.
TEST(OutputFile, ALinkTheKernelWouldNotFollowIsNotFollowed) {
  // Both conditions are needed: with the setting off the kernel would follow the link, and only
  // root can give the link another owner.
  if (testsupport::file_bytes("/proc/sys/fs/protected_symlinks") != "1\n")
    GTEST_SKIP() << "fs.protected_symlinks is off on this machine";
  if (::geteuid() != 0) GTEST_SKIP() << "planting another user's link takes root";
  testsupport::TempTree tree;
  tree.folder("shared");
  ::chmod(tree.at("shared").c_str(), 01777);
  std::ofstream(tree.at("victim.png")) << "mine";
  tree.symlink("shared/shot.png", tree.at("victim.png"));
  // The link's new owner differs from the root user who follows it. With protected_symlinks on,
  // following it out of the sticky, world-writable folder fails with EACCES.
  ASSERT_EQ(::lchown(tree.at("shared/shot.png").c_str(), 65534, 65534), 0);
  platform::OutputFile file;
  EXPECT_EQ(platform::open_output_file(tree.at("shared/shot.png").string(), file),
            std::optional<std::string>(std::strerror(EACCES)));
  // A discard after a failed open must neither remove nor add anything.
  platform::discard_output_file(file);
  EXPECT_EQ(testsupport::file_bytes(tree.at("victim.png")), "mine");
  EXPECT_EQ(testsupport::names_in(tree.at("shared")), std::set<std::string>{"shot.png"});
}

// ---------------------------------------------------------------------------
// Descriptors of this process
// ---------------------------------------------------------------------------

// A file already open as a descriptor of this process, with what the shell
// put there before the picture; the picture goes after it, and so does what
// comes next, whatever the descriptor's name.
struct DescriptorCase {
  const char* what;
  const char* name;  // {} stands for the descriptor's number, {pid} for this process's id
  // Extra open flags, 0 or O_APPEND, combined with O_WRONLY.
  int flags;         // how the file is open
};

// GoogleTest calls this overload in failure messages, so a case shows its label rather than its
// raw bytes.
void PrintTo(const DescriptorCase& c, std::ostream* os) { *os << c.what; }

class OwnDescriptor : public testing::TestWithParam<DescriptorCase> {};

// Replaces the first {pid} and the first {} only. For example, with pid 4242 and fd 7,
// /proc/{pid}/fd/{} becomes /proc/4242/fd/7.
std::string name_of(std::string name, int fd) {
  const auto put = [&](const std::string& key, const std::string& value) {
    const std::size_t at = name.find(key);
    if (at != std::string::npos) name.replace(at, key.size(), value);
  };
  put("{pid}", std::to_string(::getpid()));
  put("{}", std::to_string(fd));
  return name;
}

// The log already holds a line, and the descriptor has written HEAD after it. Opening the
// descriptor's name must put PICTURE after HEAD, without truncating or replacing the file. The
// descriptor must stay open and positioned so that FOOT lands after the picture.
TEST_P(OwnDescriptor, IsWrittenDownItselfAndKeepsWhatTheFileHeld) {
  const DescriptorCase& c = GetParam();
  testsupport::TempTree tree;
  const std::filesystem::path log = tree.at("log");
  std::ofstream(log) << "earlier line\n";
  const int fd = ::open(log.c_str(), O_WRONLY | c.flags);
  ASSERT_GE(fd, 0);
  // Without O_APPEND the descriptor starts at offset 0; HEAD would overwrite the earlier line
  // unless it is moved to the end.
  if (!(c.flags & O_APPEND)) ::lseek(fd, 0, SEEK_END);
  ASSERT_EQ(::write(fd, "HEAD\n", 5), 5);
  platform::OutputFile file;
  ASSERT_EQ(platform::open_output_file(name_of(c.name, fd), file), std::nullopt);
  ASSERT_EQ(write_all(file, "PICTURE\n"), std::nullopt);
  ASSERT_EQ(platform::commit_output_file(file), std::nullopt);
  ASSERT_EQ(::write(fd, "FOOT\n", 5), 5) << "the descriptor itself was closed";
  ::close(fd);
  EXPECT_EQ(testsupport::file_bytes(log), "earlier line\nHEAD\nPICTURE\nFOOT\n");
  // No temporary name is left, so the file was written in place.
  EXPECT_EQ(testsupport::names_in(tree.root()), std::set<std::string>{"log"});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, OwnDescriptor,
    testing::Values(
        DescriptorCase{"dev_fd",                  "/dev/fd/{}",           0},
        DescriptorCase{"dev_fd_appended",         "/dev/fd/{}",           O_APPEND},
        DescriptorCase{"proc_self_fd",            "/proc/self/fd/{}",     0},
        DescriptorCase{"proc_self_fd_appended",   "/proc/self/fd/{}",     O_APPEND},
        DescriptorCase{"proc_thread_self_fd",     "/proc/thread-self/fd/{}", O_APPEND},
        DescriptorCase{"proc_pid_fd_appended",    "/proc/{pid}/fd/{}",    O_APPEND}),
    [](const testing::TestParamInfo<DescriptorCase>& info) { return info.param.what; });
// clang-format on

// ---------------------------------------------------------------------------
// The temporary file's name
// ---------------------------------------------------------------------------

// Any name a folder takes, up to 255 bytes, can be written: the temporary
// name beside it fits too, and is cut at the start of a character.
TEST(OutputFile, EveryNameUpToTheLongestGetsATemporaryNameThatFits) {
  const std::string cjk = "截";  // three bytes
  // The names are 234, 235, 251 and 255 bytes ending in .png, 255 plain bytes, and 2 + 82 × 3 + 1
  // = 249 bytes of letters and three-byte characters.
  for (const std::string& name :
       {std::string(230, 'a') + ".png", std::string(231, 'a') + ".png",
        std::string(247, 'a') + ".png", std::string(251, 'a') + ".png",
        std::string(255, 'a'), std::string(2, 'a') + [&] {
          std::string s;
          for (int i = 0; i < 82; ++i) s += cjk;
          return s;
        }() + "x"}) {
    SCOPED_TRACE(name.size());
    ASSERT_LE(name.size(), 255u);
    testsupport::TempTree tree;
    const std::string temporary =
        std::filesystem::path(platform::temporary_file_name(tree.at(name).string()))
            .filename()
            .string();
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_TRUE(temporary.ends_with(".tmp"));
    // The test treats the last 21 bytes as the added suffix and the rest as the kept start of the
    // target's name.
    const std::string kept = temporary.substr(0, temporary.size() - 21);
    EXPECT_EQ(name.substr(0, kept.size()), kept) << "the start of the target's name";
    if (name.find(cjk) != std::string::npos) {
      // The name starts with two one-byte letters, so a prefix ending between characters is 2 + 3k
      // bytes long. A 233-byte prefix passes; a 234-byte one does not.
      EXPECT_EQ((kept.size() - 2) % 3, 0u) << "a character cut";
    }

    platform::OutputFile file;
    ASSERT_EQ(platform::open_output_file(tree.at(name).string(), file), std::nullopt);
    ASSERT_EQ(write_all(file, "picture"), std::nullopt);
    ASSERT_EQ(platform::commit_output_file(file), std::nullopt);
    // Even at 255 bytes the committed file takes the full name, and nothing else remains.
    EXPECT_EQ(testsupport::file_bytes(tree.at(name)), "picture");
    EXPECT_EQ(testsupport::names_in(tree.root()), std::set<std::string>{name});
  }
}

// ---------------------------------------------------------------------------
// Windows paths as the file calls take them
// ---------------------------------------------------------------------------

// GetFullPathNameW's part: the current folder is C:\work, devices are \\.\.
bool fake_full_path(const std::u16string& path, std::u16string& absolute) {
  if (path == u"NUL") {
    absolute = u"\\\\.\\NUL";
  } else if (path.size() >= 2 && path[1] == u':') {
    absolute = path;
  } else if (path.starts_with(u"\\\\")) {
    absolute = path;
  } else {
    // Anything else is taken as relative to the fake current folder C:\work.
    absolute = u"C:\\work\\" + path;
  }
  // Never fails; the failing lambda below covers the other outcome.
  return true;
}

TEST(LongFilePath, ARelativeOrLongPathGetsTheLongFormAndAShortOneStaysAsGiven) {
  const std::u16string deep = u"C:\\" + std::u16string(300, u'd') + u"\\out.png";
  const std::u16string share = u"\\\\server\\share\\" + std::u16string(300, u's') + u".png";
  struct Case {
    std::u16string given, expected;
  };
  const std::vector<Case> cases = {
      {u"C:\\pictures\\out.png", u"C:\\pictures\\out.png"},
      {deep, u"\\\\?\\" + deep},
      {deep + u".0123456789abcdef.tmp", u"\\\\?\\" + deep + u".0123456789abcdef.tmp"},
      {share, u"\\\\?\\UNC\\" + share.substr(2)},
      {u"out.png", u"\\\\?\\C:\\work\\out.png"},
      {u"NUL", u"\\\\.\\NUL"},
      {u"\\\\?\\" + deep, u"\\\\?\\" + deep},
  };
  for (const Case& c : cases) {
    // For a failure message the given path is printed as UTF-8.
    EXPECT_TRUE(platform::long_file_path(c.given, fake_full_path) == c.expected)
        << platform::utf16_to_utf8(c.given);
  }
  // When the full-path call fails, the given path comes back unchanged.
  const auto failing = [](const std::u16string&, std::u16string&) { return false; };
  EXPECT_TRUE(platform::long_file_path(u"out.png", failing) == u"out.png");
}

}  // namespace
