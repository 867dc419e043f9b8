#include "whole_listing.hpp"

namespace testsupport {

platform::ListOutcome list_whole_folder(const platform::NativeString& path,
                                        const platform::FolderPlace& place,
                                        platform::FolderListing& out) {
  platform::ListOutcome read = platform::open_listing(path, place, out);
  while (read == platform::ListOutcome::Listed && platform::read_names(out, read)) {
  }
  for (std::size_t b = 0; b < out.used; ++b)
    platform::examine_entries(out, *out.blocks[b], 0, out.blocks[b]->count);
  return platform::finish_folder(out, read);
}

}  // namespace testsupport
