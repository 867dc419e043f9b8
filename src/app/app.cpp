// App's own pieces: the layout key's integers, the ease, starting the chart
// over, and the two entry points, whose work is done in state/.
#include "app/app.hpp"

#include <cmath>
#include <limits>

#include "app/state/state.hpp"
#include "platform/system.hpp"

namespace app {

std::int32_t key_coordinate(float v) {
  if (std::isnan(v)) return 0;
  constexpr float kMax = 2147483647.0f;  // rounds to 2^31
  if (v >= kMax) return std::numeric_limits<std::int32_t>::max();
  if (v <= -kMax) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

float ease_out_back(float e) {
  const float x = e - 1.0f;
  return 1.0f + 2.25f * x * x * x + 1.25f * x * x;
}

void restart_chart(App& app, double now, std::optional<Point> origin) {
  app.layout_key.kind = kLayoutStale;
  app.anim_start = now;
  app.zoom_origin = origin;
}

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
