// Junctions: "mklink /J" makes one (and says so only when it is there), a
// listing leaves it out, and removing it leaves the folder it points at.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/dir_link.hpp"
#include "whole_listing.hpp"
#include "windows_temp_folder.hpp"

namespace {

TEST(DirLinkWindows, JunctionIsMadeSkippedAndRemovedAlone) {
  // A space in both paths: the command line must quote them for cmd.
  wintest::TempFolder tmp;
  wintest::make_folder(tmp.at(L"target dir"));
  wintest::make_file(tmp.at(L"target dir\\kept.bin"), 10);
  const std::filesystem::path link = tmp.at(L"the link");

  // Made is what is there: Wine's mklink /J exits 0 and makes nothing.
  const bool made =
      platform::make_dir_link(link, tmp.at(L"target dir")) == platform::DirLinkResult::Made;
  const DWORD attributes = GetFileAttributesW(link.c_str());
  EXPECT_EQ(made, attributes != INVALID_FILE_ATTRIBUTES &&
                      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
  if (!made) GTEST_SKIP() << "this system makes no junctions";

  platform::FolderListing listing;
  EXPECT_EQ(testsupport::list_whole_folder(tmp.path(), platform::FolderPlace{}, listing),
            platform::ListOutcome::Listed);
  ASSERT_EQ(platform::entry_count(listing), 1u);
  EXPECT_EQ(std::wstring(platform::entry_name(listing.blocks[0]->entries[0])), L"target dir");

  platform::remove_dir_link(link);
  EXPECT_EQ(GetFileAttributesW(link.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW(tmp.at(L"target dir\\kept.bin").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
