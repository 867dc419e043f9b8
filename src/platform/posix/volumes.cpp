/*
 * Lists no volumes on POSIX: the list is always empty.
 */
#include "platform/volumes.hpp"

namespace platform {
std::vector<Volume> list_volumes() { return {}; }
}  // namespace platform
