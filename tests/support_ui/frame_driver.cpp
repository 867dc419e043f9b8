/*
 * Runs the app's update inside a headless ImGui context. Tests either set pointer, button and key
 * state directly or queue it as window events. The constructor prepares the context as the shell
 * does: key map, keyboard, fonts, a built atlas and the theme. frame() hands this frame's share of
 * the queue to ImGui's IO, then runs app.update between NewFrame and Render and keeps the
 * requests. click, frames_until_idle, run_for and wait_for_result all loop over frame().
 */
#include "frame_driver.hpp"

#include <chrono>
#include <thread>

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include "app/ui/keyboard.hpp"
#include "app/ui/text.hpp"
#include "app/ui/theme.hpp"

namespace testui {

void bake_atlas(ImGuiIO& io) {
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  // The atlas pixels are built but not uploaded anywhere; the id only has to be set for draw
  // commands to carry one.
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
}

FrameDriver::FrameDriver(ImVec2 display) {
  IMGUI_CHECKVERSION();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // No ini file is read or written, so window positions left by earlier runs cannot change a
  // test's layout.
  io.IniFilename = nullptr;
  // As the OpenGL 3 backend does: large meshes may span several draw calls.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  io.DisplaySize = display;
  io.DeltaTime = 1.0f / 60.0f;
  // The keys ImGui looks at, in GLFW's numbers as the shell's backend maps them.
  const std::pair<ImGuiKey, int> keys[] = {
      {ImGuiKey_Tab, GLFW_KEY_TAB},          {ImGuiKey_LeftArrow, GLFW_KEY_LEFT},
      {ImGuiKey_RightArrow, GLFW_KEY_RIGHT}, {ImGuiKey_UpArrow, GLFW_KEY_UP},
      {ImGuiKey_DownArrow, GLFW_KEY_DOWN},   {ImGuiKey_Backspace, GLFW_KEY_BACKSPACE},
      {ImGuiKey_Space, GLFW_KEY_SPACE},      {ImGuiKey_Enter, GLFW_KEY_ENTER},
      {ImGuiKey_Escape, GLFW_KEY_ESCAPE},    {ImGuiKey_KeyPadEnter, GLFW_KEY_KP_ENTER}};
  // KeyMap maps each ImGuiKey to a GLFW code, so io.KeysDown in frame() is indexed by GLFW
  // numbers.
  for (const auto& [key, glfw] : keys) io.KeyMap[key] = glfw;
  app::ui::enable_keyboard(io);
  fonts_ = app::ui::install_fonts(io);
  bake_atlas(io);
  app::ui::apply_theme(ImGui::GetStyle());
}

FrameDriver::~FrameDriver() {
  ImGui::DestroyContext(context_);
  fonts_.reset();
}

app::FrameRequests FrameDriver::frame(app::App& app, app::FrameInput input, double dt) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.DeltaTime = static_cast<float>(dt);
  app::ui::begin_text_frame(io);
  // This frame's share of the queue, handed on as the shell does.
  using app::ui::InputEvent;
  // events_for_next_frame returns how many leading events belong to this frame; the rest stay
  // queued for later frames.
  const std::size_t n = app::ui::events_for_next_frame(queue_);
  for (std::size_t i = 0; i < n; ++i) {
    const InputEvent& e = queue_[i];
    const bool down = e.action != InputEvent::Action::Release;
    // Only buttons 0 to 4 are tracked, and other codes are dropped. A press of GLFW's fourth
    // button also sets back_button_pressed for this frame.
    if (e.kind == InputEvent::Kind::MouseButton && e.code >= 0 && e.code < 5) {
      buttons_[e.code] = down;
      if (e.code == GLFW_MOUSE_BUTTON_4 && e.action == InputEvent::Action::Press)
        input.back_button_pressed = true;
    } else if (e.kind == InputEvent::Kind::Key && e.code >= 0 &&
               e.code < IM_ARRAYSIZE(io.KeysDown)) {
      // Key codes outside KeysDown are ignored. Backspace sets backspace_pressed on any action but
      // Release.
      io.KeysDown[e.code] = down;
      if (e.code == GLFW_KEY_BACKSPACE && down) input.backspace_pressed = true;
    } else if (e.kind == InputEvent::Kind::Character) {
      io.AddInputCharacter(static_cast<unsigned>(e.code));
    }
  }
  // Only the consumed events are removed, so the rest keep their order.
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
  io.MousePos = pointer_;
  // buttons_ persists across frames, so a button set down stays down until it is released.
  for (int b = 0; b < 5; ++b) io.MouseDown[b] = buttons_[b];
  app::ui::begin_keyboard_frame(io);
  ImGui::NewFrame();
  app::FrameRequests requests;
  // input is a by-value copy, so the flags set above reach only this frame.
  app.update(input, requests);
  ImGui::Render();
  last_ = requests;
  return requests;
}

void FrameDriver::queue_click(ImVec2 pos, int button) {
  move_to(pos);
  using app::ui::InputEvent;
  queue({InputEvent::Kind::MouseButton, InputEvent::Action::Press, button});
  queue({InputEvent::Kind::MouseButton, InputEvent::Action::Release, button});
}

void FrameDriver::queue_key(int key) {
  using app::ui::InputEvent;
  queue({InputEvent::Kind::Key, InputEvent::Action::Press, key});
  queue({InputEvent::Kind::Key, InputEvent::Action::Release, key});
}

int FrameDriver::frames_until_idle(app::App& app, int max_frames) {
  int drawn = 0;
  bool input = !queue_.empty();
  while (drawn < max_frames) {
    // had_input is taken before the frame runs, so the frame that consumes the last event still
    // earns one more. E.g. a queued click taken one transition per frame draws a press frame, a
    // release frame and a settle frame, then stops unless a repaint at 0 s or less was asked for.
    const bool had_input = input || !queue_.empty();
    const app::FrameRequests r = frame(app);
    ++drawn;
    const bool repaint_now = r.repaint_after_secs && *r.repaint_after_secs <= 0.0;
    // The shell's loop: after input one more frame; queued transitions each
    // get one; a repaint asked for at once.
    input = false;
    if (!had_input && queue_.empty() && !repaint_now) break;
  }
  return drawn;
}

void FrameDriver::run_for(app::App& app, double secs) {
  // This is ImGui's context time, which advances by each frame's dt, so 1 s at the default 1/60 s
  // takes about 60 frames.
  const double end = time() + secs;
  while (time() < end) frame(app);
}

bool FrameDriver::wait_for_result(app::App& app) {
  // Uses a wall-clock deadline with 2 ms pauses between frames until app.scan is cleared or 30 s
  // pass; the return value says whether a result arrived.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (app.scan && std::chrono::steady_clock::now() < deadline) {
    frame(app);
    if (app.scan) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return app.result.has_value();
}

// Takes three frames: one to hover, so ImGui sees the pointer over the target before the press,
// one with the button down, and one with it released.
void FrameDriver::click(app::App& app, ImVec2 pos, int button) {
  move_to(pos);
  frame(app);
  set_button(button, true);
  frame(app);
  set_button(button, false);
  frame(app);
}

double FrameDriver::time() const { return context_->Time; }

}  // namespace testui
