// The status bar in the three situations of the window: nothing scanned, a
// scan running, a result on view (with and without unreadable folders).
#include "panels_fixture.hpp"

#include <cstdio>

namespace {

using testpanels::drawn;

constexpr const char* kHint = "左鍵進入　右鍵選單　Backspace 回上一層　";
constexpr const char* kNotScanned = "尚未掃描";

// The signature at the right edge: the grey text drawn right of everything else.
std::optional<app::ui::DrawnText> signature() {
  for (const auto& t : app::ui::texts_this_frame())
    if (t.text.rfind("Veloran ", 0) == 0) return t;
  return std::nullopt;
}

TEST(StatusBar, SaysNothingWasScannedBeforeTheFirstScanAndAfterACancel) {
  testui::FrameDriver driver;
  app::App a = app::state::create_app(app::headless::LaunchOptions{});
  driver.frame(a);
  driver.frame(a);  // the bars settle on their place in the second frame
  EXPECT_TRUE(drawn(kNotScanned));
  EXPECT_FALSE(drawn(kHint));
  ASSERT_TRUE(signature());
  EXPECT_NEAR(testpanels::text_end(*signature()).x, 1280.0f - 10.0f, 1.0f) << "at the right edge";

  // A scan that is running (its thread never reports): the left side is empty.
  a.scan = std::make_shared<scan::ScanShared>();
  driver.frame(a);
  EXPECT_FALSE(drawn(kNotScanned));
  EXPECT_FALSE(drawn(kHint));
  EXPECT_TRUE(signature());

  app::state::cancel_scan(a);
  driver.frame(a);
  EXPECT_TRUE(drawn(kNotScanned));
}

TEST(StatusBar, GivesTheTotalsOfTheResultAndWarnsOfUnreadableFolders) {
  testsupport::TempTree tree;
  tree.file("a/one.bin", 1000);
  tree.file("a/b/two.bin", 2000);
  tree.file("c.bin", 96);
  testpanels::ScannedApp s(tree);
  const scan::ScanResult& r = *s.app.result;
  char secs[16];
  std::snprintf(secs, sizeof secs, "%.1f", static_cast<double>(r.elapsed_secs));
  const std::string totals =
      tree.path() + "　共 3.02 KB　3 個檔案、3 個資料夾　掃描 " + secs + " 秒";

  struct Case {
    std::uint64_t unreadable;
    std::optional<std::string> warning;
  };
  const Case cases[] = {
      {0, std::nullopt},
      {1, "⚠ 1 個資料夾讀不到（權限不足）"},
      {1234, "⚠ 1,234 個資料夾讀不到（權限不足）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unreadable);
    s.app.result->unreadable = c.unreadable;
    s.driver.frame(s.app);
    const auto shown = drawn(totals);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(drawn(kNotScanned));
    const auto hint = drawn(kHint);
    ASSERT_TRUE(hint);
    EXPECT_NEAR(testpanels::text_end(*hint).x + 7.0f, signature()->pos.x, 1.0f)
        << "the hint stands left of the signature";
    EXPECT_FLOAT_EQ(hint->pos.y, shown->pos.y);
    if (c.warning) {
      const auto warning = drawn(*c.warning);
      ASSERT_TRUE(warning);
      EXPECT_GT(warning->pos.x, testpanels::text_end(*shown).x);
      EXPECT_TRUE(testpanels::vertex_coloured_around(*warning, app::ui::kWarningText, 1.0f));
    }
    int warnings = 0;
    for (const auto& t : app::ui::texts_this_frame()) warnings += t.text.rfind("⚠", 0) == 0;
    EXPECT_EQ(warnings, c.warning ? 1 : 0);
  }
}

TEST(StatusBar, ShowsTheCountsWithThousandsSeparatorsAndTheTimeToATenth) {
  testsupport::TempTree tree;
  tree.file("x.bin", 1);
  testpanels::ScannedApp s(tree);
  s.app.result->nodes.items[0].files = 1234567;
  s.app.result->folders = 2345;
  s.app.result->elapsed_secs = 3.26f;
  s.driver.frame(s.app);
  EXPECT_TRUE(drawn(tree.path() + "　共 1 B　1,234,567 個檔案、2,345 個資料夾　掃描 3.3 秒"));
}

}  // namespace
