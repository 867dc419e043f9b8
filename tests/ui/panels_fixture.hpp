// Helpers of the panel and widget suites: finding what a frame drew (its
// texts and the colours of its vertices), frames of custom content in one
// window, and real scans of small trees.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "app/panels/panels.hpp"
#include "app/state/state.hpp"
#include "app/ui/colors.hpp"
#include "app/ui/text.hpp"
#include "frame_driver.hpp"
#include "temp_tree.hpp"

namespace testpanels {

using app::ui::DrawnText;

// ---------------------------------------------------------------------------
// What the last frame drew
// ---------------------------------------------------------------------------

// The first text drawn this frame that equals text.
inline std::optional<DrawnText> drawn(std::string_view text) {
  for (const DrawnText& t : app::ui::texts_this_frame())
    if (t.text == text) return t;
  return std::nullopt;
}

// The texts drawn this frame, in drawing order.
inline std::vector<std::string> drawn_texts() {
  std::vector<std::string> out;
  for (const DrawnText& t : app::ui::texts_this_frame()) out.push_back(t.text);
  return out;
}

// The texts drawn this frame from the first one equal to first on.
inline std::vector<std::string> drawn_texts_from(std::string_view first) {
  std::vector<std::string> all = drawn_texts();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == first) return {all.begin() + static_cast<std::ptrdiff_t>(i), all.end()};
  return {};
}

// The rectangle a drawn text covers.
inline ImVec2 text_end(const DrawnText& t) {
  const ImVec2 s = app::ui::text_size(t.size_pt, t.text);
  return ImVec2(t.pos.x + s.x, t.pos.y + s.y);
}

// A point on a drawn text, for a click.
inline ImVec2 on(const DrawnText& t) { return ImVec2(t.pos.x + 3.0f, t.pos.y + 3.0f); }

// True when the last rendered frame has a vertex of exactly colour c inside
// [min, max] (fills and outlines have such vertices; their fringes fade).
inline bool vertex_coloured(ImVec2 min, ImVec2 max, app::ui::Rgba c) {
  const ImU32 want = app::ui::imgui_color(c);
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return false;
  for (int l = 0; l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
      if (v.col == want && v.pos.x >= min.x && v.pos.x <= max.x && v.pos.y >= min.y &&
          v.pos.y <= max.y)
        return true;
  return false;
}

// The same, around a drawn text: the widget frame padding included.
inline bool vertex_coloured_around(const DrawnText& t, app::ui::Rgba c, float margin = 10.0f) {
  const ImVec2 end = text_end(t);
  return vertex_coloured(ImVec2(t.pos.x - margin, t.pos.y - margin),
                         ImVec2(end.x + margin, end.y + margin), c);
}

// ---------------------------------------------------------------------------
// Frames of custom content
// ---------------------------------------------------------------------------

// Runs frames whose content is a function drawing into one window that
// covers the display (the FrameDriver supplies the context, fonts and theme).
class WidgetFrames {
 public:
  explicit WidgetFrames(ImVec2 display = ImVec2(800, 600), ImVec2 padding = ImVec2(10, 10))
      : driver_(display), display_(display), padding_(padding) {}

  void move_to(ImVec2 pos) { pointer_ = pos; }
  void set_button(int button, bool down) { buttons_[button] = down; }

  void frame(const std::function<void()>& content) {
    ImGui::SetCurrentContext(driver_.context());
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    app::ui::begin_text_frame(io);
    io.MousePos = pointer_;
    for (int b = 0; b < 5; ++b) io.MouseDown[b] = buttons_[b];
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(display_);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding_);
    ImGui::Begin("##widgets", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleVar();
    content();
    ImGui::End();
    ImGui::Render();
  }

  // Hovers pos for a frame, presses there, releases there (three frames).
  void click(const std::function<void()>& content, ImVec2 pos, int button = 0) {
    move_to(pos);
    frame(content);
    set_button(button, true);
    frame(content);
    set_button(button, false);
    frame(content);
  }

  double time() const { return driver_.time(); }

 private:
  testui::FrameDriver driver_;
  ImVec2 display_;
  ImVec2 padding_;
  ImVec2 pointer_{-FLT_MAX, -FLT_MAX};
  bool buttons_[5] = {};
};

// ---------------------------------------------------------------------------
// Real scans
// ---------------------------------------------------------------------------

// A finished scan of tree, taken synchronously.
inline scan::ScanResult scan_of(const testsupport::TempTree& tree) {
  scan::ScanShared shared;
  return scan::run_scan(tree.path(), shared);
}

// The child of folder called name.
inline scan::NodeIndex child_named(const scan::ScanResult& r, scan::NodeIndex folder,
                                   std::string_view name) {
  for (scan::NodeIndex c : scan::children_of(r.nodes, folder))
    if (scan::node_name(r.nodes[c]) == name) return c;
  ADD_FAILURE() << "no child " << name;
  return 0;
}

// The window with a finished scan of tree on view.
struct ScannedApp {
  explicit ScannedApp(const testsupport::TempTree& tree, ImVec2 display = ImVec2(1280, 800))
      : driver(display) {
    app.start_scan(tree.path());
    EXPECT_TRUE(driver.wait_for_result(app));
    driver.frame(app);
  }

  scan::NodeIndex child(scan::NodeIndex folder, std::string_view name) const {
    return child_named(*app.result, folder, name);
  }

  testui::FrameDriver driver;
  app::App app = app::state::create_app(app::headless::LaunchOptions{});
};

}  // namespace testpanels
