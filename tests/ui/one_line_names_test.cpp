// Names with control characters (Linux allows a newline in a file name) are
// drawn on one line everywhere: every C0 and C1 control shows as U+FFFD in
// the side list, tile labels, folder headers, breadcrumb, tooltip, ring
// labels and the centre disc, while copied paths keep the real name.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/ui/text.hpp"
#include "chart_fixture.hpp"
#include "panels_fixture.hpp"
#include "temp_tree.hpp"

namespace {

// A control character in UTF-8: C0, DEL, or C1 (U+0080..U+009F).
bool has_control(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F &&
        static_cast<unsigned char>(s[i + 1]) >= 0x80)
      return true;
  }
  return false;
}

// The drawn texts of the last frame that hold a control character.
std::vector<std::string> texts_with_controls() {
  std::vector<std::string> out;
  for (const auto& t : app::ui::texts_this_frame())
    if (has_control(t.text)) out.push_back(t.text);
  return out;
}

bool drawn_containing(std::string_view part) {
  for (const auto& t : app::ui::texts_this_frame())
    if (t.text.find(part) != std::string::npos) return true;
  return false;
}

TEST(OneLine, EveryControlCharacterBecomesOneReplacementCharacter) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"plain 名稱.txt", "plain 名稱.txt"},
      {"two\nlines", "two\xEF\xBF\xBDlines"},
      {"tab\tcr\rnul",
       "tab\xEF\xBF\xBD"
       "cr\xEF\xBF\xBDnul"},
      {std::string_view("a\0b", 3),
       "a\xEF\xBF\xBD"
       "b"},
      {"del\x7F", "del\xEF\xBF\xBD"},
      {"nel\xC2\x85"
       "csi\xC2\x9B",
       "nel\xEF\xBF\xBD"
       "csi\xEF\xBF\xBD"},
      {"nbsp\xC2\xA0"
       "kept",
       "nbsp\xC2\xA0"
       "kept"},  // U+00A0 is no control
  };
  for (const auto& c : cases)
    EXPECT_EQ(app::ui::one_line(c.in), c.out) << testing::PrintToString(c.in);
}

// A folder and files whose names hold a newline, a tab and a C1 control.
constexpr const char* kFolder = "new\nline";
constexpr const char* kFile = "tab\tbed\xC2\x85.bin";
constexpr const char* kShownFolder = "new\xEF\xBF\xBDline";
constexpr const char* kShownFile =
    "tab\xEF\xBF\xBD"
    "bed\xEF\xBF\xBD.bin";

TEST(OneLine, NamesWithControlsAreDrawnOnOneLineEverywhere) {
  testsupport::TempTree tree;
  tree.file(std::string(kFolder) + "/" + kFile, 600000);
  tree.file(std::string(kFolder) + "/other.bin", 300000);
  tree.file(std::string("bell\a") + ".bin", 400000);
  testpanels::ScannedApp s(tree);
  s.driver.run_for(s.app, 1.5);  // past the entry animation: labels and hover

  // Side list, tile labels and folder headers at the scanned folder.
  s.driver.frame(s.app);
  EXPECT_EQ(texts_with_controls(), std::vector<std::string>{});
  EXPECT_TRUE(drawn_containing(std::string("📁 ") + kShownFolder)) << "side-list row";
  EXPECT_TRUE(drawn_containing(std::string(kShownFolder) + "　")) << "folder header";
  EXPECT_TRUE(drawn_containing("bell\xEF\xBF\xBD.bin")) << "tile label";

  // Inside the folder: heading, breadcrumb, tile labels and the tooltip of a tile.
  const scan::NodeIndex folder = s.child(0, kFolder);
  const scan::NodeIndex file = s.child(folder, kFile);
  s.app.view_root = folder;
  s.app.layout_key.kind = app::kLayoutStale;
  s.driver.run_for(s.app, 1.5);
  ASSERT_FALSE(s.app.treemap_tiles.empty());
  const layout::TreemapTile& tile = s.app.treemap_tiles.front();
  ASSERT_EQ(tile.node, file);
  s.driver.move_to(ImVec2((tile.x0 + tile.x1) / 2, (tile.y0 + tile.y1) / 2));
  s.driver.frame(s.app);
  s.driver.frame(s.app);
  EXPECT_EQ(texts_with_controls(), std::vector<std::string>{});
  EXPECT_TRUE(drawn_containing(std::string("📄 ") + kShownFile)) << "tooltip name";
  EXPECT_TRUE(drawn_containing(std::string(kShownFolder) + "/" + kShownFile)) << "tooltip path";
  // The real name stays in the tree: copying and the file manager use it.
  EXPECT_EQ(scan::node_full_path(*s.app.result, file), (tree.root() / kFolder / kFile).string());

  // The ring chart: segment labels and the name in the centre disc.
  s.app.view = app::ViewMode::Ring;
  s.app.layout_key.kind = app::kLayoutStale;
  s.driver.move_to(ImVec2(-100, -100));
  s.driver.run_for(s.app, 1.5);
  s.driver.frame(s.app);
  EXPECT_EQ(texts_with_controls(), std::vector<std::string>{});
  EXPECT_TRUE(drawn_containing(kShownFolder)) << "centre disc";
}

}  // namespace
