// System calls refused in the calling process, as a container's filter or an
// older kernel refuses them, so that the fallbacks are tested for real.
#pragma once

#include <initializer_list>
#include <string>

namespace testsupport {

// One system call (its number, SYS_...) and the error it fails with.
struct RefusedCall {
  long number;
  int error;
};

// From now on every call in calls fails with its error, in this process and
// in the threads it starts (for use in a child of run_forked). Empty on
// success, else why it is not possible here.
std::string refuse_calls(std::initializer_list<RefusedCall> calls);

}  // namespace testsupport
