// Faulting memory in ahead of its use must leave what it holds alone.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/system.hpp"

namespace {

unsigned char pattern_at(std::size_t i) { return static_cast<unsigned char>(i * 131 + 7); }

}  // namespace

// Written pages, pages never touched and a range that starts and ends inside
// a page: the written bytes stay, the fresh ones still read as zero.
TEST(PopulateMemory, LeavesContentsAsTheyWere) {
  constexpr std::size_t kBytes = 8u << 20;
  constexpr std::size_t kWritten = 3u << 20;
  const std::unique_ptr<unsigned char[]> memory(new unsigned char[kBytes]());
  for (std::size_t i = 0; i < kWritten; ++i) memory[i] = pattern_at(i);

  platform::populate_memory(memory.get() + 1000, kBytes - 3000);
  platform::populate_memory(memory.get(), 0);

  std::size_t changed = 0;
  for (std::size_t i = 0; i < kBytes; ++i)
    if (memory[i] != (i < kWritten ? pattern_at(i) : 0)) ++changed;
  EXPECT_EQ(changed, 0u);
}
