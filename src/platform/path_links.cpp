// Whole paths from chains of path links.
#include <vector>

#include "platform/list_folder.hpp"

namespace platform {

NativeString whole_path(const PathLink& link) {
  std::vector<const PathLink*> chain;
  std::size_t units = 0;
  for (const PathLink* l = &link; l != nullptr; l = l->parent) {
    chain.push_back(l);
    // Each name plus one unit for the separator join_native may insert, so the single reserve
    // above the joining covers the whole path.
    units += l->name.size() + 1;
  }
  NativeString path;
  path.reserve(units);
  // The last link pushed has no parent: the root, whose name starts the path.
  path.assign(chain.back()->name);
  for (auto l = chain.rbegin() + 1; l != chain.rend(); ++l) join_native(path, (*l)->name);
  return path;
}

}  // namespace platform
