// Threads of one scan started as a group that the caller's own thread joins
// in: the system may refuse threads (a process limit, no address space left
// for a stack), and the work then goes to those it did start.
#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace scan {

// Starts up to count threads running work(k), k = 0, 1, ..., as many as the
// system allows; the group joins them when it goes.
template <class Work>
std::vector<std::jthread> start_thread_group(std::size_t count, const Work& work) {
  std::vector<std::jthread> group;
  group.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    try {
      group.emplace_back(work, k);
    } catch (const std::system_error&) {
      break;  // refused: the next would be too
    }
  }
  return group;
}

}  // namespace scan
