// The top panel: the bar of drive buttons, folder picker, chart kind,
// colouring and elevated restart, and under it, while a result is held, the
// breadcrumb (breadcrumb.cpp).
//
// The switches change App at once, so the central panel drawn later in the
// same frame already follows them; scans and the restart are only recorded,
// for App::update to carry out after all panels.
#include <imgui.h>

#include <string>
#include <string_view>

#include "app/panels/panels.hpp"
#include "app/ui/interface_texts.hpp"
#include "app/ui/widgets.hpp"
#include "platform/shell_commands.hpp"

namespace app::panels {
namespace {

constexpr float kSpaceAbovePt = 6.0f;
constexpr float kSpaceBetweenRowsPt = 2.0f;
constexpr float kSpaceBelowPt = 5.0f;

// What a drive button calls its drive: the drive letter and colon on Windows,
// the whole mount path elsewhere (a mount path has no short form).
std::string_view drive_short_name(std::string_view root) {
#ifdef _WIN32
  return ui::first_code_points(root, 2);
#else
  return root;
#endif
}

std::string drive_button_text(const scan::Drive& d) {
  return ui::fill_text(ui::texts::kDriveButton,
                       {drive_short_name(d.root), layout::format_size(d.free_bytes)});
}

std::string drive_hover_text(const scan::Drive& d) {
  const std::uint64_t used = d.total_bytes > d.free_bytes ? d.total_bytes - d.free_bytes : 0;
  return ui::fill_text(ui::texts::kDriveHover,
                       {drive_short_name(d.root), d.label, layout::format_size(used),
                        layout::format_size(d.total_bytes)});
}

// A new chart kind: lay out again and replay the entry animation from the
// centre of the chart.
void switch_view(App& app, ViewMode view) {
  app.view = view;
  restart_chart(app, ImGui::GetTime());
}

}  // namespace

void draw_top_bar(App& app, ActionSlot& action) {
  ui::Row row = ui::begin_row(true);
  ui::row_label(row, ui::texts::kDrives, ui::kSecondaryText);

  for (std::size_t i = 0; i < app.drives.size(); ++i) {
    const scan::Drive& d = app.drives[i];
    ImGui::PushID(static_cast<int>(i));
    if (ui::row_button(row, drive_button_text(d))) action = action::Scan{d.root};
    ui::hover_text(drive_hover_text(d));
    ImGui::PopID();
  }

  if (ui::row_button(row, ui::texts::kPickFolder)) {
    if (std::optional<std::string> folder = platform::pick_folder(ui::texts::kPickerTitle))
      action = action::Scan{std::move(*folder)};
  }

  ui::row_separator(row);
  if (ui::row_selectable(row, ui::texts::kTreemap, app.view == ViewMode::Treemap) &&
      app.view == ViewMode::Ring)
    switch_view(app, ViewMode::Treemap);
  if (ui::row_selectable(row, ui::texts::kRingChart, app.view == ViewMode::Ring) &&
      app.view == ViewMode::Treemap)
    switch_view(app, ViewMode::Ring);

  ui::row_separator(row);
  if (ui::row_selectable(row, ui::texts::kBranchColors, app.color_mode == ColorMode::Branch))
    app.color_mode = ColorMode::Branch;
  ui::hover_text(ui::texts::kBranchColorsHover);
  if (ui::row_selectable(row, ui::texts::kHeatColors, app.color_mode == ColorMode::Heat))
    app.color_mode = ColorMode::Heat;
  ui::hover_text(ui::texts::kHeatColorsHover);

  if (!app.elevated) {
    ui::row_separator(row);
    if (ui::row_button(row, ui::texts::kRestartAsAdmin)) action = action::RestartAsAdmin{};
    ui::hover_text(ui::texts::kRestartHover);
  }
  ui::end_row(row);
}

void draw_top_panel(App& app, ActionSlot& action) {
  ui::vertical_space(kSpaceAbovePt);
  draw_top_bar(app, action);
  if (app.result) {
    ui::vertical_space(kSpaceBetweenRowsPt);
    draw_breadcrumb_bar(app.view_root, action, *app.result);
  }
  ui::vertical_space(kSpaceBelowPt);
}

}  // namespace app::panels
