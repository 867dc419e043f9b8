// App's two entry points, declared with the record (app.hpp) and carried out
// here, so that the record needs nothing of the layers that draw and run it.
#include "app/state/state.hpp"

#include <utility>

namespace app {

void App::start_scan(std::string path) { state::start_scan(*this, std::move(path)); }

void App::update(const FrameInput& input, FrameRequests& requests) {
  state::update_frame(*this, input, requests);
}

}  // namespace app
