/*
 * Writes the broken invariant to standard error, then aborts the process.
 */
#include "scan/invariant.hpp"

#include <cstdio>
#include <cstdlib>

namespace scan {

void die_broken_invariant(const char* what) {
  std::fprintf(stderr, "veloran: internal error: %s\n", what);
  std::abort();
}

}  // namespace scan
