// A ring chart of thousands of segments on a renderer without vertex offsets
// (the OpenGL 3.0 fallback: 16-bit indices, at most 65,536 vertices per draw
// list) paints what it paints with offsets, over several draw lists, instead
// of ending the program in ImGui's vertex-count assertion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart_fixture.hpp"

namespace {

using charttest::Entry;
using charttest::file;
using charttest::folder;

// 500 folders of 2 subfolders, each holding a chain of 4 nested folders: all
// six rings full, over 3,000 segments as laid out.
app::App app_with_full_rings() {
  std::vector<Entry> top;
  for (int f = 0; f < 500; ++f) {
    std::vector<Entry> subs;
    for (int s = 0; s < 2; ++s)
      subs.push_back(folder(
          "sub-" + std::to_string(s),
          {folder("c1",
                  {folder("c2", {folder("c3", {folder("c4", {file("data.bin", 1000 + f)})})})})}));
    top.push_back(folder("folder-" + std::to_string(f), std::move(subs)));
  }
  return charttest::app_showing(top, app::ViewMode::Ring);
}

TEST(LargeRingChartFrame, PaintsTheSameWithAndWithoutVertexOffsets) {
  testui::FrameDriver with_offsets;
  testui::FrameDriver without_offsets;
  ImGui::SetCurrentContext(without_offsets.context());
  ImGui::GetIO().BackendFlags &=
      ~ImGuiBackendFlags_RendererHasVtxOffset;  // as the OpenGL 3.0 fallback

  app::App a = app_with_full_rings();
  app::App b = app_with_full_rings();
  // The pointer on the chart: a highlight and the hovered segment's outline too.
  for (testui::FrameDriver* d : {&with_offsets, &without_offsets}) d->move_to(ImVec2(900, 300));

  // The first frame (new windows), settled ones, and the entry animation.
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    if (frame == 3) a.anim_start = b.anim_start = with_offsets.time() + 1.0 / 60.0 - 0.5;
    const auto [data, triangles] = charttest::paint_both(with_offsets, a, without_offsets, b);
    ASSERT_GT(a.ring_segments.size(), 3000u);
    EXPECT_GT(data->TotalVtxCount, 65536) << "the chart needs several draw lists";
    EXPECT_GT(triangles, 0u);
  }
}

}  // namespace
