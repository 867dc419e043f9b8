// Filling the interface's templates: each placeholder takes the next value as
// it stands, so a name with braces in it is shown as it is.
#include <gtest/gtest.h>

#include "app/ui/interface_texts.hpp"

namespace {

using app::ui::fill_text;
namespace texts = app::ui::texts;

TEST(FillText, EachPlaceholderTakesTheNextValueAsItStands) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {fill_text(texts::kScanCounters, {"1,234", "5.00 MB", "0.4"}),
       "1,234 個檔案　5.00 MB　0.4 秒"},
      {fill_text(texts::kScanning, {"/data/{}"}), "正在掃描 /data/{}"},
      {fill_text(texts::kShares, {"1.00 KB", "12.5", "0.1"}),
       "1.00 KB　佔目前畫面 12.5%　佔整個掃描 0.1%"},
      {fill_text(texts::kIconAndName, {texts::kFolderIcon, "a{b}"}), "📁 a{b}"},
      {fill_text(texts::kDriveButton, {"/"}), "/ 剩 "},  // a missing value leaves its place empty
      {fill_text("no place", {"x"}), "no place"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
