// Input events in the order the window reported them, handed to the toolkit
// one button or key transition per frame. ImGui 1.86 reads the state of the
// buttons and keys once per frame and keeps no queue: a press and its release
// that reach it in the same frame are lost or half-seen (a touchpad tap, a
// remote click, a slow frame).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace app::ui {

struct InputEvent {
  enum class Kind : std::uint8_t { MouseButton, Key, Character };
  enum class Action : std::uint8_t { Release, Press, Repeat };  // the window system's order
  Kind kind = Kind::Key;
  Action action = Action::Press;
  int code = 0;      // the button, the key or the character (the window system's numbers)
  int scancode = 0;  // keys only
  int mods = 0;      // buttons and keys: the modifier keys held
  // Buttons: where the pointer was when it happened (window units). The
  // pointer may have moved on before the frame that takes the event.
  double x = 0, y = 0;
};

// How many events from the front of queue the next frame takes: all of them
// up to and including the first press or release of a button or key. Key
// repeats and characters do not end a frame's share.
std::size_t events_for_next_frame(const std::vector<InputEvent>& queue);

}  // namespace app::ui
