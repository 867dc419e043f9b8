// The blocks a folder listing keeps its entries in, on both systems.
#include "platform/list_folder.hpp"

namespace platform {

std::size_t entry_count(const FolderListing& l) {
  std::size_t n = 0;
  for (std::size_t b = 0; b < l.used; ++b) n += l.blocks[b]->count;
  return n;
}

void clear_listing(FolderListing& l) { l.used = 0; }

ListingBlock& add_block(FolderListing& l) {
  if (l.used == l.blocks.size()) l.blocks.push_back(std::make_unique<ListingBlock>());
  ListingBlock& block = *l.blocks[l.used];
  block.count = 0;
  block.name_units = 0;
  block.next = nullptr;
  if (l.used > 0) l.blocks[l.used - 1]->next = &block;
  ++l.used;
  return block;
}

}  // namespace platform
