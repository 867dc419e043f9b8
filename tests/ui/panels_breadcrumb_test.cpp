// The breadcrumb over a real scan: the path it shows, the selected crumb, the
// up button (disabled at the scanned folder) and the actions it records.
#include "panels_fixture.hpp"

#include "app/panels/panels.hpp"
#include "app/state/state.hpp"
#include "app/ui/theme.hpp"

namespace {

namespace ui = app::ui;
using testpanels::drawn;
using testpanels::on;
using testpanels::WidgetFrames;

// A scan of a/b/c (with a file at the bottom) and of a second a/ inside b,
// so that one name stands twice on a path.
struct Deep {
  Deep() {
    tree.file("a/b/a/c/leaf.bin", 100);
    tree.file("other.bin", 10);
    result = testpanels::scan_of(tree);
    a = testpanels::child_named(result, 0, "a");
    b = testpanels::child_named(result, a, "b");
    a2 = testpanels::child_named(result, b, "a");
    c = testpanels::child_named(result, a2, "c");
  }
  testsupport::TempTree tree;
  scan::ScanResult result;
  scan::NodeIndex a = 0, b = 0, a2 = 0, c = 0;
};

TEST(Breadcrumb, ShowsThePathFromTheScannedFolderWithTheCurrentCrumbSelected) {
  Deep d;
  const std::string root(scan::node_name(d.result.nodes[0]));
  ASSERT_EQ(root, d.tree.path());
  struct Case {
    scan::NodeIndex view_root;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {0, {"⬆ 上一層", root}},
      {d.a, {"⬆ 上一層", root, "›", "a"}},
      {d.c, {"⬆ 上一層", root, "›", "a", "›", "b", "›", "a", "›", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts.back());
    WidgetFrames frames(ImVec2(1200, 200));
    app::ActionSlot action;
    frames.frame([&] { app::panels::draw_breadcrumb_bar(c.view_root, action, d.result); });
    EXPECT_EQ(testpanels::drawn_texts(), c.texts);
    // Only the last crumb is selected.
    const auto& texts = ui::texts_this_frame();
    for (std::size_t i = 1; i < texts.size(); i += 2)
      EXPECT_EQ(testpanels::vertex_coloured_around(texts[i], ui::kSelectionFill, 6.0f),
                i + 1 == texts.size())
          << texts[i].text;
    // The up button fades at the scanned folder.
    const ui::Rgba up_text =
        c.view_root == 0 ? ui::fade(ui::kText, ui::kDisabledOpacity) : ui::kText;
    EXPECT_TRUE(testpanels::vertex_coloured_around(texts[0], up_text, 1.0f));
    EXPECT_FALSE(action);
  }
}

TEST(Breadcrumb, ClicksRecordGoUpOrEnterFolderWithoutOrigin) {
  Deep d;
  struct Case {
    const char* what;
    scan::NodeIndex view_root;
    int text_index;  // of the clicked text, in drawing order
    std::optional<app::UiAction> recorded;
  };
  const Case cases[] = {
      {"up from c", d.c, 0, app::action::GoUp{}},
      {"up at the scanned folder: disabled", 0, 0, std::nullopt},
      {"the root crumb from deep down", d.c, 1, app::action::EnterFolder{std::nullopt, 0}},
      {"the first a, not the second", d.c, 3, app::action::EnterFolder{std::nullopt, d.a}},
      {"the second a", d.c, 7, app::action::EnterFolder{std::nullopt, d.a2}},
      {"the current crumb", d.c, 9, app::action::EnterFolder{std::nullopt, d.c}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WidgetFrames frames(ImVec2(1200, 200));
    app::ActionSlot action;
    bool replaced_earlier = false;
    const auto content = [&] {
      action = app::action::CancelScan{};  // an earlier control's record
      app::panels::draw_breadcrumb_bar(c.view_root, action, d.result);
      replaced_earlier = !std::holds_alternative<app::action::CancelScan>(*action);
    };
    frames.frame(content);
    const ImVec2 at = on(ui::texts_this_frame().at(static_cast<std::size_t>(c.text_index)));
    frames.click(content, at);
    if (!c.recorded) {
      EXPECT_FALSE(replaced_earlier);
      continue;
    }
    ASSERT_TRUE(replaced_earlier);
    EXPECT_EQ(action->index(), c.recorded->index());
    if (const auto* enter = std::get_if<app::action::EnterFolder>(&*action)) {
      EXPECT_EQ(enter->node, std::get<app::action::EnterFolder>(*c.recorded).node);
      EXPECT_FALSE(enter->origin);
    }
  }
}

TEST(BreadcrumbInWindow, IsTheTopPanelsSecondRowOnlyWithAResult) {
  testsupport::TempTree tree;
  tree.file("a/x.bin", 10);
  testpanels::ScannedApp s(tree);
  const scan::NodeIndex a = s.child(0, "a");
  s.app.view_root = a;
  s.app.zoom_origin = app::Point{1, 1};
  s.driver.frame(s.app);
  const auto up = drawn("⬆ 上一層");
  ASSERT_TRUE(up);
  EXPECT_GT(up->pos.y, drawn("磁碟")->pos.y);
  // The root crumb: straight back to the scanned folder, growing from the centre.
  const auto root_crumb = drawn(tree.path());
  ASSERT_TRUE(root_crumb);
  s.driver.click(s.app, on(*root_crumb));
  EXPECT_EQ(s.app.view_root, 0u);
  EXPECT_FALSE(s.app.zoom_origin);

  app::App fresh = app::state::create_app(app::headless::LaunchOptions{});
  s.driver.frame(fresh);
  EXPECT_FALSE(drawn("⬆ 上一層"));
}

}  // namespace
