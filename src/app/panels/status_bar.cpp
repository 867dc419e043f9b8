// The bottom panel: one row with the totals of the held result (or that
// nothing has been scanned yet) on the left, and on the right a hint to the
// mouse and keys and the program's signature. It only reads App.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/panels/panels.hpp"
#include "app/ui/interface_texts.hpp"
#include "app/ui/widgets.hpp"
#include "veloran_version.h"

namespace app::panels {
namespace {

constexpr float kSpaceAroundPt = 3.0f;

// The fixed grey text at the right edge.
constexpr std::string_view kSignature = VELORAN_PROGRAM_NAME " " VELORAN_VERSION_TEXT;
// Its last character, a full-width space, stands between it and the signature.
constexpr std::string_view kHint = ui::texts::kHint;

std::string totals_text(const scan::ScanResult& r) {
  const scan::Node& root = r.nodes[0];
  return ui::fill_text(ui::texts::kTotals,
                       {ui::one_line(r.root_path), layout::format_size(root.size),
                        layout::format_thousands(root.files), layout::format_thousands(r.folders),
                        layout::format_one_decimal(r.elapsed_secs)});
}

}  // namespace

void draw_status_bar(const App& app) {
  ui::Row row = ui::begin_row(false);
  // The right-hand part first: the left side gets only what it leaves.
  ui::row_next_from_right(row, ui::label_size(kSignature));
  ui::label(kSignature, ui::kSecondaryText);
  if (app.result) {
    ui::row_next_from_right(row, ui::label_size(kHint));
    ui::label(kHint, ui::kSecondaryText);
  }

  ui::push_row_clip_before_right_items(row);
  if (app.result) {
    ui::row_label(row, totals_text(*app.result));
    if (app.result->unreadable > 0)
      ui::row_label(
          row,
          ui::fill_text(ui::texts::kUnreadable, {layout::format_thousands(app.result->unreadable)}),
          ui::kWarningText);
  } else if (!app.scan) {
    ui::row_label(row, ui::texts::kNotScanned, ui::kSecondaryText);
  }
  ui::pop_row_clip();
  ui::end_row(row);
}

void draw_bottom_panel(const App& app) {
  ui::vertical_space(kSpaceAroundPt);
  draw_status_bar(app);
  ui::vertical_space(kSpaceAroundPt);
}

}  // namespace app::panels
