// A folder listed in one go: the listing's steps in a row on one thread, as
// a scan's worker takes them when no other worker helps.
#pragma once

#include "platform/list_folder.hpp"

namespace testsupport {

// Lists the folder at path into out: open_listing, read_names until all are
// read, examine_entries over every block, finish_folder (keeping nothing
// open). A place with a kept parent opens the folder beside it by the last
// component of path. Returns the outcome of the whole listing.
platform::ListOutcome list_whole_folder(const platform::NativeString& path,
                                        const platform::FolderPlace& place,
                                        platform::FolderListing& out);

}  // namespace testsupport
