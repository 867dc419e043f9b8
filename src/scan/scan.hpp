// The scan engine: walks a folder tree on worker threads into one size tree.
//
// Everything Veloran shows comes from one `ScanResult`: a flat vector of
// `Node`s that point at each other by index, each folder carrying the total
// size and file count below it, children ordered largest first. While a scan
// runs, the user interface and the scan share one `ScanShared` record of
// progress counters, a cancel flag, a done flag and the slot for the result.
//
// Neighbours: platform/ lists folders and volumes; layout/ turns a folder of
// the tree into chart geometry; app/ starts scans and shows their progress.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/paths.hpp"
#include "platform/volumes.hpp"

namespace scan {

// ---------------------------------------------------------------------------
// The size tree
// ---------------------------------------------------------------------------

// Index into a tree's nodes. 0 is the root; every node's index is greater
// than its parent's.
using NodeIndex = std::uint32_t;

// One file or folder. 40 bytes: the name lives in the tree's name store and
// the children are a range of the tree's child order, so a node owns no heap.
struct Node {
  const char* name_data = nullptr;  // UTF-8, not terminated; see node_name
  std::uint64_t size = 0;           // bytes; a folder's is the total below it
  NodeIndex parent = 0;             // the root's parent is itself
  std::uint32_t files = 0;          // 1 for a file; files below, for a folder
  std::uint32_t first_child = 0;    // start of the children in child_order
  std::uint32_t child_count = 0;    // number of entries directly inside
  std::uint32_t name_size = 0;      // bytes of the name
  bool is_dir = false;              // true for a folder (the root always)
};

// Stable storage for names: chunks that never move, so nodes can point in.
struct NameStore {
  std::vector<std::unique_ptr<char[]>> chunks;
  char* free_at = nullptr;
  std::size_t free_bytes = 0;
};

// Copies text into the store and returns the stored copy.
std::string_view keep_name(NameStore& store, std::string_view text);

// Moves every chunk of from into into (pointers into them stay valid).
void adopt_names(NameStore& into, NameStore&& from);

// Nodes in storage that never moves: a reservation of address space as large
// as the machine's memory, committed as it fills. A pointer into it stays
// good while others append, and growing copies nothing. Running out of the
// reservation, or of memory, ends the process as a failed allocation does.
class NodeVector {
 public:
  NodeVector() = default;
  NodeVector(const NodeVector& other);
  NodeVector& operator=(const NodeVector& other);
  NodeVector(NodeVector&& other) noexcept;
  NodeVector& operator=(NodeVector&& other) noexcept;
  ~NodeVector();

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Nodes that fit before more memory must be committed.
  std::size_t committed() const { return committed_; }
  Node* data() { return nodes_; }
  const Node* data() const { return nodes_; }
  Node& operator[](std::size_t i) { return nodes_[i]; }
  const Node& operator[](std::size_t i) const { return nodes_[i]; }
  Node* begin() { return nodes_; }
  Node* end() { return nodes_ + size_; }
  const Node* begin() const { return nodes_; }
  const Node* end() const { return nodes_ + size_; }

  void clear() { size_ = 0; }
  void push_back(const Node& node) { append({&node, 1}); }
  void append(std::span<const Node> nodes);

 private:
  Node* nodes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t committed_ = 0;  // nodes
  std::size_t reserved_ = 0;   // nodes
};

// An allocator whose resize leaves new elements as default-initialised (for
// indices: unwritten), for storage written in full, in parallel, right after.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  DefaultInitAllocator() = default;
  template <class U>
  DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

// The name of a node as the system spells it, for the rare name that is not
// valid text (bytes that are not UTF-8, unpaired surrogates) and whose node
// name therefore holds U+FFFD in its place.
struct NativeName {
  NodeIndex node = 0;
  platform::NativeString name;
};

// The nodes of one scan. The entries of one folder take consecutive indices
// [first_child, first_child + child_count); child_order holds, at those same
// positions, the folder's children as they are to be shown (listing order
// while the scan runs, largest first once it is finished).
struct NodeTree {
  NodeVector items;
  std::vector<NodeIndex, DefaultInitAllocator<NodeIndex>> child_order;
  NameStore names;
  // The system's spelling of the names that are not valid text, by node
  // index (ascending once the scan is finished); empty when every name is.
  std::vector<NativeName> native_names;

  const Node& operator[](NodeIndex i) const { return items[i]; }
  std::size_t size() const { return items.size(); }
};

// The children of a folder, in child order.
std::span<const NodeIndex> children_of(const NodeTree& tree, NodeIndex folder);

inline std::string_view node_name(const Node& n) { return {n.name_data, n.name_size}; }

// A node's name as the system spells it: its native name when it has one,
// else its name in the native form.
platform::NativeString node_native_name(const NodeTree& tree, NodeIndex node);

// ---------------------------------------------------------------------------
// Building a tree (the workers and the driver use these; tests build fixtures)
// ---------------------------------------------------------------------------

// One entry of a folder listing, its name already UTF-8 and kept in a store
// that lives as long as the tree.
struct ListedEntry {
  std::string_view name;
  std::uint64_t size = 0;  // 0 for folders
  bool is_dir = false;
};

// Starts an empty tree with the root folder as node 0, named name.
void add_root(NodeTree& tree, std::string_view name);

// The node of one entry of folder, with no children yet.
Node child_node(const ListedEntry& entry, NodeIndex folder);

// Appends nodes made by child_node for folder, in order, as its children;
// returns the index of the first one. The folder must not have children yet.
NodeIndex append_children(NodeTree& tree, NodeIndex folder, std::span<const Node> children);

// Totals every folder from the bottom up (one pass from the last index down).
void roll_up(NodeTree& tree);

// Orders one folder's children by size, largest first; equal sizes in any order.
void sort_children_by_size(std::span<NodeIndex> children, std::span<const Node> nodes);

// Sets up child_order and sorts every folder's children, on up to threads
// threads at once (each takes the folders whose first child lies in the next
// stretch of positions).
void sort_tree(NodeTree& tree, unsigned threads = 1);

// ---------------------------------------------------------------------------
// Results and the record a running scan shares
// ---------------------------------------------------------------------------

// The outcome of one scan. The total size and file count are the root's.
struct ScanResult {
  NodeTree nodes;
  std::string root_path;         // as the scan was started, unchanged (on POSIX
                                 // the system's bytes, which need not be UTF-8)
  std::uint64_t unreadable = 0;  // folders that could not be (fully) listed
  std::uint64_t folders = 0;     // folders whose listing was attempted
  float elapsed_secs = 0;        // walk, roll-up and sort
};

// Shared by the user interface and one running scan (by reference counting
// through std::shared_ptr when the scan runs on its own thread).
struct ScanShared {
  std::mutex current_folder_lock;  // workers only try it, never wait
  std::string current_folder;      // the folder a worker finished last
  // Set when current_folder was read since it was last written: workers
  // write it only then, so a deep path is made into text once a frame at most.
  std::atomic<bool> current_folder_wanted{true};
  std::mutex result_lock;
  std::optional<ScanResult> result;  // filled once, then done is set
  std::atomic<std::uint64_t> files{0};
  std::atomic<std::uint64_t> folders{0};
  std::atomic<std::uint64_t> bytes{0};
  std::atomic<std::uint64_t> unreadable{0};
  std::atomic<bool> cancel{false};  // set by the user interface only
  std::atomic<bool> done{false};    // release after the result is stored
};

// The folder a worker finished last (current_folder, read under its lock);
// the next finished folder may then take its place.
std::string read_current_folder(ScanShared& shared);

// A node's full path as text: the root path without trailing separators,
// then each name down to the node (on Windows a two-byte result gets its "\"
// back). For showing and copying; U+FFFD stands for what is not valid text.
std::string node_full_path(const ScanResult& result, NodeIndex node);

// The scanned path without trailing separators, as the system names it.
platform::NativeString native_root_path(const ScanResult& result);

// The same full path as the system names it, for handing to the system: the
// scanned path, then each name as the listing returned it.
platform::NativeString node_native_path(const ScanResult& result, NodeIndex node);

// ---------------------------------------------------------------------------
// Running a scan
// ---------------------------------------------------------------------------

// Workers for a processor count: 4 when unknown (0), else clamped to 2..8.
unsigned worker_count(unsigned processors);

// Scans path with worker_count(processor_count()) workers and returns the
// finished result. Blocks until every worker has ended (the tree is walked or
// shared.cancel was set); never fails: what cannot be read is counted.
ScanResult run_scan(std::string_view path, ScanShared& shared);

// The same with a given number of workers (at least 1).
ScanResult run_scan_with_workers(std::string_view path, ScanShared& shared, unsigned workers);

// Body of a scan's background thread: runs the scan, stores the result in
// shared's slot, then sets done.
void scan_thread_main(std::string path, std::shared_ptr<ScanShared> shared);

// ---------------------------------------------------------------------------
// Drives
// ---------------------------------------------------------------------------

// One drive a button can scan: a volume as the system reports it, whose
// label list_drives fills in (the system's record, not a copy of it).
using Drive = platform::Volume;

// The word for a drive without a label: "卸除式", "網路", "光碟" for those
// kinds, "本機" for every other.
std::string_view drive_kind_word(platform::VolumeKind kind);

// The volumes that can be scanned (platform::list_volumes), in their order,
// each without a label named by drive_kind_word; may be empty.
std::vector<Drive> list_drives();

}  // namespace scan
