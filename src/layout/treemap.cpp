// Squarified treemap of one folder, nested into its subfolders.
//
// One call handles one folder: it gives each child an area in proportion to
// its size, packs the areas into rows along the shorter side of the free
// rectangle (a row grows while its worst aspect ratio does not get worse),
// then appends the tiles and recurses into folder tiles before the next
// sibling, so the output is in pre-order. The widths of the arithmetic are
// deliberate: callers compare tiles against fixed values, and the view and
// the self-test must see the same numbers on every build.
#include <algorithm>
#include <cmath>
#include <limits>

#include "layout/layout.hpp"
#include "scan/invariant.hpp"

namespace layout {

namespace {

constexpr float kMinSidePt = 3.0f;            // narrower or lower rectangles get nothing
constexpr double kMinChildAreaSqPt = 12.0;    // smaller children (and all after) are dropped
constexpr double kExhaustedSidePt = 0.01;     // a free side this short takes no more rows
constexpr float kLabelMinWidthPt = 54.0f;     // label strip only on wider ...
constexpr float kLabelMinHeightPt = 40.0f;    // ... and taller folder tiles
constexpr float kNestMinSidePt = 8.0f;        // folder tiles must exceed this to be laid out inside
constexpr float kWideInsetMinSidePt = 30.0f;  // beyond this in both directions the inset is wide
constexpr float kWideInsetPt = 3.0f;
constexpr float kNarrowInsetPt = 1.0f;

struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A free side length that is negative or not a number counts as 0.
float free_side(float length) { return length >= 0.0f ? length : 0.0f; }

// The larger of two ratios, ignoring one that is not a number.
double worse_ratio(double a, double b) { return std::fmax(a, b); }

// Packs the kept children's areas into squarified rows inside r; rects[i]
// receives the rectangle of areas[i].
void place_rows(const std::vector<double>& areas, Rect r, std::vector<Rect>& rects) {
  float x = r.x0;
  float y = r.y0;
  std::size_t k = 0;
  while (k < areas.size()) {
    const float free_width = free_side(r.x1 - x);
    const float free_height = free_side(r.y1 - y);
    const double side = static_cast<double>(std::min(free_width, free_height));
    if (side <= kExhaustedSidePt) {
      rects[k] = {x, y, x, y};
      ++k;
      continue;
    }

    const double side_squared = side * side;
    const double first_scaled = areas[k] * side_squared;  // the row's first area, times side²
    double previous_worst = std::numeric_limits<double>::max();
    double row_sum = 0;
    std::size_t row_end = k;
    for (; row_end < areas.size(); ++row_end) {
      const double grown = row_sum + areas[row_end];  // the row's area with this child
      const double worst = worse_ratio(first_scaled / (grown * grown),
                                       (grown * grown) / (areas[row_end] * side_squared));
      if (worst > previous_worst) break;
      row_sum = grown;
      previous_worst = worst;
    }

    const float thickness = static_cast<float>(row_sum / side);
    const double thickness_wide = static_cast<double>(thickness);
    if (free_width >= free_height) {
      // Height is the shorter side: a column at the left edge.
      const float right = x + thickness;
      float at = y;
      for (std::size_t i = k; i < row_end; ++i) {
        const float length = static_cast<float>(areas[i] / thickness_wide);
        const float next = at + length;
        rects[i] = {x, at, right, next};
        at = next;
      }
      x = x + thickness;
    } else {
      // Width is the shorter side: a strip along the top edge.
      const float bottom = y + thickness;
      float at = x;
      for (std::size_t i = k; i < row_end; ++i) {
        const float length = static_cast<float>(areas[i] / thickness_wide);
        const float next = at + length;
        rects[i] = {at, y, next, bottom};
        at = next;
      }
      y = y + thickness;
    }
    k = row_end;
  }
}

}  // namespace

void layout_treemap(const scan::NodeTree& nodes, scan::NodeIndex node, float x0, float y0, float x1,
                    float y1, std::uint8_t depth, std::optional<std::uint16_t> inherited_key,
                    std::vector<TreemapTile>& out) {
  if (node >= nodes.size()) scan::die_broken_invariant("treemap of a node outside the tree");
  const std::uint64_t folder_size = nodes[node].size;
  const float w = x1 - x0;
  const float h = y1 - y0;
  if (folder_size == 0 || w < kMinSidePt || h < kMinSidePt) return;

  // Areas against the folder's full size, so dropped children leave their share empty.
  const double scale = static_cast<double>(w * h) / static_cast<double>(folder_size);
  const auto children = scan::children_of(nodes, node);
  std::vector<scan::NodeIndex> kept;
  std::vector<double> areas;
  for (const scan::NodeIndex child : children) {
    if (child >= nodes.size()) scan::die_broken_invariant("treemap child outside the tree");
    const double area = scale * static_cast<double>(nodes[child].size);
    if (area < kMinChildAreaSqPt) break;  // sorted largest first: the rest are no larger
    kept.push_back(child);
    areas.push_back(area);
  }
  if (kept.empty()) return;

  std::vector<Rect> rects(kept.size());
  place_rows(areas, {x0, y0, x1, y1}, rects);

  // Deeper than 255 levels the depth stays at 255.
  const std::uint8_t inner_depth = depth == 255 ? depth : static_cast<std::uint8_t>(depth + 1);
  for (std::size_t p = 0; p < kept.size(); ++p) {
    if (out.size() >= kMaxTreemapTiles) return;
    const scan::Node& child = nodes[kept[p]];
    const Rect& r = rects[p];
    const float tw = r.x1 - r.x0;
    const float th = r.y1 - r.y0;

    TreemapTile tile;
    tile.x0 = r.x0;
    tile.y0 = r.y0;
    tile.x1 = r.x1;
    tile.y1 = r.y1;
    tile.node = kept[p];
    tile.color_key =
        inherited_key ? *inherited_key : color_key_of(p);
    tile.depth = depth;
    tile.is_dir = child.is_dir;
    tile.show_label = child.is_dir && tw > kLabelMinWidthPt && th > kLabelMinHeightPt;
    out.push_back(tile);

    if (!child.is_dir || !(tw > kNestMinSidePt) || !(th > kNestMinSidePt)) continue;
    const float inset =
        tw > kWideInsetMinSidePt && th > kWideInsetMinSidePt ? kWideInsetPt : kNarrowInsetPt;
    float inner_top = r.y0 + inset;
    if (tile.show_label) inner_top = inner_top + kLabelStripPt;
    layout_treemap(nodes, tile.node, r.x0 + inset, inner_top, r.x1 - inset, r.y1 - inset,
                   inner_depth, tile.color_key, out);
  }
}

}  // namespace layout
