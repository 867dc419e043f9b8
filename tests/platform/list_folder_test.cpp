// Listing one folder on Linux: what is left out, and a folder that is no
// longer what its parent's listing saw when it is opened.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "forked.hpp"
#include "whole_listing.hpp"
#include "temp_tree.hpp"

namespace {

using platform::FolderPlace;
using platform::ListOutcome;

const platform::ListedName* entry_named(const platform::FolderListing& l, std::string_view name) {
  const platform::ListedName* found = nullptr;
  platform::for_each_entry(l, [&](const platform::ListedName& e) {
    if (platform::entry_name(e) == name) found = &e;
  });
  return found;
}

std::string outcome_text(ListOutcome o) {
  switch (o) {
    case ListOutcome::Listed: return "listed";
    case ListOutcome::Unreadable: return "unreadable";
    case ListOutcome::NotFollowed: return "not followed";
  }
  return "?";
}

// What a listing of path gives: its outcome and its entries' names.
std::string listed(const std::string& path, const FolderPlace& place) {
  platform::FolderListing l;
  std::string out = outcome_text(testsupport::list_whole_folder(path, place, l));
  platform::for_each_entry(
      l, [&](const platform::ListedName& e) { out += " " + std::string(platform::entry_name(e)); });
  return out;
}

// The parent lists sub as a folder; before sub is opened it is swapped for a
// link to another folder, or for a file. Neither is followed; the scan root
// may still be reached through a link.
TEST(ListFolder, AFolderSwappedForALinkAfterItsListingIsNotFollowed) {
  testsupport::TempTree t;
  t.file("sub/inside.bin", 5);
  t.file("elsewhere/other.bin", 9);
  platform::FolderListing parent;
  ASSERT_EQ(testsupport::list_whole_folder(t.path(), FolderPlace{}, parent), ListOutcome::Listed);
  const platform::ListedName* sub = entry_named(parent, "sub");
  ASSERT_NE(sub, nullptr);
  ASSERT_TRUE(sub->is_dir);
  const FolderPlace seen{nullptr, 0, sub->seen};
  const std::string path = t.path() + "/sub";
  EXPECT_EQ(listed(path, seen), "listed inside.bin");

  std::filesystem::rename(path, t.path() + "/sub_before");
  t.symlink("sub", t.at("elsewhere"));
  EXPECT_EQ(listed(path, seen), "not followed");
  EXPECT_EQ(listed(path, FolderPlace{}), "listed other.bin");  // a scan root

  std::filesystem::remove(path);
  t.file("sub", 3);
  EXPECT_EQ(listed(path, seen), "not followed");
  EXPECT_EQ(listed(path, FolderPlace{}), "unreadable");

  // Gone altogether: nothing unreadable about it, unless it is the root.
  std::filesystem::remove(path);
  EXPECT_EQ(listed(path, seen), "not followed");
  EXPECT_EQ(listed(path, FolderPlace{}), "unreadable");
}

// The parent of a listed folder is swapped for a link to a look-alike tree
// before the folder is opened. Opened by its path, the folder reached is not
// the one listed and is not followed; opened relative to its parent's kept
// descriptor, it is the folder listed, wherever its parent now lies.
TEST(ListFolder, ALinkPutInPlaceOfAParentLeadsNowhere) {
  testsupport::TempTree t;
  t.file("a/sub/inside.bin", 5);
  t.file("lookalike/sub/other.bin", 9);
  platform::FolderListing parent;
  const std::string a = t.path() + "/a";
  ASSERT_EQ(testsupport::list_whole_folder(a, FolderPlace{}, parent), ListOutcome::Listed);
  const platform::ListedName* sub = entry_named(parent, "sub");
  ASSERT_NE(sub, nullptr);
  auto kept = std::make_shared<platform::KeptFolder>();
  kept->descriptor = open(a.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(kept->descriptor, 0);

  std::filesystem::rename(a, t.path() + "/a_before");
  t.symlink("a", t.at("lookalike"));
  const std::string path = a + "/sub";
  EXPECT_EQ(listed(path, FolderPlace{nullptr, 0, sub->seen}), "not followed");
  EXPECT_EQ(listed(path, FolderPlace{kept, a.size() + 1, sub->seen}), "listed inside.bin");
}

// The same for a folder mounted over after its parent's listing; a listing
// made after the mount leaves the mounted folder out altogether.
TEST(ListFolder, AFolderMountedOverAfterItsListingIsNotFollowed) {
  testsupport::TempTree t;
  t.file("sub/inside.bin", 5);
  t.file("plain/p.bin", 1);
  const std::string got = testsupport::run_forked([&]() -> std::string {
    const std::string why = testsupport::enter_private_mounts();
    if (!why.empty()) return "skip: " + why;
    platform::FolderListing parent;
    testsupport::list_whole_folder(t.path(), FolderPlace{}, parent);
    const platform::ListedName* sub = entry_named(parent, "sub");
    if (sub == nullptr) return "sub not listed";
    const FolderPlace seen{nullptr, 0, sub->seen};
    const std::string path = t.path() + "/sub";
    if (mount("veloran-test", path.c_str(), "tmpfs", 0, "size=1m") != 0)
      return std::string("skip: no tmpfs: ") + std::strerror(errno);
    return listed(path, seen) + " | " + listed(t.path(), FolderPlace{}) + " | " +
           listed(path, FolderPlace{});
  });
  if (got.rfind("skip: ", 0) == 0) GTEST_SKIP() << got;
  EXPECT_EQ(got, "not followed | listed plain | listed");
}

}  // namespace

namespace {

// A folder of many entries read in steps, as a worker reads it while others
// examine what it has read: an entry read early keeps its place and its name
// however many are read after it.
TEST(ListFolder, EntriesReadEarlyStayWhereTheyAreWhileMoreAreRead) {
  testsupport::TempTree t;
  constexpr int kFiles = 20'000;
  for (int i = 0; i < kFiles; ++i) t.file("f" + std::to_string(i), 0);
  platform::FolderListing l;
  ASSERT_EQ(platform::open_listing(t.path(), FolderPlace{}, l), ListOutcome::Listed);
  ListOutcome read = ListOutcome::Listed;
  ASSERT_TRUE(platform::read_names(l, read));
  ASSERT_GT(platform::entry_count(l), 0u);
  const platform::ListedName* early = &l.blocks[0]->entries[0];
  const std::string name(platform::entry_name(*early));
  while (platform::read_names(l, read)) {
  }
  EXPECT_EQ(read, ListOutcome::Listed);
  EXPECT_EQ(platform::entry_count(l), static_cast<std::size_t>(kFiles));
  EXPECT_EQ(&l.blocks[0]->entries[0], early);
  EXPECT_EQ(platform::entry_name(*early), name);
  platform::finish_folder(l, read);
}

}  // namespace
