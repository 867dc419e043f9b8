#include "frame_driver.hpp"

#include <chrono>
#include <thread>

#include <imgui_internal.h>

#include "app/ui/text.hpp"
#include "app/ui/theme.hpp"

namespace testui {

FrameDriver::FrameDriver(ImVec2 display) {
  IMGUI_CHECKVERSION();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  // As the OpenGL 3 backend does: large meshes may span several draw calls.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  io.DisplaySize = display;
  io.DeltaTime = 1.0f / 60.0f;
  fonts_ = app::ui::install_fonts(io);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
  app::ui::apply_theme(ImGui::GetStyle());
}

FrameDriver::~FrameDriver() {
  ImGui::DestroyContext(context_);
  fonts_.reset();
}

app::FrameRequests FrameDriver::frame(app::App& app, app::FrameInput input, double dt) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  if (app::ui::fonts_need_rebuild(io)) {
    app::ui::rebuild_fonts(io);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
  }
  io.DeltaTime = static_cast<float>(dt);
  app::ui::begin_text_frame(io);
  io.MousePos = pointer_;
  for (int b = 0; b < 5; ++b) io.MouseDown[b] = buttons_[b];
  ImGui::NewFrame();
  app::FrameRequests requests;
  app.update(input, requests);
  ImGui::Render();
  return requests;
}

void FrameDriver::run_for(app::App& app, double secs) {
  const double end = time() + secs;
  while (time() < end) frame(app);
}

bool FrameDriver::wait_for_result(app::App& app) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (app.scan && std::chrono::steady_clock::now() < deadline) {
    frame(app);
    if (app.scan) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return app.result.has_value();
}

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
