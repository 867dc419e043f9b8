// Work done in a child process: as another user, or in a mount namespace of
// its own, so that nothing it changes reaches the test process or the system.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Runs body in a forked child and returns the text it returned, or a line
// starting with "child failed" when the child did not end normally. body may
// start threads; it must not touch gtest.
std::string run_forked(const std::function<std::string()>& body);

// Gives the calling process mount points of its own, changes to which stay
// invisible to every other process and vanish with it. Empty on success,
// else why it is not possible here (not root, no namespaces).
std::string enter_private_mounts();

// In a forked child: becomes a user no other process runs as (a group of
// its own, no other groups) that may run at most threads threads in all, the
// calling one included (RLIMIT_NPROC counts a user's threads). Empty on
// success, else why it is not possible here (not root).
std::string become_user_with_threads(unsigned threads);

// Runs argv (argv[0] looked up on PATH, never through a shell) with its
// output discarded; returns its exit code, -1 when it could not run or did
// not exit normally.
int run_quietly(const std::vector<std::string>& argv);

}  // namespace testsupport
