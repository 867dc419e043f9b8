// The window title: the date without zero padding, and the administrator mark
// with or without a date.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/headless/launch_options.hpp"

namespace {

struct TitleCase {
  std::optional<platform::LocalDate> date;
  bool elevated = false;
  std::string title;
};

const TitleCase kTitles[] = {
    {platform::LocalDate{2025, 3, 7}, false, "Veloran　更新:2025-3-7"},
    {platform::LocalDate{2024, 12, 31}, false, "Veloran　更新:2024-12-31"},
    {platform::LocalDate{2025, 3, 7}, true, "Veloran　更新:2025-3-7　［系統管理員］"},
    {std::nullopt, true, "Veloran　［系統管理員］"},
    {std::nullopt, false, "Veloran"},
};

TEST(WindowTitle, ComposesDateAndAdministratorMark) {
  for (const TitleCase& c : kTitles) {
    EXPECT_EQ(app::headless::compose_window_title(c.date, c.elevated), c.title);
  }
}

}  // namespace
