// veloran-memory-bench LARGE SMALL: the window's resident memory when a
// large result is given up for a small one. An App (as the window holds it,
// without drawing) scans LARGE and takes the result over, then scans SMALL
// the way a click on a drive button or a picked folder does; VmRSS is read
// before, with the large result held, and once the small one is on view.
//
// The last line of the output:
//   large_kB=<n> small_kB=<n> kept_kB=<n>
// kept_kB is what the small result's App holds beyond the App before any
// scan: memory the large result left behind.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "app/state/state.hpp"

namespace {

long resident_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Scans path as a click does and takes the result over once it is done.
void scan_and_take_over(app::App& a, const char* path) {
  a.start_scan(path);
  app::FrameRequests requests;
  while (a.scan) {
    app::state::take_over_scan(a, requests, 0.0);
    if (a.scan) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::size_t nodes_of(const app::App& a) { return a.result ? a.result->nodes.size() : 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LARGE SMALL\n", argc > 0 ? argv[0] : "veloran-memory-bench");
    return 2;
  }
  app::App a = app::state::create_app(app::headless::LaunchOptions{});
  const long before = resident_kb();
  scan_and_take_over(a, argv[1]);
  const long large = resident_kb();
  const std::size_t large_nodes = nodes_of(a);
  scan_and_take_over(a, argv[2]);
  const long small = resident_kb();
  std::printf("before_kB=%ld large_nodes=%zu small_nodes=%zu\n", before, large_nodes, nodes_of(a));
  std::printf("large_kB=%ld small_kB=%ld kept_kB=%ld\n", large, small, small - before);
  return 0;
}
