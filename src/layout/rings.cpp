// Ring chart of one folder: angular segments on up to six rings.
//
// A folder's children share, in proportion to their sizes, the angle they are
// given on one ring; each folder then hands its own angle to its children on
// the next ring out. Radii are the view's business; this file only computes
// angles and ring numbers. Spans are computed against the folder's full size,
// so children dropped for being too thin leave their share empty.
#include <algorithm>

#include "layout/layout.hpp"
#include "scan/invariant.hpp"

namespace layout {

namespace {

constexpr float kMinSpanRingOneRad = 0.012f;  // on ring d the minimum is this / d

}  // namespace

void layout_rings(const scan::NodeTree& nodes, scan::NodeIndex node, float start, float end,
                  std::uint8_t depth, std::optional<std::uint16_t> inherited_key,
                  std::vector<RingSegment>& out) {
  if (node >= nodes.size()) scan::die_broken_invariant("ring layout of a node outside the tree");
  const std::uint64_t folder_size = nodes[node].size;
  const auto children = scan::children_of(nodes, node);
  if (folder_size == 0 || children.empty()) return;

  const float min_span = kMinSpanRingOneRad / static_cast<float>(depth);
  const float total = end - start;
  const double folder_size_wide = static_cast<double>(folder_size);
  const std::uint8_t stored_depth = std::min(depth, kDeepestRing);

  float at = start;
  for (std::size_t p = 0; p < children.size(); ++p) {
    const scan::NodeIndex index = children[p];
    if (index >= nodes.size()) scan::die_broken_invariant("ring child outside the tree");
    const scan::Node& child = nodes[index];
    const float share = static_cast<float>(static_cast<double>(child.size) / folder_size_wide);
    const float span = share * total;
    if (span < min_span) break;  // sorted largest first: the rest are no wider

    RingSegment seg;
    seg.node = index;
    seg.start = at;
    seg.end = at + span;
    seg.color_key =
        inherited_key ? *inherited_key : color_key_of(p);
    seg.depth = stored_depth;
    seg.is_dir = child.is_dir;
    out.push_back(seg);

    if (depth < kDeepestRing && child.is_dir)
      layout_rings(nodes, index, seg.start, seg.end, static_cast<std::uint8_t>(depth + 1),
                   seg.color_key, out);
    at = seg.end;
  }
}

}  // namespace layout
