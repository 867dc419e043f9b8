// veloran-scan-bench PATH: one whole scan, as the program runs it, and its
// totals on one line, so that bench/compare can race it against other tools.
//
// The summary is the last line of the output:
//   files=<files> folders=<folders> unreadable=<n> bytes=<size> nodes=<n> seconds=<s>
#include <cstdio>

#include "platform/system.hpp"
#include "scan/scan.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PATH\n", argc > 0 ? argv[0] : "veloran-scan-bench");
    return 2;
  }
  scan::ScanShared shared;
  const scan::ScanResult result = scan::run_scan(argv[1], shared);
  const scan::Node& root = result.nodes[0];
  std::printf("workers=%u\n", scan::worker_count(platform::processor_count()));
  std::printf("files=%u folders=%llu unreadable=%llu bytes=%llu nodes=%zu seconds=%.6f\n",
              root.files, static_cast<unsigned long long>(result.folders),
              static_cast<unsigned long long>(result.unreadable),
              static_cast<unsigned long long>(root.size), result.nodes.size(),
              static_cast<double>(result.elapsed_secs));
  return 0;
}
