// A broken internal invariant ends the process: continuing would show wrong data.
#pragma once

namespace scan {

[[noreturn]] void die_broken_invariant(const char* what);

}  // namespace scan
