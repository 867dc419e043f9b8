// The chart tooltip: a box that follows the pointer over a tile or segment
// and names it, with its full path, size, shares and (folders) file count.
//
// It is painted straight onto ImGui's foreground list, above every window
// and pop-up, rather than through ImGui's tooltip window, so it shows in the
// very frame the pointer arrives and moves with it.
#include <algorithm>
#include <string>

#include "app/ui/interface_texts.hpp"
#include "app/ui/text.hpp"
#include "app/views/chart_parts.hpp"
#include "app/views/views.hpp"

namespace app::views {
namespace {

constexpr float kNamePt = ui::kTooltipNamePt;
constexpr float kPathPt = ui::kSmallPt;
constexpr float kDetailPt = ui::kDetailPt;

constexpr float kLineGapPt = 3.0f;
constexpr float kWidthCapPt = 620.0f;
constexpr float kMarginXPt = 10.0f;  // left and right, inside the box
constexpr float kMarginTopPt = 7.0f;
constexpr float kBoxExtraXPt = 20.0f;  // box = text block + (this, the next)
constexpr float kBoxExtraYPt = 14.0f;
constexpr float kPointerOffsetXPt = 16.0f;
constexpr float kPointerOffsetYPt = 18.0f;
constexpr float kFlipGapPt = 10.0f;
constexpr float kScreenMarginPt = 2.0f;  // from the screen's left and top edges
constexpr float kCornerRadiusPt = 6.0f;
constexpr float kOutlineWidthPt = 1.0f;
constexpr float kTextClipInsetPt = 4.0f;

constexpr ui::Rgba kBoxFill{20, 20, 25, 245};  // (21,21,26) at alpha 245, premultiplied

double share_percent(std::uint64_t size, std::uint64_t of) {
  return 100.0 * static_cast<double>(size) / static_cast<double>(std::max<std::uint64_t>(of, 1));
}

}  // namespace

std::vector<TooltipLine> tooltip_lines(const scan::ScanResult& result, scan::NodeIndex view_root,
                                       scan::NodeIndex node) {
  const scan::NodeTree& nodes = result.nodes;
  const scan::Node& n = node_at(nodes, node);
  std::vector<TooltipLine> lines;
  lines.push_back({ui::fill_text(ui::texts::kIconAndName,
                                 {n.is_dir ? ui::texts::kFolderIcon : ui::texts::kFileIcon,
                                  ui::one_line(scan::node_name(n))}),
                   ui::kLightGold, kNamePt});
  lines.push_back({ui::one_line(scan::node_full_path(result, node)), ui::kSecondaryText, kPathPt});
  lines.push_back(
      {ui::fill_text(
           ui::texts::kShares,
           {layout::format_size(n.size),
            layout::format_one_decimal(share_percent(n.size, node_at(nodes, view_root).size)),
            layout::format_one_decimal(share_percent(n.size, node_at(nodes, 0).size))}),
       ui::kText, kDetailPt});
  if (n.is_dir)
    lines.push_back({ui::fill_text(ui::texts::kFilesInside, {layout::format_thousands(n.files)}),
                     ui::kText, kDetailPt});
  return lines;
}

TooltipBox tooltip_box(ImVec4 screen, ImVec2 p, std::span<const ImVec2> line_sizes) {
  float w = 0.0f;
  float h = 0.0f;
  for (const ImVec2& s : line_sizes) {
    w = std::max(w, s.x);
    h += s.y + kLineGapPt;
  }
  w = std::min(w, kWidthCapPt);
  const ImVec2 size(w + kBoxExtraXPt, h + kBoxExtraYPt);

  float x = p.x + kPointerOffsetXPt;
  if (p.x + kPointerOffsetXPt + size.x > screen.z) x = p.x - size.x - kFlipGapPt;
  float y = p.y + kPointerOffsetYPt;
  if (p.y + kPointerOffsetYPt + size.y > screen.w) y = p.y - size.y - kFlipGapPt;
  x = std::max(x, screen.x + kScreenMarginPt);
  y = std::max(y, screen.y + kScreenMarginPt);
  return {ImVec2(x, y), size};
}

void show_chart_tooltip(const scan::ScanResult& result, scan::NodeIndex view_root,
                        scan::NodeIndex node, ImVec2 pointer) {
  const std::vector<TooltipLine> lines = tooltip_lines(result, view_root, node);
  std::vector<ImVec2> sizes;
  sizes.reserve(lines.size());
  for (const TooltipLine& line : lines) sizes.push_back(ui::text_size(line.size_pt, line.text));

  ImGuiViewport* vp = ImGui::GetMainViewport();
  const ImVec4 screen(vp->Pos.x, vp->Pos.y, vp->Pos.x + vp->Size.x, vp->Pos.y + vp->Size.y);
  const TooltipBox box = tooltip_box(screen, pointer, sizes);
  // On whole pixels, so that the one-point outline covers exactly one row and column.
  const ImVec2 a = pixel_corner(box.min);
  const ImVec2 b = pixel_corner(ImVec2(box.min.x + box.size.x, box.min.y + box.size.y));

  ImDrawList* painter = ImGui::GetForegroundDrawList();  // the main viewport's, above every window
  painter->AddRectFilled(a, b, ui::imgui_color(kBoxFill), kCornerRadiusPt);
  outline_inside(painter, a, b, kCornerRadiusPt, kOutlineWidthPt, ui::kDarkGold);

  const ImVec4 clip(a.x + kTextClipInsetPt, a.y + kTextClipInsetPt, b.x - kTextClipInsetPt,
                    b.y - kTextClipInsetPt);
  float y = a.y + kMarginTopPt;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ui::draw_text(painter, lines[i].size_pt, ImVec2(a.x + kMarginXPt, y), lines[i].color,
                  lines[i].text, &clip);
    y += sizes[i].y + kLineGapPt;
  }
}

}  // namespace app::views
