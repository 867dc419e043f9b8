// The worker loop. Locks, in the order one pass takes them (never two at
// once): stack (take an item), node (append), current folder (try only),
// stack (queue subfolders). A worker that finds no folder on the stack but a
// large folder being examined takes batches of its entries instead of
// waiting; the examining lock of that folder is taken with no other held.
#include "scan/worker.hpp"

#include <algorithm>
#include <cstddef>
#include <span>

#include "platform/list_folder.hpp"
#include "platform/system.hpp"
#include "platform/text.hpp"
#include "scan/saturating.hpp"

namespace scan {
namespace {

// The entry's name as UTF-8, kept in the worker's store; valid is false for
// a name that is not valid text (U+FFFD stands for what is not).
std::string_view keep_entry_name(NameStore& names, platform::NativeView raw, std::string& scratch,
                                 bool& valid) {
#ifndef _WIN32
  // Almost every name is valid UTF-8 and goes into the store as it is.
  valid = platform::is_valid_utf8(raw);
  if (valid) return keep_name(names, raw);
#endif
  scratch.clear();
  valid = platform::append_text_from_native(scratch, raw);
  return keep_name(names, scratch);
}

// Under the node lock: the stretch of the node vector to fault in next, once
// the appends come within a step of what is ready; empty when none is due.
// The vector's storage never moves, so the stretch stays its own once the
// lock is released.
std::span<std::byte> room_to_prepare(NodeTree& arena, NodeRoom& room) {
  const std::size_t used = arena.items.size() * sizeof(Node);
  if (used + kNodeRoomStep <= room.ready) return {};
  const std::size_t from = std::max(used, room.ready);
  const std::size_t to = std::min(arena.items.committed() * sizeof(Node), used + 2 * kNodeRoomStep);
  if (to <= from) return {};
  room.ready = to;
  return {reinterpret_cast<std::byte*>(arena.items.data()) + from, to - from};
}

}  // namespace

void scan_worker(WorkerContext& ctx, WorkerNames& names) {
  ScanShared& shared = ctx.shared;
  platform::FolderListing listing;
  std::vector<Node> children;
  std::vector<WorkItem> subfolders;
  std::string scratch;
  // This folder's names that are not valid text, by their place in the folder.
  std::vector<NativeName> native;

  std::unique_lock stack(ctx.stack_lock);
  for (;;) {
    if (shared.cancel.load()) break;
    if (ctx.pending.load() == 0) break;
    if (ctx.work_stack.empty()) {
      if (!help_examining(ctx, stack)) ctx.wake.wait(stack);
      continue;
    }
    WorkItem item = std::move(ctx.work_stack.back());
    ctx.work_stack.pop_back();
    stack.unlock();

    const platform::ListOutcome outcome = list_item(ctx, item, listing);
    if (outcome == platform::ListOutcome::Unreadable) shared.unreadable.fetch_add(1);
    // The nodes are made here, so that the node lock is held only to copy them.
    children.clear();
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    platform::for_each_entry(listing, [&](const platform::ListedName& e) {
      const platform::NativeView raw = platform::entry_name(e);
      bool valid = true;
      const std::string_view name = keep_entry_name(names.text, raw, scratch, valid);
      if (!valid)
        native.push_back({static_cast<NodeIndex>(children.size()), platform::NativeString(raw)});
      children.push_back(child_node({name, e.size, e.is_dir}, item.node));
      if (!e.is_dir) {
        ++files;
        bytes = add_saturating(bytes, e.size);
      }
    });

    NodeIndex base;
    std::span<std::byte> room;
    {
      std::lock_guard nodes(ctx.node_lock);
      base = append_children(ctx.arena, item.node, children);
      room = room_to_prepare(ctx.arena, ctx.node_room);
    }
    platform::populate_memory(room.data(), room.size());
    for (NativeName& n : native) {
      n.node += base;
      names.native.push_back(std::move(n));
    }
    native.clear();

    add_saturating(shared.files, files);
    add_saturating(shared.bytes, bytes);
    // Also a folder gone, or swapped for a link or a mount, since its
    // parent's listing: it stays an empty folder of the tree.
    shared.folders.fetch_add(1);

    if (shared.current_folder_lock.try_lock()) {
      shared.current_folder = platform::text_from_native(item.path);
      shared.current_folder_lock.unlock();
    }

    subfolders.clear();
    NodeIndex index = base;
    platform::for_each_entry(listing, [&](const platform::ListedName& e) {
      const NodeIndex at = index++;
      if (!e.is_dir) return;
      const platform::NativeView name = platform::entry_name(e);
      WorkItem sub{at, item.path, {listing.kept, 0, e.seen}};
      platform::join_native(sub.path, name);
      sub.place.name_at = sub.path.size() - name.size();
      subfolders.push_back(std::move(sub));
    });
    listing.kept.reset();

    stack.lock();
    ctx.pending.fetch_add(subfolders.size());
    for (WorkItem& sub : subfolders) ctx.work_stack.push_back(std::move(sub));
    ctx.pending.fetch_sub(1);
    // Waiting workers are woken when there is work for them beyond the one
    // folder this worker takes next, when the walk is done, or cancelled.
    const bool wake_all = subfolders.size() > 1 || ctx.pending.load() == 0 || shared.cancel.load();
    stack.unlock();
    if (wake_all) ctx.wake.notify_all();
    stack.lock();
  }
  stack.unlock();
  ctx.wake.notify_all();
}

}  // namespace scan
