// Fixtures for the central view's tests: an App holding a size tree built
// with the scan engine's own functions, the main view's rectangle as ImGui
// laid it out, frames that run a single chart pass, and look-ups in the
// frame's text log and draw lists.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "../layout/tree_fixture.hpp"
#include "app/app.hpp"
#include "app/ui/fonts.hpp"
#include "app/ui/text.hpp"
#include "app/views/chart_parts.hpp"
#include "app/views/views.hpp"
#include "frame_driver.hpp"

namespace charttest {

using layouttest::Entry;
using layouttest::file;
using layouttest::folder;
using layouttest::index_of;
using layouttest::make_tree;

// An App with the tree as its result ("/data"), its entry animation long over.
inline app::App app_showing(const std::vector<Entry>& entries,
                            app::ViewMode view = app::ViewMode::Treemap) {
  app::App a;
  scan::ScanResult r;
  r.nodes = make_tree(entries);
  r.root_path = "/data";
  a.result = std::move(r);
  a.view = view;
  a.anim_start = -100.0;
  return a;
}

struct Rect {
  ImVec2 min{}, max{};
  ImVec2 centre() const { return ImVec2((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f); }
};

// The central panel as the last frame laid it out (no padding: its content).
inline Rect main_view_rect() {
  ImGuiWindow* w = ImGui::FindWindowByName("##main_view");
  if (!w) {
    ADD_FAILURE() << "no main view window";
    return {};
  }
  return {w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y)};
}

// The chart rectangle: the view shrunk by 8.
inline Rect chart_rect() {
  const Rect v = main_view_rect();
  return {ImVec2(v.min.x + 8, v.min.y + 8), ImVec2(v.max.x - 8, v.max.y - 8)};
}

// Runs paint(draw_list) inside one frame of the driver's context, in a
// window over the whole display; the draw list stays readable afterwards.
template <class Paint>
void in_frame(testui::FrameDriver& driver, Paint paint) {
  ImGui::SetCurrentContext(driver.context());
  ImGuiIO& io = ImGui::GetIO();
  app::ui::begin_text_frame(io);
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::Begin("##pass_test", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoSavedSettings);
  paint(ImGui::GetWindowDrawList());
  ImGui::End();
  ImGui::Render();
}

// A chart frame over rect for a pass run by in_frame.
inline app::views::ChartFrame chart_frame(ImDrawList* list, Rect chart, float t,
                                          std::optional<ImVec2> hover, double root_size) {
  app::views::ChartFrame f;
  f.painter = list;
  f.clip = list->_CmdHeader.ClipRect;
  f.chart_min = chart.min;
  f.chart_max = chart.max;
  f.progress = t;
  f.hover = hover;
  f.root_size = root_size;
  return f;
}

// The text logged this frame with exactly this content (and size, when
// given: the side list may show the same name), or null.
inline const app::ui::DrawnText* drawn_text(std::string_view text, float size_pt = 0) {
  for (const auto& t : app::ui::texts_this_frame())
    if (t.text == text && (size_pt == 0 || t.size_pt == size_pt)) return &t;
  return nullptr;
}

// Vertices [from, end) of list that carry the colour.
inline std::vector<ImVec2> vertices_of_color(const ImDrawList* list, int from,
                                             app::ui::Rgba color) {
  const ImU32 c = app::ui::imgui_color(color);
  std::vector<ImVec2> out;
  for (int i = from; i < list->VtxBuffer.Size; ++i)
    if (list->VtxBuffer[i].col == c) out.push_back(list->VtxBuffer[i].pos);
  return out;
}

// Bounding box of points.
inline Rect bounds(const std::vector<ImVec2>& points) {
  Rect r{ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX)};
  for (const ImVec2& p : points) {
    r.min = ImVec2(std::min(r.min.x, p.x), std::min(r.min.y, p.y));
    r.max = ImVec2(std::max(r.max.x, p.x), std::max(r.max.y, p.y));
  }
  return r;
}

// Every triangle the draw data paints, in painting order: positions,
// colours and clip rectangle, as a flat list of words.
struct Painted {
  std::vector<std::uint32_t> words;
  std::size_t triangles = 0;
};

// Checks every command against its list's buffers (and, without vertex
// offsets, the 16-bit index range) and collects what it paints.
inline void check_and_collect(const ImDrawData& data, bool vertex_offsets, Painted& out) {
  auto word = [&](float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    out.words.push_back(w);
  };
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    SCOPED_TRACE(list._OwnerName ? list._OwnerName : "?");
    if (!vertex_offsets) {
      EXPECT_LE(list.VtxBuffer.Size, 65536) << "16-bit indices cannot reach further";
    }
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) continue;
      if (!vertex_offsets) {
        EXPECT_EQ(cmd.VtxOffset, 0u);
      }
      ASSERT_LE(cmd.IdxOffset + cmd.ElemCount, static_cast<unsigned>(list.IdxBuffer.Size));
      ASSERT_EQ(cmd.ElemCount % 3, 0u);
      for (unsigned k = cmd.IdxOffset; k < cmd.IdxOffset + cmd.ElemCount; ++k) {
        const unsigned v = cmd.VtxOffset + list.IdxBuffer[static_cast<int>(k)];
        ASSERT_LT(v, static_cast<unsigned>(list.VtxBuffer.Size))
            << "index outside the vertex range";
        const ImDrawVert& vert = list.VtxBuffer[static_cast<int>(v)];
        word(vert.pos.x);
        word(vert.pos.y);
        out.words.push_back(vert.col);
        if ((k - cmd.IdxOffset) % 3 == 2) {
          word(cmd.ClipRect.x);
          word(cmd.ClipRect.y);
          word(cmd.ClipRect.z);
          word(cmd.ClipRect.w);
          ++out.triangles;
        }
      }
    }
  }
}

// One frame of a with vertex offsets and of b without them (the driver's
// renderer flag cleared): both paint the same triangles, colours, clips and
// order, b's in draw lists its 16-bit indices can reach. Returns b's draw
// data and the triangles painted.
inline std::pair<const ImDrawData*, std::size_t> paint_both(testui::FrameDriver& with_offsets,
                                                            app::App& a,
                                                            testui::FrameDriver& without_offsets,
                                                            app::App& b) {
  with_offsets.frame(a);
  Painted reference;
  check_and_collect(*ImGui::GetDrawData(), true, reference);
  without_offsets.frame(b);
  const ImDrawData* data = ImGui::GetDrawData();
  Painted capped;
  check_and_collect(*data, false, capped);
  EXPECT_EQ(capped.triangles, reference.triangles);
  EXPECT_TRUE(capped.words == reference.words) << "same triangles, colours, clips and order";
  return {data, reference.triangles};
}

}  // namespace charttest
