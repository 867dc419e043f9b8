// veloran-floor-walk PATH: the least a parallel scan on Linux must do, to
// race veloran-scan-bench against in bench/compare. Eight threads over one
// stack of folders; per folder one openat relative to its parent's
// descriptor and a getdents64 loop, per entry one statx (type, size, mount);
// links and other mounts are not entered; nothing is kept but the totals.
//
// The summary is the last line: files=<n> folders=<n> bytes=<n> seconds=<s>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr std::size_t kBufferBytes = 32 * 1024;
constexpr unsigned kFields = STATX_TYPE | STATX_SIZE | STATX_MNT_ID;
constexpr int kFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

struct Folder {
  std::shared_ptr<Descriptor> parent;  // none: name is the whole path
  std::string name;
  std::uint64_t mount = 0;
};

struct Walk {
  std::mutex lock;
  std::condition_variable wake;
  std::vector<Folder> stack;
  std::size_t pending = 1;
  std::atomic<std::uint64_t> files{0}, folders{0}, bytes{0};
};

void list(Walk& w, Folder& f, std::vector<Folder>& found) {
  const int at = f.parent ? f.parent->fd : AT_FDCWD;
  const int fd = openat(at, f.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  f.parent.reset();
  w.folders.fetch_add(1, std::memory_order_relaxed);
  if (fd < 0) return;
  auto self = std::make_shared<Descriptor>();
  self->fd = fd;
  std::uint64_t files = 0, bytes = 0;
  alignas(dirent64) char buffer[kBufferBytes];
  for (ssize_t got; (got = getdents64(fd, buffer, sizeof buffer)) > 0;) {
    for (ssize_t off = 0; off < got;) {
      const auto* d = reinterpret_cast<const dirent64*>(buffer + off);
      off += d->d_reclen;
      const char* n = d->d_name;
      if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
      struct statx st;
      if (statx(fd, n, kFlags, kFields, &st) != 0) continue;
      if (S_ISDIR(st.stx_mode)) {
        if (f.mount == 0 || st.stx_mnt_id == f.mount) found.push_back({self, n, st.stx_mnt_id});
      } else {
        ++files;
        bytes += st.stx_size;
      }
    }
  }
  w.files.fetch_add(files, std::memory_order_relaxed);
  w.bytes.fetch_add(bytes, std::memory_order_relaxed);
}

void work(Walk& w) {
  std::vector<Folder> found;
  std::unique_lock lock(w.lock);
  for (;;) {
    w.wake.wait(lock, [&] { return !w.stack.empty() || w.pending == 0; });
    if (w.stack.empty()) return;
    Folder f = std::move(w.stack.back());
    w.stack.pop_back();
    lock.unlock();
    found.clear();
    list(w, f, found);
    lock.lock();
    w.pending += found.size();
    for (Folder& sub : found) w.stack.push_back(std::move(sub));
    --w.pending;
    // One waiter woken per new folder (all of them once the walk is done).
    if (w.pending == 0) w.wake.notify_all();
    for (std::size_t k = 0; k < found.size() && k < kThreads; ++k) w.wake.notify_one();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PATH\n", argc > 0 ? argv[0] : "veloran-floor-walk");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  Walk w;
  struct statx root;
  const std::uint64_t mount =
      statx(AT_FDCWD, argv[1], 0, STATX_MNT_ID, &root) == 0 ? root.stx_mnt_id : 0;
  w.stack.push_back({nullptr, argv[1], mount});
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back([&w] { work(w); });
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("files=%llu folders=%llu bytes=%llu seconds=%.6f\n",
              static_cast<unsigned long long>(w.files.load()),
              static_cast<unsigned long long>(w.folders.load()),
              static_cast<unsigned long long>(w.bytes.load()), seconds);
  return 0;
}
