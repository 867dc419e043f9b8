// The widget layer: the looks of buttons by state, selectable buttons, rows
// that wrap and centre, wrapped labels, hover texts and exact spaces.
#include "panels_fixture.hpp"

#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

#include <algorithm>

namespace {

namespace ui = app::ui;
using testpanels::drawn;
using testpanels::on;
using testpanels::vertex_coloured_around;
using testpanels::WidgetFrames;

// ---------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------

// The outline of a hovered widget: gold (212,169,74).
constexpr ui::Rgba kHoverOutline{212, 169, 74};

// One button state. An empty outline means neither the hover gold nor the pressed outline may be
// drawn.
struct ButtonLookCase {
  const char* state;
  bool hover;
  bool press;
  ui::Rgba fill;
  std::optional<ui::Rgba> outline;
};

TEST(Button, FillAndOutlineFollowTheState) {
  const ButtonLookCase cases[] = {
      {"at rest", false, false, ui::kInactiveButton.fill, std::nullopt},
      {"hovered", true, false, ui::kHoveredButton.fill, kHoverOutline},
      {"pressed", true, true, ui::kActiveButton.fill, ui::kActiveButton.outline},
  };
  for (const ButtonLookCase& c : cases) {
    SCOPED_TRACE(c.state);
    // A fresh WidgetFrames for each case, so no hover or press carries over. The first frame only
    // finds where the text lands.
    WidgetFrames frames;
    const auto content = [] { ui::button("掃描"); };
    frames.frame(content);
    const auto text = drawn("掃描");
    ASSERT_TRUE(text);
    if (c.hover) frames.move_to(on(*text));
    frames.set_button(0, c.press);
    // Two frames after moving and pressing, so the look the button reaches under that input is the
    // one drawn last.
    frames.frame(content);
    frames.frame(content);
    const auto now = drawn("掃描");
    ASSERT_TRUE(now);
    EXPECT_TRUE(vertex_coloured_around(*now, c.fill));
    // Each of the two outline colours must appear exactly when it is the case's outline.
    for (const ui::Rgba other : {kHoverOutline, ui::kActiveButton.outline}) {
      const bool want = c.outline && *c.outline == other;
      EXPECT_EQ(vertex_coloured_around(*now, other), want);
    }
    EXPECT_TRUE(vertex_coloured_around(*now, ui::kText)) << "text colour";
  }
}

TEST(Button, ReportsAClickOnlyWhenEnabled) {
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    WidgetFrames frames;
    int clicks = 0;
    // clicks adds the button's result every frame, so it counts the frames that reported a click.
    const auto content = [&] { clicks += ui::button("上一層", enabled); };
    frames.frame(content);
    const auto text = drawn("上一層");
    ASSERT_TRUE(text);
    frames.click(content, on(*text));
    EXPECT_EQ(clicks, enabled ? 1 : 0);
    // Disabled: everything at the disabled opacity, so the hover shows nothing.
    const ui::Rgba text_colour = enabled ? ui::kText : ui::fade(ui::kText, ui::kDisabledOpacity);
    EXPECT_TRUE(vertex_coloured_around(*drawn("上一層"), text_colour));
    // The hover outline shows only when enabled, and the faded at-rest fill shows only when
    // disabled.
    EXPECT_EQ(vertex_coloured_around(*drawn("上一層"), kHoverOutline), enabled);
    EXPECT_EQ(vertex_coloured_around(*drawn("上一層"),
                                     ui::fade(ui::kInactiveButton.fill, ui::kDisabledOpacity)),
              !enabled);
  }
}

TEST(SelectableButton, ShowsNoFrameAtRestUnlessSelected) {
  WidgetFrames frames;
  int clicks = 0;
  // clicks sums the results of both buttons, so the single click on the plain one gives 1.
  const auto content = [&] {
    clicks += ui::selectable_button("方塊", true);
    clicks += ui::selectable_button("環狀", false);
  };
  frames.frame(content);
  const auto selected = drawn("方塊");
  const auto plain = drawn("環狀");
  ASSERT_TRUE(selected && plain);
  EXPECT_TRUE(vertex_coloured_around(*selected, ui::kSelectionFill));
  EXPECT_TRUE(vertex_coloured_around(*selected, ui::kSelectionStroke));
  // Within 6 points of the plain text there is no fill of either kind at rest.
  EXPECT_FALSE(vertex_coloured_around(*plain, ui::kInactiveButton.fill, 6.0f));
  EXPECT_FALSE(vertex_coloured_around(*plain, ui::kSelectionFill, 6.0f));

  frames.move_to(on(*plain));
  frames.frame(content);
  frames.frame(content);
  EXPECT_TRUE(vertex_coloured_around(*drawn("環狀"), ui::kHoveredButton.fill, 6.0f));
  EXPECT_TRUE(vertex_coloured_around(*drawn("環狀"), ui::kHoveredButton.outline, 6.0f));

  frames.click(content, on(*plain));
  EXPECT_EQ(clicks, 1);
}

// ---------------------------------------------------------------------------
// Rows and labels
// ---------------------------------------------------------------------------

TEST(Row, WrapsWhenTheWidthRunsOutAndCentresItemsOnTheirLine) {
  WidgetFrames frames(ImVec2(300, 400));
  const auto content = [] {
    // The window is 300 wide with 10 of padding on each side. begin_row(true) is the wrapping row
    // here, so the row breaks when a button would pass 290.
    ui::Row row = ui::begin_row(true);
    ui::row_label(row, "磁碟", ui::kSecondaryText);
    for (const char* t : {"第一個按鈕", "第二個按鈕", "第三個按鈕", "第四個按鈕"})
      ui::row_button(row, t);
    ui::end_row(row);
    ui::label("below");
  };
  frames.frame(content);
  frames.frame(content);
  const auto lbl = drawn("磁碟");
  const auto b1 = drawn("第一個按鈕");
  const auto b4 = drawn("第四個按鈕");
  const auto below = drawn("below");
  ASSERT_TRUE(lbl && b1 && b4 && below);
  // A label beside a button: both texts on one line, centred alike.
  EXPECT_FLOAT_EQ(lbl->pos.y, b1->pos.y);
  EXPECT_LT(lbl->pos.x, b1->pos.x);
  // The last button did not fit: it starts a line of its own at the left.
  EXPECT_GT(b4->pos.y, b1->pos.y);
  // A wrapped line restarts at the padding, and the button's text sits its frame padding further
  // in.
  EXPECT_FLOAT_EQ(b4->pos.x, 10.0f + ImGui::GetStyle().FramePadding.x);
  // No text may end past 290, the inner right edge.
  for (const auto& t : app::ui::texts_this_frame())
    EXPECT_LE(testpanels::text_end(t).x, 300.0f - 10.0f + 0.01f) << t.text;
  // The item after the row goes below its last line, a widget gap further.
  const float last_line_top = b4->pos.y - ImGui::GetStyle().FramePadding.y;
  EXPECT_NEAR(below->pos.y, last_line_top + ui::frame_height() + ui::kItemSpacing.y, 0.5f);
}

TEST(Row, PlacesItemsFromTheRightEdgeLeftwards) {
  WidgetFrames frames(ImVec2(600, 200));
  const auto content = [] {
    ui::Row row = ui::begin_row(false);
    ui::row_label(row, "left");
    // row_next_from_right places the next item so that it ends at 600 − 10 = 590. Each later item
    // ends one item gap left of the one before.
    ui::row_next_from_right(row, ui::label_size("edge"));
    ui::label("edge");
    ui::row_next_from_right(row, ui::label_size("hint"));
    ui::label("hint");
    ui::end_row(row);
  };
  frames.frame(content);
  const auto edge = drawn("edge");
  const auto hint = drawn("hint");
  ASSERT_TRUE(edge && hint);
  EXPECT_NEAR(testpanels::text_end(*edge).x, 590.0f, 1.0f);
  EXPECT_NEAR(testpanels::text_end(*hint).x + ui::kItemSpacing.x, edge->pos.x, 1.0f);
  // Items placed from the right stay on the row's line, level with the label on the left.
  EXPECT_FLOAT_EQ(hint->pos.y, drawn("left")->pos.y);
}

TEST(WrappedLabel, BreaksAtBlanksOrBetweenCharactersWithinTheWidth) {
  WidgetFrames frames(ImVec2(120, 400));  // 100 points inside the padding
  const float width = 100.0f;
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"short", {"short"}},
      {"one\ntwo", {"one", "two"}},
  };
  // Text that fits stays one line, and the newline in the second case starts a new line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    frames.frame([&] { ui::wrapped_label(c.text); });
    EXPECT_EQ(testpanels::drawn_texts(), c.lines);
  }

  const std::string word(30, 'w');  // wider than a line: broken inside
  // Blanks between Latin words, a 30-letter word that cannot fit in 100 points, and Chinese that
  // may break between any two characters.
  const std::string text = "alpha beta gamma " + word + " 中文中文中文中文中文中文中文中文";
  frames.frame([&] { ui::wrapped_label(text); });
  const auto& lines = app::ui::texts_this_frame();
  ASSERT_GT(lines.size(), 3u);
  std::string joined;
  float y = -1.0f;
  for (const auto& l : lines) {
    EXPECT_LE(ui::text_size(ui::kBodyPt, l.text).x, width + 0.01f) << l.text;
    EXPECT_GT(l.pos.y, y) << "lines go down";
    y = l.pos.y;
    ASSERT_FALSE(l.text.empty());
    EXPECT_NE(l.text.front(), ' ') << "a break at a blank drops the blank";
    EXPECT_NE(l.text.back(), ' ');
    joined += l.text;
  }
  // A break drops its blank, so both sides are compared with every blank removed. Equal strings
  // show that each character appears once, in order.
  std::string without_blanks = text;
  std::erase(without_blanks, ' ');
  std::erase(joined, ' ');
  EXPECT_EQ(joined, without_blanks) << "characters lost or repeated";
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [&](const auto& l) { return l.text.find(word) != std::string::npos; }),
            0)
      << "the long word was not broken";
}

TEST(HoverText, ShowsWhileTheItemIsHovered) {
  WidgetFrames frames;
  const auto content = [] {
    ui::button("drive");
    ui::hover_text("first line\nsecond line");
  };
  // Before the pointer moves, the tip is absent. After two frames over the button, it is drawn
  // within 12 points of the popup fill and outline.
  frames.frame(content);
  EXPECT_FALSE(drawn("first line\nsecond line"));
  frames.move_to(on(*drawn("drive")));
  frames.frame(content);
  frames.frame(content);
  const auto tip = drawn("first line\nsecond line");
  ASSERT_TRUE(tip);
  EXPECT_TRUE(vertex_coloured_around(*tip, ui::kPopupFill, 12.0f));
  EXPECT_TRUE(vertex_coloured_around(*tip, ui::kPopupOutline, 12.0f));
}

TEST(VerticalSpace, IsExactlyTheGivenSpaceBelowTheLastItem) {
  WidgetFrames frames;
  // Spaces add up. From the top padding of 10, the first label sits at 16. The spaces of 4 and 3
  // leave exactly 7 between the end of one and the top of two, with no item gap added.
  frames.frame([] {
    ui::vertical_space(6.0f);
    ui::label("one");
    ui::vertical_space(4.0f);
    ui::vertical_space(3.0f);
    ui::label("two");
  });
  const auto one = drawn("one");
  const auto two = drawn("two");
  ASSERT_TRUE(one && two);
  EXPECT_FLOAT_EQ(one->pos.y, 10.0f + 6.0f);
  EXPECT_FLOAT_EQ(two->pos.y, testpanels::text_end(*one).y + 7.0f);
}

}  // namespace
