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

// The path of a subfolder of parent, whose name's text was kept as kept
// (valid: the text is the name as the system spells it, on Linux).
const platform::PathLink* link_subfolder(WorkerNames& names, const platform::PathLink* parent,
                                         [[maybe_unused]] std::string_view kept,
                                         [[maybe_unused]] bool valid, platform::NativeView raw) {
  platform::NativeView name;
#ifndef _WIN32
  if (valid) name = kept;
#endif
  if (name.data() == nullptr) name = names.folder_names.emplace_back(raw);
  return &names.folder_paths.emplace_back(platform::PathLink{parent, name});
}

// The folder just finished as the progress text, when the progress screen
// has read the last one and nobody holds the lock.
void note_current_folder(ScanShared& shared, const platform::PathLink& path) {
  if (!shared.current_folder_wanted.load(std::memory_order_relaxed)) return;
  if (!shared.current_folder_lock.try_lock()) return;
  shared.current_folder = platform::text_from_native(platform::whole_path(path));
  shared.current_folder_wanted.store(false, std::memory_order_relaxed);
  shared.current_folder_lock.unlock();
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

std::string read_current_folder(ScanShared& shared) {
  std::lock_guard lock(shared.current_folder_lock);
  shared.current_folder_wanted.store(true, std::memory_order_relaxed);
  return shared.current_folder;
}

void scan_worker(WorkerContext& ctx, WorkerNames& names) {
  ScanShared& shared = ctx.shared;
  platform::FolderListing listing;
  std::vector<Node> children;
  std::vector<WorkItem> subfolders;
  std::string scratch;
  // This folder's names that are not valid text, by their place in the folder.
  std::vector<NativeName> native;
  // The paths of this folder's subfolders, in listing order.
  std::vector<const platform::PathLink*> subfolder_paths;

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
    descriptors_closed(ctx);
    // The nodes are made here, so that the node lock is held only to copy them.
    children.clear();
    subfolder_paths.clear();
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    platform::for_each_entry(listing, [&](const platform::ListedName& e) {
      const platform::NativeView raw = platform::entry_name(e);
      bool valid = true;
      const std::string_view name = keep_entry_name(names.text, raw, scratch, valid);
      if (!valid)
        native.push_back({static_cast<NodeIndex>(children.size()), platform::NativeString(raw)});
      children.push_back(child_node({name, e.size, e.is_dir}, item.node));
      if (e.is_dir) subfolder_paths.push_back(link_subfolder(names, item.path, name, valid, raw));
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

    note_current_folder(shared, *item.path);

    subfolders.clear();
    NodeIndex index = base;
    std::size_t sub_at = 0;
    platform::for_each_entry(listing, [&](const platform::ListedName& e) {
      const NodeIndex at = index++;
      if (e.is_dir) subfolders.push_back({at, subfolder_paths[sub_at++], {listing.kept, e.seen}});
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
