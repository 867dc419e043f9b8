// The chart model: turns one folder of the size tree into chart geometry,
// colours it, and writes sizes and counts as text.
//
// Both layouts read the tree only and append plain records to a vector the
// caller owns: `layout_treemap` makes nested squarified rectangles,
// `layout_rings` makes the angular segments of up to six rings. Every tile and
// segment carries a colour key, the position of the top-level branch it
// belongs to, which `node_color` turns into a hue. Nothing here keeps state:
// the same arguments always give the same result. The product's named
// colours, which the layers above paint with too, are in layout/palette.hpp.
//
// Neighbours: scan/ builds the tree; app/ caches the layouts of the folder on
// view, paints them and shows the texts; selftest/ measures them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scan/scan.hpp"

namespace layout {

// ---------------------------------------------------------------------------
// Chart choices (the two switches of the top bar)
// ---------------------------------------------------------------------------

// Which chart shows the folder on view; also picks the palette of node_color.
enum class ViewMode : std::uint8_t {
  Treemap = 0,  // nested rectangles
  Ring = 1,     // concentric rings around a centre hole
};

// How nodes are coloured.
enum class ColorMode : std::uint8_t {
  Branch = 0,  // one hue family per top-level child
  Heat = 1,    // from the node's share of the folder on view, blue to red
};

// ---------------------------------------------------------------------------
// Treemap
// ---------------------------------------------------------------------------

// Most tiles one layout holds, counting what the output held before the top call.
inline constexpr std::size_t kMaxTreemapTiles = 40'000;

// Height in points of the strip kept free at the top of a labelled folder tile.
inline constexpr float kLabelStripPt = 17.0f;

// One rectangle of a treemap, in the caller's coordinates (y grows downward).
struct TreemapTile {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // left, top, right, bottom; may be empty
  scan::NodeIndex node = 0;              // the node the tile shows
  std::uint16_t color_key = 0;           // top-level branch, see layout_treemap
  std::uint8_t depth = 0;                // 1 for the children of the folder on view
  bool is_dir = false;                   // the node is a folder
  bool show_label = false;               // folder tile with a name strip kept free at its top
};

// A top-level child's colour key: its position among the children of the
// folder on view, modulo kColorKeyModulus.
inline constexpr std::uint32_t kColorKeyModulus = 60'000;
inline std::uint16_t color_key_of(std::size_t position) {
  return static_cast<std::uint16_t>(position % kColorKeyModulus);
}

// Appends the tiles of node's children inside (x0, y0, x1, y1) to out, in
// pre-order (each folder tile is followed by everything inside it), largest
// sibling first; folders are laid out again inside their tile, inset and below
// their label strip. Children too small to get 12 square points, and the ones
// after them, get nothing. The tiles made here get depth; color_key is
// inherited_key, or the child's position modulo 60000 when it is absent (the
// top call: depth 1, no key, an empty out). Stops at kMaxTreemapTiles.
void layout_treemap(const scan::NodeTree& nodes, scan::NodeIndex node, float x0, float y0, float x1,
                    float y1, std::uint8_t depth, std::optional<std::uint16_t> inherited_key,
                    std::vector<TreemapTile>& out);

// ---------------------------------------------------------------------------
// Ring chart
// ---------------------------------------------------------------------------

// A full turn in radians, as the top call of the ring chart uses it.
inline constexpr float kFullTurnRad = 6.2831855f;

// The outermost ring laid out, and the largest depth a segment stores.
inline constexpr std::uint8_t kDeepestRing = 6;

// One segment of a ring chart: an angle range on one ring.
struct RingSegment {
  scan::NodeIndex node = 0;     // the node the segment shows
  float start = 0, end = 0;     // radians, start < end
  std::uint16_t color_key = 0;  // top-level branch, as for treemap tiles
  std::uint8_t depth = 0;       // ring number, 1 innermost, at most kDeepestRing
  bool is_dir = false;          // the node is a folder
};

// Appends the segments of node's children, sharing [start, end] in proportion
// to their sizes, to out in pre-order; folders of rings 1 to 5 get their
// children on the next ring, within their own angle. A child whose span is
// below 0.012 / depth radians, and every child after it, gets nothing. Keys
// as for layout_treemap (top call: 0 to kFullTurnRad, depth 1, no key).
void layout_rings(const scan::NodeTree& nodes, scan::NodeIndex node, float start, float end,
                  std::uint8_t depth, std::optional<std::uint16_t> inherited_key,
                  std::vector<RingSegment>& out);

// ---------------------------------------------------------------------------
// Node colours
// ---------------------------------------------------------------------------

// 2^32 / φ: Fibonacci hashing's multiplier. A node's jitter is the top byte
// of its index times this; caches of colours hash their keys with it too.
inline constexpr std::uint32_t kFibonacciHash = 0x9E3779B1u;

// An 8-bit sRGB colour with alpha (not premultiplied; the colours made here are opaque).
struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Color&, const Color&) = default;
};

// The hue of a top-level branch (turns): successive keys a golden step apart.
inline constexpr float kGoldenHueStep = 0.618034f;
inline constexpr float kBaseHue = 0.02f;
inline float branch_hue(std::uint16_t color_key) {
  return static_cast<float>(color_key) * kGoldenHueStep + kBaseHue;
}

// Hue (any value, taken modulo 1), saturation and value (clamped to 0..1),
// taken as linear light and encoded to sRGB.
Color hsv_color(float h, float s, float v);

// The fill of a tile, segment or list bar. palette is the chart that draws it;
// key, depth, is_dir and node come from the tile or segment; ratio is the
// node's size over the size of the folder on view (used by Heat only).
Color node_color(ColorMode mode, ViewMode palette, std::uint16_t color_key, std::uint8_t depth,
                 bool is_dir, scan::NodeIndex node, double ratio);

// The heat ramp as steps over the share (single precision, 0 to 1): a share's
// ramp colour is looked up rather than computed with a power, the bulk of a
// heat colour's cost on a chart of many tiles.
struct HeatSteps {
  static constexpr int kBucketShift = 17;    // share bits per bucket of first_step
  std::vector<std::uint32_t> starts;         // bits of each step's smallest share, ascending from 0
  std::vector<std::array<float, 3>> colors;  // each step's ramp colour (whole channels)
  std::vector<std::uint16_t> first_step;     // per bucket: the step holding its smallest share
};

// The steps, made on first use (a few thousand powers) and kept.
const HeatSteps& heat_steps();

// Everything a heat colour depends on but the palette, as one number below
// 2^28: the share's step, the node's jitter, the level (depth up to 7) and the
// kind. Equal keys give equal colours, so a caller may keep the colours made.
std::uint32_t heat_color_key(const HeatSteps& steps, std::uint8_t depth, bool is_dir,
                             scan::NodeIndex node, double ratio);

// node_color(ColorMode::Heat, palette, any key, depth, is_dir, node, ratio)
// for the key heat_color_key gave for those arguments.
Color heat_key_color(const HeatSteps& steps, ViewMode palette, std::uint32_t key);

// Everything a branch colour depends on but the palette, as one number below
// 2^28: the branch's colour key, the node's jitter, the level (depth up to 7)
// and the kind. The size share does not count. Equal keys give equal colours.
std::uint32_t branch_color_key(std::uint16_t color_key, std::uint8_t depth, bool is_dir,
                               scan::NodeIndex node);

// node_color(ColorMode::Branch, palette, color_key, depth, is_dir, node, any
// ratio) for the key branch_color_key gave for those arguments.
Color branch_key_color(ViewMode palette, std::uint32_t key);

// ---------------------------------------------------------------------------
// Size and count text
// ---------------------------------------------------------------------------

// Bytes in 1024-based units: "1023 B", "1.50 KB", "10.2 MB", "100 GB"; TB is
// the largest unit. Two decimals below 10, one below 100, none above.
std::string format_size(std::uint64_t bytes);

// Decimal digits in groups of three separated by commas: "1,234,567".
std::string format_thousands(std::uint64_t n);

// A number with one decimal, ties to even on its exact value: "0.4", "12.5".
std::string format_one_decimal(double v);

}  // namespace layout
