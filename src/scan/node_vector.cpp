// The node vector's storage: one reservation of address space per tree,
// committed in growing steps, so that nodes never move.
#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/system.hpp"
#include "scan/scan.hpp"

namespace scan {
namespace {

static_assert(std::is_trivially_copyable_v<Node>);

// Commitments and reservations are made in multiples of this (the
// allocation granularity of Windows, a whole number of pages everywhere).
constexpr std::size_t kGrain = std::size_t{64} << 10;
// A scan names at most 2^32 nodes.
constexpr std::size_t kMostNodes = std::size_t{1} << 32;
// Reserved when the system does not tell its memory.
constexpr std::uint64_t kUnknownMemoryBytes = std::uint64_t{16} << 30;
// The smallest reservation worth trying when larger ones are refused.
constexpr std::size_t kLeastReservation = std::size_t{1} << 20;

std::size_t round_up(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain * kGrain; }

}  // namespace

NodeVector::NodeVector(const NodeVector& other) { append({other.data(), other.size()}); }

NodeVector& NodeVector::operator=(const NodeVector& other) {
  if (this != &other) {
    clear();
    append({other.data(), other.size()});
  }
  return *this;
}

NodeVector::NodeVector(NodeVector&& other) noexcept
    : nodes_(std::exchange(other.nodes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      committed_(std::exchange(other.committed_, 0)),
      reserved_(std::exchange(other.reserved_, 0)) {}

NodeVector& NodeVector::operator=(NodeVector&& other) noexcept {
  if (this != &other) {
    NodeVector gone(std::move(*this));
    nodes_ = std::exchange(other.nodes_, nullptr);
    size_ = std::exchange(other.size_, 0);
    committed_ = std::exchange(other.committed_, 0);
    reserved_ = std::exchange(other.reserved_, 0);
  }
  return *this;
}

NodeVector::~NodeVector() {
  if (nodes_ != nullptr) platform::release_address_space(nodes_, reserved_ * sizeof(Node));
}

void NodeVector::append(std::span<const Node> nodes) {
  const std::size_t needed = size_ + nodes.size();
  if (needed > committed_) {
    if (nodes_ == nullptr) {
      std::uint64_t memory = platform::physical_memory_bytes();
      if (memory == 0) memory = kUnknownMemoryBytes;
      std::size_t bytes = static_cast<std::size_t>(
          std::min<std::uint64_t>(memory, std::uint64_t{kMostNodes} * sizeof(Node)));
      for (bytes = bytes / kGrain * kGrain; bytes >= kLeastReservation;
           bytes = bytes / 2 / kGrain * kGrain) {
        nodes_ = static_cast<Node*>(platform::reserve_address_space(bytes));
        if (nodes_ != nullptr) break;
      }
      if (nodes_ == nullptr) throw std::bad_alloc();
      reserved_ = bytes / sizeof(Node);
    }
    if (needed > reserved_) throw std::bad_alloc();
    // Twice what is committed, so that a large tree commits a few times only.
    const std::size_t want = std::max(needed, 2 * committed_);
    const std::size_t bytes = std::min(round_up(want * sizeof(Node)), reserved_ * sizeof(Node));
    auto* from = reinterpret_cast<std::byte*>(nodes_) + committed_ * sizeof(Node) / kGrain * kGrain;
    const std::size_t start = static_cast<std::size_t>(from - reinterpret_cast<std::byte*>(nodes_));
    if (!platform::commit_memory(from, bytes - start)) throw std::bad_alloc();
    committed_ = bytes / sizeof(Node);
  }
  if (!nodes.empty()) std::memcpy(nodes_ + size_, nodes.data(), nodes.size() * sizeof(Node));
  size_ = needed;
}

}  // namespace scan
