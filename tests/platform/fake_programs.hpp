// Fake desktop programs for the tests of the desktop commands: small shell
// scripts in a folder that becomes the whole PATH, or in the system's own
// folder (through an overlay that only this process sees), each recording the
// arguments it was started with before doing what the test asks.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "forked.hpp"
#include "temp_tree.hpp"

namespace testfake {

// Sets (or, with none, removes) an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value)
      ::setenv(name_.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A folder of fake programs that is the whole PATH while the object lives.
class FakePrograms {
 public:
  FakePrograms() : path_("PATH", tree_.path()) {}

  // Adds the program name: it records its arguments, then runs body (script
  // lines; the arguments are still in "$@").
  void add(const std::string& name, const std::string& body = "",
           const std::string& interpreter = "/bin/sh") {
    write(tree_.at(name), name, body, interpreter);
  }

  // The same in the system's folder /usr/bin (which /bin may link to), seen
  // by this process and its children only, while the object lives. Empty on
  // success, else why it is not possible here.
  std::string add_system(const std::string& name, const std::string& body = "",
                         const std::string& interpreter = "/bin/sh") {
    if (std::string why = overlay_system_folder(); !why.empty()) return why;
    write(std::filesystem::path(kSystemFolder) / name, name, body, interpreter);
    return {};
  }

  // Takes name out of the system's folder in the same way.
  std::string hide_system(const std::string& name) {
    if (std::string why = overlay_system_folder(); !why.empty()) return why;
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(kSystemFolder) / name, ec);
    return ec ? ec.message() : std::string();
  }

  ~FakePrograms() {
    if (overlaid_) ::umount2(kSystemFolder, MNT_DETACH);
  }
  FakePrograms(const FakePrograms&) = delete;
  FakePrograms& operator=(const FakePrograms&) = delete;

 private:
  static constexpr const char* kSystemFolder = "/usr/bin";

  // The system folder as an overlay whose changes go to the test's folder.
  std::string overlay_system_folder() {
    if (overlaid_) return {};
    if (std::string why = testsupport::enter_private_mounts(); !why.empty()) return why;
    const std::filesystem::path upper = tree_.at(".system/upper");
    const std::filesystem::path work = tree_.at(".system/work");
    std::filesystem::create_directories(upper);
    std::filesystem::create_directories(work);
    const std::string options = std::string("lowerdir=") + kSystemFolder +
                                ",upperdir=" + upper.string() + ",workdir=" + work.string();
    if (::mount("overlay", kSystemFolder, "overlay", 0, options.c_str()) != 0)
      return std::string("no overlay on ") + kSystemFolder + ": " + std::strerror(errno);
    overlaid_ = true;
    return {};
  }

  void write(const std::filesystem::path& file, const std::string& name, const std::string& body,
             const std::string& interpreter) const {
    const std::string record = tree_.at(name + ".args").string();
    std::ofstream out(file, std::ios::trunc);
    out << "#!" << interpreter << "\n"
        << "printf '%s\\0' \"$@\" > '" << record << ".tmp'\n"
        << "/bin/mv '" << record << ".tmp' '" << record << "'\n"
        << body << "\n";
    out.close();
    ::chmod(file.c_str(), 0755);
  }

 public:
  // The arguments of the last run of name; waits up to wait for the run.
  std::optional<std::vector<std::string>> args_of(
      const std::string& name,
      std::chrono::milliseconds wait = std::chrono::milliseconds(0)) const {
    const std::filesystem::path record = tree_.at(name + ".args");
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!std::filesystem::exists(record)) {
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(record, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t nul = all.find('\0'); nul != std::string::npos; nul = all.find('\0', start)) {
      args.push_back(all.substr(start, nul - start));
      start = nul + 1;
    }
    return args;
  }

  const testsupport::TempTree& tree() const { return tree_; }

 private:
  testsupport::TempTree tree_;
  ScopedEnv path_;
  bool overlaid_ = false;
};

// The bytes a file:// URI names, its percent escapes undone.
inline std::string path_of_file_uri(const std::string& uri) {
  std::string path;
  for (std::size_t i = std::string("file://").size(); i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size()) {
      path += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

// Children of this process, running or not yet reaped.
inline int child_processes() {
  const std::string me = std::to_string(::getpid());
  int n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::ifstream in(it->path() / "stat");
    std::string stat;
    if (!in || !std::getline(in, stat)) continue;
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    // After "pid (name)": the state, then the parent's pid.
    char state = 0;
    long ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 &&
        std::to_string(ppid) == me)
      ++n;
  }
  return n;
}

// True once no child of this process is left (running or a zombie), waiting
// up to wait.
inline bool children_gone(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (child_processes() > 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace testfake
