/*
 * Each frame's share ends just after its first button or key press or release.
 */
#include "app/ui/input_feed.hpp"

namespace app::ui {

std::size_t events_for_next_frame(const std::vector<InputEvent>& queue) {
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const InputEvent& e = queue[i];
    if (e.kind != InputEvent::Kind::Character && e.action != InputEvent::Action::Repeat)
      return i + 1;
  }
  // Only characters and repeats are queued, so the frame takes them all.
  return queue.size();
}

}  // namespace app::ui
