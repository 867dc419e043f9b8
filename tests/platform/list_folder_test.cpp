// Listing one folder on Linux: what is left out, and a folder that is no
// longer what its parent's listing saw when it is opened.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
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
    case ListOutcome::NoDescriptor: return "no descriptor";
  }
  return "?";
}

// What a listing of path gives: its outcome and its entries' names.
std::string listed(const std::string& path, const FolderPlace& place, bool no_openat2 = false) {
  platform::FolderListing l;
  l.no_openat2 = no_openat2;
  std::string out = outcome_text(testsupport::list_whole_folder(path, place, l));
  platform::for_each_entry(
      l, [&](const platform::ListedName& e) { out += " " + std::string(platform::entry_name(e)); });
  return out;
}

// A folder listed as a scan lists it, kept open for its subfolders, and
// its entry named name (null when it was not listed).
struct ListedWithParent {
  std::unique_ptr<platform::FolderListing> listing = std::make_unique<platform::FolderListing>();
  std::shared_ptr<platform::KeptFolder> kept;
  const platform::ListedName* sub = nullptr;
};

ListedWithParent list_keeping(const std::string& folder, std::string_view name) {
  ListedWithParent out;
  if (testsupport::list_whole_folder(folder, FolderPlace{}, *out.listing) != ListOutcome::Listed)
    return out;
  out.sub = entry_named(*out.listing, name);
  auto kept = std::make_shared<platform::KeptFolder>();
  kept->descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (kept->descriptor >= 0) out.kept = std::move(kept);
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
  const FolderPlace seen{nullptr, sub->seen};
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
  const std::string a = t.path() + "/a";
  const ListedWithParent listed_a = list_keeping(a, "sub");
  ASSERT_TRUE(listed_a.kept && listed_a.sub) << "a/sub not listed, or a not opened";
  const std::shared_ptr<platform::KeptFolder>& kept = listed_a.kept;
  const platform::ListedName* sub = listed_a.sub;

  std::filesystem::rename(a, t.path() + "/a_before");
  t.symlink("a", t.at("lookalike"));
  const std::string path = a + "/sub";
  EXPECT_EQ(listed(path, FolderPlace{nullptr, sub->seen}), "not followed");
  EXPECT_EQ(listed(path, FolderPlace{kept, sub->seen}), "listed inside.bin");
}

// A folder opened beside its kept parent's descriptor, as a scan opens
// every folder below its root: whatever took its place after the listing
// is not followed, whether the system refuses it at opening or the folder
// is looked at after opening (where the system has no openat2).
TEST(ListFolder, WhatTakesAFoldersPlaceBesideItsKeptParentIsNotFollowed) {
  enum class Swap { None, Link, File, Gone };
  struct Case {
    const char* what;
    Swap swap;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {"the folder itself",          Swap::None, "listed inside.bin"},
      {"a link to another folder",   Swap::Link, "not followed"},
      {"a file",                     Swap::File, "not followed"},
      {"nothing",                    Swap::Gone, "not followed"},
  };
  // clang-format on
  for (const bool no_openat2 : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (no_openat2 ? ", looked at after opening" : ""));
      testsupport::TempTree t;
      t.file("a/sub/inside.bin", 5);
      t.file("elsewhere/other.bin", 9);
      const std::string a = t.path() + "/a";
      const ListedWithParent parent = list_keeping(a, "sub");
      ASSERT_TRUE(parent.kept && parent.sub) << "a/sub not listed, or a not opened";
      const std::string path = a + "/sub";
      if (c.swap != Swap::None) std::filesystem::rename(path, t.path() + "/sub_before");
      if (c.swap == Swap::Link) t.symlink("a/sub", t.at("elsewhere"));
      if (c.swap == Swap::File) t.file("a/sub", 3);
      EXPECT_EQ(listed(path, FolderPlace{parent.kept, parent.sub->seen}, no_openat2),
                c.expected);
    }
  }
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
    const FolderPlace seen{nullptr, sub->seen};
    const std::string path = t.path() + "/sub";
    if (mount("veloran-test", path.c_str(), "tmpfs", 0, "size=1m") != 0)
      return std::string("skip: no tmpfs: ") + std::strerror(errno);
    // Beside its kept parent too, refused at opening or looked at after it.
    auto kept = std::make_shared<platform::KeptFolder>();
    kept->descriptor = open(t.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const FolderPlace beside{kept, sub->seen};
    return listed(path, seen) + " | " + listed(path, beside) + " | " + listed(path, beside, true) +
           " | " + listed(t.path(), FolderPlace{}) + " | " + listed(path, FolderPlace{});
  });
  if (got.rfind("skip: ", 0) == 0) GTEST_SKIP() << got;
  EXPECT_EQ(got, "not followed | not followed | not followed | listed plain | listed");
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
  const std::string path = t.path();
  const platform::PathLink root{nullptr, path};
  ASSERT_EQ(platform::open_listing(root, FolderPlace{}, l), ListOutcome::Listed);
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
