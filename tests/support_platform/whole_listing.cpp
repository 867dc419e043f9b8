/*
 * Runs one folder listing's steps in sequence on the calling thread, so tests get a complete
 * listing without the scan's workers.
 */
#include "whole_listing.hpp"

namespace testsupport {

platform::ListOutcome list_whole_folder(const platform::NativeString& path,
                                        const platform::FolderPlace& place,
                                        platform::FolderListing& out) {
  // Beside a kept parent the folder is named by its last component alone.
  const std::size_t cut = path.find_last_of(platform::NativeString(1, platform::kSeparator));
  const platform::PathLink parent{nullptr, platform::NativeView(path).substr(0, cut)};
  const platform::PathLink beside{&parent, platform::NativeView(path).substr(cut + 1)};
  const platform::PathLink root{nullptr, path};
  platform::ListOutcome read = platform::open_listing(
      place.parent != nullptr && cut != platform::NativeString::npos ? beside : root, place, out);
  // All the work is in the condition: names are read while read_names returns true and the outcome
  // is still Listed.
  while (read == platform::ListOutcome::Listed && platform::read_names(out, read)) {
  }
  // Each of the first out.used blocks is examined whole, from entry 0 to its count.
  for (std::size_t b = 0; b < out.used; ++b)
    platform::examine_entries(out, *out.blocks[b], 0, out.blocks[b]->count);
  return platform::finish_folder(out, read);
}

}  // namespace testsupport
