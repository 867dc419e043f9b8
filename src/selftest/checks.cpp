// The checks of the self-test, in the order they are reported. Sums and
// areas are single precision on purpose (the tolerances are stated on them);
// this file is built without floating-point contraction.
#include <cmath>
#include <optional>
#include <vector>

#include "app/headless/icon.hpp"
#include "layout/layout.hpp"
#include "platform/paths.hpp"
#include "selftest/selftest.hpp"

namespace selftest {
namespace {

using scan::NodeIndex;

// The treemap's rectangle: 800 x 600 points at (10, 20).
constexpr float kMapX0 = 10, kMapY0 = 20, kMapX1 = 810, kMapY1 = 620;
// The 800 × 600 rectangle gives 480000 square points, the area that the top-level tiles should
// cover between them.
constexpr float kMapArea = 480000;        // square points
// Both bounds are widened by half a point on each side, so an edge at 810.3 still passes but one
// at 810.6 fails the inside check.
constexpr float kMapSlack = 0.5f;         // points a tile may stray past the rectangle
// This is 5000 / 11000 at float precision; b holds five.bin's 5000 of the tree's 1000 + 3000 +
// 5000 + 2000 bytes.
constexpr float kShareOfB = 0.45454547f;  // 5000 of 11000 bytes
// This tolerance is relative: both area checks divide by kMapArea first, so 0.01 allows 1% of the
// map, 4800 square points.
constexpr float kAreaTolerance = 0.01f;
// This tolerance is absolute, compared directly against the summed spans of the innermost ring.
constexpr float kTurnTolerance = 0.001f;  // radians

// The alpha byte of row 32, column 32 in a 64-pixel-wide RGBA icon is at (32 * 64 + 32) * 4 + 3 =
// 8323.
constexpr std::size_t kIconCentreAlpha = 8323;  // row 32, column 32
// The alpha byte of the first pixel is at (0 * 64 + 0) * 4 + 3 = 3.
constexpr std::size_t kIconCornerAlpha = 3;     // row 0, column 0

// These texts are only shown when a check fails; the float overload goes through plain_float, so
// an area like 480000 prints without an exponent.
std::string actual(std::uint64_t v) { return "實際 " + std::to_string(v); }
std::string actual(float v) { return "實際 " + plain_float(v); }

// The search is linear and returns the lowest index whose name matches. Nullopt makes every check
// that needs five.bin fail instead of indexing.
std::optional<NodeIndex> find_named(const scan::NodeTree& tree, std::string_view name) {
  for (NodeIndex i = 0; i < tree.size(); ++i)
    if (scan::node_name(tree[i]) == name) return i;
  return std::nullopt;
}

bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }  // NaN fails

// Check 3's detail: the command was not run at all, or it made no link.
std::string_view link_detail(platform::DirLinkResult link) {
  // PathNotPassable gets the explanation that the command never ran; every other result gets the
  // generic text, which is shown only if the result is not Made.
  return link == platform::DirLinkResult::PathNotPassable
             ? "mklink /J 未執行：暫存資料夾路徑含 %、! 或 \"，cmd 無法照原樣收下"
             : "mklink /J 失敗";
}

void check_tree(const scan::ScanResult& result, std::string_view root_text,
                platform::DirLinkResult link, std::optional<NodeIndex> five, Report& report) {
  const scan::NodeTree& tree = result.nodes;
  const scan::Node& root = tree[0];
  const auto top = scan::children_of(tree, 0);

  // Expected: 1000 + 3000 + 5000 + 2000 = 11000 bytes in the four test files, with the link adding
  // nothing.
  report_check(report, "總大小 11,000 位元組", root.size == 11000, actual(root.size));
  report_check(report, "檔案數 4", root.files == 4, actual(std::uint64_t{root.files}));
  // This check is a precondition: without a link, the next check would pass without testing
  // anything, so a missing link is reported as a failure of its own.
  report_check(report, "連結點有建立（測試前提）", link == platform::DirLinkResult::Made,
               link_detail(link));
  // The top level should hold a, b, c.bin and the empty folder; a followed link would make five.
  report_check(report, "連結點不跟進去、不列出", top.size() == 4,
               "最上層有 " + std::to_string(top.size()) + " 項");

  std::vector<std::string_view> names;
  for (NodeIndex child : top) names.push_back(scan::node_name(tree[child]));
  // Only the first three names are compared: b (5000), a (4000), c.bin (2000). The size guard
  // keeps a short list from being indexed past its end.
  const bool ordered =
      names.size() >= 3 && names[0] == "b" && names[1] == "a" && names[2] == "c.bin";
  report_check(report, "由大到小排序", ordered, quoted_name_list(names));

  // From the folder the test made, not from the result: a wrong root path must show.
  std::string expected(root_text);
  // This yields root_text, separator, b, separator, sub, separator, five.bin.
  for (std::string_view part : {"b", "sub", "five.bin"}) {
    expected += platform::kSeparator;
    expected += part;
  }
  const bool path_ok = five && scan::node_full_path(result, *five) == expected;
  report_check(report, "完整路徑組得回來", path_ok, "要 " + expected);

  report_check(report, "讀不到的資料夾數為 0", result.unreadable == 0, actual(result.unreadable));
}

void check_treemap(const scan::ScanResult& result, std::optional<NodeIndex> five, Report& report) {
  const scan::NodeTree& tree = result.nodes;
  std::vector<layout::TreemapTile> tiles;
  layout::layout_treemap(tree, 0, kMapX0, kMapY0, kMapX1, kMapY1, 1, std::nullopt, tiles);

  float area_sum = 0;
  float area_b = 0;
  bool found_b = false;
  bool inside = true;
  bool shows_five = false;
  for (const layout::TreemapTile& t : tiles) {
    const float w = t.x1 - t.x0;
    const float h = t.y1 - t.y0;
    // Only depth-1 tiles go into the sum, so the total is compared against the map area once.
    if (t.depth == 1) {
      area_sum += w * h;
      // Only the first depth-1 tile named b is taken; its expected area is 480000 × 5 / 11 ≈
      // 218182.
      if (!found_b && scan::node_name(tree[t.node]) == "b") {
        area_b = w * h;
        found_b = true;
      }
    }
    // Once one tile fails, inside stays false; every tile of every depth must keep all four edges
    // in range.
    inside = inside && within(t.x0, kMapX0 - kMapSlack, kMapX1 + kMapSlack) &&
             within(t.y0, kMapY0 - kMapSlack, kMapY1 + kMapSlack) &&
             within(t.x1, kMapX0 - kMapSlack, kMapX1 + kMapSlack) &&
             within(t.y1, kMapY0 - kMapSlack, kMapY1 + kMapSlack);
    shows_five = shows_five || (five && t.node == *five);
  }

  // For example, a sum of 478000 gives 478000 / 480000 − 1 ≈ −0.0042, which is under 0.01, so it
  // passes.
  report_check(report, "樹圖：最上層面積總和",
               std::fabs(area_sum / kMapArea - 1.0f) < kAreaTolerance, actual(area_sum));
  report_check(report, "樹圖：b 佔 5/11", std::fabs(area_b / kMapArea - kShareOfB) < kAreaTolerance,
               actual(area_b));
  report_check(report, "樹圖：每一格都在範圍內", inside, "");
  report_check(report, "樹圖：畫得到最裡層的檔案", shows_five, "");
}

void check_rings(const scan::ScanResult& result, std::optional<NodeIndex> five, Report& report) {
  std::vector<layout::RingSegment> segments;
  layout::layout_rings(result.nodes, 0, 0.0f, layout::kFullTurnRad, 1, std::nullopt, segments);

  float span_sum = 0;
  bool five_on_ring_3 = false;
  for (const layout::RingSegment& s : segments) {
    if (s.depth == 1) span_sum += s.end - s.start;
    // five.bin lies under b/sub: b sits on ring 1 and sub on ring 2, so five.bin must be on ring
    // 3.
    five_on_ring_3 = five_on_ring_3 || (five && s.node == *five && s.depth == 3);
  }
  report_check(report, "環狀圖：最內圈剛好一圈",
               std::fabs(span_sum - layout::kFullTurnRad) < kTurnTolerance, actual(span_sum));
  report_check(report, "環狀圖：five.bin 在第 3 圈", five_on_ring_3, "");
}

void check_texts_icon_drives(Report& report) {
  // 1536 is 1.5 × 1024, hence "1.50 KB", while 999 stays in bytes; only the KB text goes into the
  // failure detail.
  const std::string kb = layout::format_size(1536);
  report_check(report, "大小格式", kb == "1.50 KB" && layout::format_size(999) == "999 B", kb);
  const std::string grouped = layout::format_thousands(1234567);
  report_check(report, "千分位", grouped == "1,234,567", grouped);

  const std::vector<std::uint8_t> icon = app::headless::make_window_icon();
  // The size is compared first, so the two indexed reads happen only on a buffer of the expected
  // length.
  const bool icon_ok = icon.size() == app::headless::kIconBytes && icon[kIconCentreAlpha] == 255 &&
                       icon[kIconCornerAlpha] == 0;
  report_check(report, "圖示：中心不透明、角落透明", icon_ok, "");

  report_check(report, "列得到磁碟", !scan::list_drives().empty(), "");
}

}  // namespace

void run_checks(const scan::ScanResult& result, std::string_view root_text,
                platform::DirLinkResult link, Report& report) {
  // five.bin is looked up once and shared; the call order below is the order of the report lines.
  const std::optional<NodeIndex> five = find_named(result.nodes, "five.bin");
  check_tree(result, root_text, link, five, report);
  check_treemap(result, five, report);
  check_rings(result, five, report);
  check_texts_icon_drives(report);
}

}  // namespace selftest
