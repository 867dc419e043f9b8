// Input the way the window reports it and the frames the shell then draws:
// a press and its release that arrive together (a touchpad tap, a remote
// click, a slow frame) still click; the frame that carries out an action or
// opens a pop-up asks for the frame that shows it; and the keyboard moves
// focus over the buttons and rows, activates them and closes the menu.
#include <GLFW/glfw3.h>

#include <imgui_internal.h>

#include "app/ui/theme.hpp"
#include "panels_fixture.hpp"

namespace {

using testpanels::drawn;
using testpanels::on;

constexpr const char* kUp = "回上一層";
constexpr float kHeadingPt = 18.0f;  // the side panel's folder name

// alpha/ and beta/ with files, and a file at the top; alpha holds the most.
struct Tree {
  Tree() {
    tree.file("alpha/big.bin", 90000);
    tree.file("beta/mid.bin", 40000);
    tree.file("gamma.bin", 10000);
  }
  testsupport::TempTree tree;
};

// The open pop-up shown this frame, or null.
const ImGuiWindow* shown_popup() {
  const ImGuiContext& g = *GImGui;
  if (g.OpenPopupStack.empty()) return nullptr;
  const ImGuiWindow* w = g.OpenPopupStack.back().Window;
  return w && w->Active && !w->Hidden ? w : nullptr;
}

bool heading_is(std::string_view name) {
  for (const auto& t : app::ui::texts_this_frame())
    if (t.text == name && t.size_pt == kHeadingPt) return true;
  return false;
}

// The side-list row showing text has the focus outline: white corners just
// above and below its text (a row is 27 points high; its neighbours' corners
// lie 2 points further out).
bool row_outlined(std::string_view text) {
  const auto t = drawn(text);
  if (!t) return false;
  const ImVec2 end = testpanels::text_end(*t);
  return testpanels::vertex_coloured(ImVec2(t->pos.x - 12.0f, t->pos.y - 7.0f),
                                     ImVec2(end.x + 600.0f, end.y + 7.0f),
                                     app::ui::kActiveButton.outline);
}

// The button showing text is filled with c: vertices of that colour beside
// its text (its rounded corners), not above or below it (the breadcrumb's
// crumbs lie 5 points below the top bar's buttons).
bool button_filled(std::string_view text, app::ui::Rgba c) {
  const auto t = drawn(text);
  if (!t) return false;
  const ImVec2 end = testpanels::text_end(*t);
  return testpanels::vertex_coloured(ImVec2(t->pos.x - 10.0f, t->pos.y),
                                     ImVec2(end.x + 10.0f, end.y), c);
}

ImVec2 at_text(std::string_view text) {
  const auto t = drawn(text);
  EXPECT_TRUE(t) << "not drawn: " << text;
  return t ? on(*t) : ImVec2(-1, -1);
}

TEST(FastClick, APressAndReleaseTogetherClickAndTheResultIsDrawn) {
  Tree t;
  enum class Shows { Folder, Switch, Menu };
  struct Case {
    const char* what;
    const char* target;  // the text clicked
    int button;
    Shows shows;
  };
  const Case cases[] = {{"enter a folder from its row", "📁 alpha", 0, Shows::Folder},
                        {"switch the colouring", "冷熱配色", 0, Shows::Switch},
                        {"open the row's context menu", "📁 beta", 1, Shows::Menu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testpanels::ScannedApp s(t.tree);
    s.driver.run_for(s.app, 1.0);  // the entry animation is over
    s.driver.queue_click(at_text(c.target), c.button);
    s.driver.frames_until_idle(s.app);
    // What the last frame the shell draws shows, with no input after the click.
    switch (c.shows) {
      case Shows::Folder:
        EXPECT_EQ(s.app.view_root, s.child(0, "alpha"));
        EXPECT_TRUE(heading_is("alpha")) << "the side panel still shows the old folder";
        break;
      case Shows::Switch:
        EXPECT_EQ(s.app.color_mode, app::ColorMode::Heat);
        EXPECT_TRUE(button_filled("冷熱配色", app::ui::kSelectedButton.fill))
            << "the switch is not drawn selected";
        break;
      case Shows::Menu:
        EXPECT_EQ(s.app.menu_target, s.child(0, "beta"));
        EXPECT_TRUE(shown_popup()) << "the menu is open but not shown";
        EXPECT_TRUE(drawn(kUp));
        break;
    }
  }
}

// A click with its press and release in frames of their own, on the settled
// window; returns the requests of the release's frame.
app::FrameRequests slow_click(testpanels::ScannedApp& s, std::string_view text, int button) {
  s.driver.run_for(s.app, 1.0);
  s.driver.move_to(at_text(text));
  s.driver.frame(s.app);
  s.driver.set_button(button, true);
  s.driver.frame(s.app);
  s.driver.set_button(button, false);
  return s.driver.frame(s.app);
}

TEST(FollowUpFrames, TheFrameThatCarriesOutAnActionAsksForTheNext) {
  Tree t;
  testpanels::ScannedApp s(t.tree);
  const app::FrameRequests release = slow_click(s, "📁 alpha", 0);
  ASSERT_EQ(s.app.view_root, s.child(0, "alpha"));
  ASSERT_TRUE(release.repaint_after_secs);
  EXPECT_EQ(*release.repaint_after_secs, 0.0);
}

TEST(FollowUpFrames, AMenuOpenedInAFrameIsShownInTheNextWithoutInput) {
  Tree t;
  testpanels::ScannedApp s(t.tree);
  const app::FrameRequests opening = slow_click(s, "📁 beta", 1);
  ASSERT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
  EXPECT_FALSE(shown_popup()) << "ImGui hides a new pop-up in its first frame";
  ASSERT_TRUE(opening.repaint_after_secs) << "nothing would draw the menu";
  EXPECT_EQ(*opening.repaint_after_secs, 0.0);
  s.driver.frame(s.app);
  EXPECT_TRUE(shown_popup());
  EXPECT_TRUE(drawn(kUp));
  EXPECT_TRUE(drawn("beta"));
}

TEST(Keyboard, TabReachesTheRowsEnterEntersBackspaceGoesUp) {
  Tree t;
  testpanels::ScannedApp s(t.tree);
  s.driver.run_for(s.app, 1.0);
  s.driver.move_to(ImVec2(-FLT_MAX, -FLT_MAX));
  s.app.drives.clear();  // the folder picker is the top bar's first button
  s.driver.frame(s.app);
  const app::ui::Rgba active = app::ui::kActiveButton.fill;
  EXPECT_FALSE(button_filled("📁 選資料夾…", active));

  // The first Tab focuses the top bar's first button, drawn in the active look.
  s.driver.queue_key(GLFW_KEY_TAB);
  s.driver.frames_until_idle(s.app);
  EXPECT_TRUE(button_filled("📁 選資料夾…", active)) << "no focus shown";

  // Tab goes on from button to button and into the side panel's rows.
  int tabs = 0;
  while (!row_outlined("📁 alpha") && tabs < 20) {
    s.driver.queue_key(GLFW_KEY_TAB);
    s.driver.frames_until_idle(s.app);
    ++tabs;
  }
  ASSERT_LT(tabs, 20) << "Tab never reached the first row";
  EXPECT_FALSE(button_filled("📁 選資料夾…", active)) << "focus shown twice";
  EXPECT_EQ(s.app.view_root, 0u) << "moving focus clicked something";

  // The arrow key moves to the next row; Enter enters it.
  s.driver.queue_key(GLFW_KEY_DOWN);
  s.driver.frames_until_idle(s.app);
  EXPECT_TRUE(row_outlined("📁 beta"));
  s.driver.queue_key(GLFW_KEY_ENTER);
  s.driver.frames_until_idle(s.app);
  EXPECT_EQ(s.app.view_root, s.child(0, "beta"));
  EXPECT_TRUE(heading_is("beta"));
  // The focused row is gone with the folder it was in: Tab goes on from the
  // side panel's first stop, the only row.
  s.driver.queue_key(GLFW_KEY_TAB);
  s.driver.frames_until_idle(s.app);
  EXPECT_TRUE(row_outlined("📄 mid.bin"));

  s.driver.queue_key(GLFW_KEY_BACKSPACE);
  s.driver.frames_until_idle(s.app);
  EXPECT_EQ(s.app.view_root, 0u);

  // Space activates as well.
  for (int k = 0; k < 20 && !row_outlined("📁 alpha"); ++k) {
    s.driver.queue_key(GLFW_KEY_TAB);
    s.driver.frames_until_idle(s.app);
  }
  s.driver.queue_key(GLFW_KEY_SPACE);
  s.driver.frames_until_idle(s.app);
  EXPECT_EQ(s.app.view_root, s.child(0, "alpha"));
}

TEST(Keyboard, EscapeClosesTheContextMenu) {
  Tree t;
  testpanels::ScannedApp s(t.tree);
  s.driver.run_for(s.app, 1.0);
  s.driver.queue_click(at_text("📁 beta"), 1);
  s.driver.frames_until_idle(s.app);
  ASSERT_TRUE(shown_popup());
  s.driver.queue_key(GLFW_KEY_ESCAPE);
  s.driver.frames_until_idle(s.app);
  EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
  EXPECT_FALSE(drawn(kUp));
}

}  // namespace
