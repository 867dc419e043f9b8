// App's two entry points, declared with the record (app.hpp) and carried out
// here, so that the record needs nothing of the layers that draw and run it.
#include "app/state/state.hpp"
#include "platform/system.hpp"

#include <utility>

namespace app {

void App::start_scan(std::string path) {
  const bool dropping = result.has_value();
  state::start_scan(*this, std::move(path));
  // A large tree's memory would otherwise stay with the process while a
  // small folder is on view.
  if (dropping) platform::return_freed_memory();
}

void App::update(const FrameInput& input, FrameRequests& requests) {
  state::update_frame(*this, input, requests);
}

}  // namespace app
