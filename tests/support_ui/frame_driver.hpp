// Drives App::update without a window: an ImGui context with a built font
// atlas, synthetic pointer and keys fed frame by frame, and the requests each
// frame made. The draw lists of the last frame stay inspectable.
//
// Input can also be queued as the window reports it (a press and its release
// together, as from a touchpad tap): each frame then takes its share the way
// the shell hands it on (ui/input_feed.hpp), and frames_until_idle draws the
// frames the shell would draw before it waits for input again.
#pragma once

#include <imgui.h>

#include <memory>
#include <vector>

#include "app/app.hpp"
#include "app/ui/fonts.hpp"
#include "app/ui/input_feed.hpp"

namespace testui {

// Builds the atlas's pixels and gives it a stand-in texture id, as the shell
// does once it has uploaded them.
void bake_atlas(ImGuiIO& io);

class FrameDriver {
 public:
  explicit FrameDriver(ImVec2 display = ImVec2(1280, 800));
  ~FrameDriver();
  FrameDriver(const FrameDriver&) = delete;
  FrameDriver& operator=(const FrameDriver&) = delete;

  // One frame of app, dt seconds after the previous one.
  app::FrameRequests frame(app::App& app, app::FrameInput input = {}, double dt = 1.0 / 60.0);
  // Frames until the input time has advanced by secs.
  void run_for(app::App& app, double secs);
  // Frames until the running scan's result is taken over (at most 30 s).
  bool wait_for_result(app::App& app);

  // Pointer and buttons for the next frames.
  void move_to(ImVec2 pos) { pointer_ = pos; }
  void set_button(int button, bool down) { buttons_[button] = down; }
  // Presses and releases button at pos over two frames (after one frame of
  // hovering there).
  void click(app::App& app, ImVec2 pos, int button = 0);

  // Queues window events for the next frames (keys in GLFW's numbers).
  void queue(app::ui::InputEvent event) { queue_.push_back(event); }
  // A press and a release of button at pos reported at once (the pointer is
  // moved there now), and the same for a key.
  void queue_click(ImVec2 pos, int button = 0);
  void queue_key(int key);
  // Frames as the window shell draws them once input came: one per queued
  // transition, the settle frame after input, and every repaint asked for at
  // once; stops when the shell would wait (or after max_frames). Returns the
  // frames drawn.
  int frames_until_idle(app::App& app, int max_frames = 600);
  // The requests of the last frame drawn.
  const app::FrameRequests& last_requests() const { return last_; }

  double time() const;
  ImGuiContext* context() const { return context_; }

 private:
  ImGuiContext* context_ = nullptr;
  std::unique_ptr<app::ui::FontSet, void (*)(app::ui::FontSet*)> fonts_{nullptr, nullptr};
  ImVec2 pointer_{-FLT_MAX, -FLT_MAX};
  bool buttons_[5] = {};
  std::vector<app::ui::InputEvent> queue_;
  app::FrameRequests last_;
};

}  // namespace testui
