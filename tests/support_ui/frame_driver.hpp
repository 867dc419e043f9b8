// Drives App::update without a window: an ImGui context with a built font
// atlas, synthetic pointer and keys fed frame by frame, and the requests each
// frame made. The draw lists of the last frame stay inspectable.
#pragma once

#include <imgui.h>

#include <memory>

#include "app/app.hpp"
#include "app/ui/fonts.hpp"

namespace testui {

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

  double time() const;
  ImGuiContext* context() const { return context_; }

 private:
  ImGuiContext* context_ = nullptr;
  std::unique_ptr<app::ui::FontSet, void (*)(app::ui::FontSet*)> fonts_{nullptr, nullptr};
  ImVec2 pointer_{-FLT_MAX, -FLT_MAX};
  bool buttons_[5] = {};
};

}  // namespace testui
