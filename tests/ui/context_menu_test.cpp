// The context menu over a real scan: its entries for each kind of target,
// the disabled "回上一層" at the scanned folder, and what each entry does
// (actions recorded, the clipboard, the file manager through a fake
// dbus-send on PATH). The menu hangs on a button of a test window, opened
// with a secondary click as on a list row or the chart.
#include "panels_fixture.hpp"

#include <sys/stat.h>

#include "../platform/fake_programs.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace {

namespace ui = app::ui;
using testpanels::drawn;
using testpanels::on;

// Entry labels exactly as the menu draws them; tests find entries by this text, so it must match
// byte for byte.
constexpr const char* kEnter = "進入這個資料夾";
constexpr const char* kShow = "在檔案總管中顯示";
constexpr const char* kCopy = "複製完整路徑";
constexpr const char* kUp = "回上一層";
constexpr const char* kOwner = "owner";  // the widget the menu belongs to

// 30 code points: the menu shows the first 28.
constexpr const char* kLongName = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";
// The first 28 code points of kLongName, expected as the menu's title for that file.
constexpr const char* kLongNameShown = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八";

// A scanned tree: docs/ with two files, and a file at the top.
struct Scanned {
  // Node indices are looked up by name in the scanned result rather than assumed.
  Scanned() {
    tree.file("docs/a b, c.txt", 100);
    tree.file(std::string("docs/") + kLongName, 50);
    tree.file("top.bin", 10);
    result = testpanels::scan_of(tree);
    docs = testpanels::child_named(result, 0, "docs");
    file = testpanels::child_named(result, docs, "a b, c.txt");
    long_file = testpanels::child_named(result, docs, kLongName);
    top_file = testpanels::child_named(result, 0, "top.bin");
  }
  // Declared first, so it is destroyed last, after the result that names its files.
  testsupport::TempTree tree;
  scan::ScanResult result;
  scan::NodeIndex docs = 0, file = 0, long_file = 0, top_file = 0;
};

// A window with the owner button and the menu right after it.
struct Menu {
  // Each frame, content draws the owner button and then the menu, which writes a chosen entry's
  // action into the action member that tests read.
  Menu(const scan::ScanResult& result, std::optional<scan::NodeIndex> target,
       scan::NodeIndex view_root)
      : content([this, &result, target, view_root] {
          ui::button(kOwner);
          app::panels::node_context_menu(result, target, view_root, action);
        }) {}
  Menu(const Scanned& s, std::optional<scan::NodeIndex> target, scan::NodeIndex view_root)
      : Menu(s.result, target, view_root) {}

  // Opens the menu with a secondary click on the owner and lets it settle.
  void open() {
    // A first frame lays out the owner, so drawn(kOwner) can find it; button 1 is the secondary
    // button.
    frames.frame(content);
    frames.click(content, on(*drawn(kOwner)), 1);
    // Moving the pointer away before the settle frame keeps it off the entries.
    frames.move_to(ImVec2(700, 500));
    frames.frame(content);
  }
  // Clicks an entry by its drawn text, so the menu must already be open.
  void click(const char* entry) { frames.click(content, on(*drawn(entry))); }
  void frame() { frames.frame(content); }

  testpanels::WidgetFrames frames;
  app::ActionSlot action;
  std::function<void()> content;
};

TEST(ContextMenu, EntriesFollowTheTarget) {
  const Scanned s;
  struct Case {
    const char* what;
    std::optional<scan::NodeIndex> target;
    scan::NodeIndex view_root;
    std::vector<std::string> entries;  // after the owner, in order
  };
  // The target's name comes first when there is a valid target; kEnter appears only for a folder
  // that is not the view root, and an index beyond the result, like 100000, gives the same entries
  // as no node.
  const Case cases[] = {
      {"a file", s.top_file, 0, {"top.bin", kShow, kCopy, kUp}},
      {"a folder", s.docs, 0, {"docs", kEnter, kShow, kCopy, kUp}},
      {"the folder on view", s.docs, s.docs, {"docs", kShow, kCopy, kUp}},
      {"a long name", s.long_file, s.docs, {kLongNameShown, kShow, kCopy, kUp}},
      {"no node", std::nullopt, 0, {kUp}},
      {"a node of another result", 100000u, 0, {kUp}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Menu menu(s, c.target, c.view_root);
    menu.open();
    // The texts start at the owner's own label, which is dropped before comparing.
    std::vector<std::string> texts = testpanels::drawn_texts_from(kOwner);
    ASSERT_FALSE(texts.empty());
    texts.erase(texts.begin());
    EXPECT_EQ(texts, c.entries);
    // Only a valid target gets a title, which is expected in gold.
    if (c.target && *c.target < s.result.nodes.size()) {
      EXPECT_TRUE(testpanels::vertex_coloured_around(*drawn(c.entries.front()), ui::kGold, 1.0f));
    }
    // Opening the menu alone records no action.
    EXPECT_FALSE(menu.action);
  }
}

TEST(ContextMenu, GoUpIsDisabledAtTheScannedFolder) {
  const Scanned s;
  for (const scan::NodeIndex view_root : {scan::NodeIndex{0}, s.docs}) {
    SCOPED_TRACE(view_root);
    Menu m(s, std::nullopt, view_root);
    m.open();
    const auto up = drawn(kUp);
    ASSERT_TRUE(up);
    // At view root 0 the entry is faded by kDisabledOpacity and a click records nothing; below the
    // root a click records GoUp.
    const ui::Rgba colour = view_root == 0 ? ui::fade(ui::kText, ui::kDisabledOpacity) : ui::kText;
    EXPECT_TRUE(testpanels::vertex_coloured_around(*up, colour, 1.0f));
    m.click(kUp);
    EXPECT_EQ(m.action.has_value(), view_root != 0);
    if (m.action) {
      EXPECT_TRUE(std::holds_alternative<app::action::GoUp>(*m.action));
    }
    m.frame();
    // The menu stays open after a click on the faded entry, so kUp is still drawn afterwards only
    // at the root.
    EXPECT_EQ(drawn(kUp).has_value(), view_root == 0) << "an entry chosen closes the menu";
  }
}

TEST(ContextMenu, EnterRecordsTheFolderWithoutOrigin) {
  const Scanned s;
  Menu m(s, s.docs, 0);
  m.open();
  // An earlier action is set first, so the check shows that choosing an entry replaces it.
  m.action = app::action::CancelScan{};  // recorded earlier
  m.click(kEnter);
  ASSERT_TRUE(m.action);
  const auto* enter = std::get_if<app::action::EnterFolder>(&*m.action);
  ASSERT_TRUE(enter);
  EXPECT_EQ(enter->node, s.docs);
  EXPECT_FALSE(enter->origin);
}

TEST(ContextMenu, CopyPutsTheFullPathOnTheClipboard) {
  const Scanned s;
  Menu m(s, s.file, s.docs);
  m.open();
  m.click(kCopy);
  // The clipboard is the driver's ImGui context's; the path is checked both against the tree on
  // disk and against node_full_path.
  ASSERT_NE(ImGui::GetClipboardText(), nullptr);
  EXPECT_EQ(std::string(ImGui::GetClipboardText()), s.tree.path() + "/docs/a b, c.txt");
  EXPECT_EQ(std::string(ImGui::GetClipboardText()), scan::node_full_path(s.result, s.file));
  EXPECT_FALSE(m.action);
  m.frame();
  EXPECT_FALSE(drawn(kCopy)) << "closed";
}

TEST(ContextMenu, ShowAsksTheFileManagerForTheItem) {
  testfake::FakePrograms fakes;
  // A fake dbus-send on PATH is run instead of the real one; args_of waits up to 10 s for its
  // arguments.
  fakes.add("dbus-send");
  const Scanned s;
  Menu m(s, s.file, s.docs);
  m.open();
  m.click(kShow);
  const auto args = fakes.args_of("dbus-send", std::chrono::milliseconds(10'000));
  ASSERT_TRUE(args);
  // The second-last argument is the item's URI with its path percent-encoded: a space becomes %20
  // and a comma %2C.
  EXPECT_EQ(args->at(args->size() - 2),
            "array:string:file://" + s.tree.path() + "/docs/a%20b%2C%20c.txt");
  EXPECT_FALSE(m.action);
  m.frame();
  EXPECT_FALSE(drawn(kShow)) << "closed";
  // Waits up to 10 s for the launched children to be gone, so no process outlives the test.
  EXPECT_TRUE(testfake::children_gone(std::chrono::milliseconds(10'000)));
}

TEST(ContextMenu, ShowHandsTheFileManagerTheRealBytesOfNamesThatAreNotUtf8) {
  testsupport::TempTree tree;
  // The expected URIs append the encoded part to tree.path() without encoding it, which holds only
  // if the root needs no escaping.
  ASSERT_EQ(tree.path().find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789/_-."),
            std::string::npos)
      << "the expected URIs assume a plain temporary folder";
  tree.file("half\xe4\xb8/inner.bin", 40);
  tree.file("half\xe4\xb8/\xff\xfe/deep.bin", 30);
  tree.file("\xff\xfe", 20);
  tree.file("中文資料夾/a.bin", 10);
  const scan::ScanResult result = testpanels::scan_of(tree);
  // Names that are not valid UTF-8 are drawn with this replacement sequence, while the URI keeps
  // their original bytes percent-encoded.
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* what;
    std::vector<std::string> shown;  // drawn names from the root down
    std::string encoded;             // the URI's path below the tree
  };
  const Case cases[] = {
      {"a folder cut short", {"half" + fffd}, "half%E4%B8"},
      {"a file in it", {"half" + fffd, "inner.bin"}, "half%E4%B8/inner.bin"},
      {"a folder of bytes that never start UTF-8, in it",
       {"half" + fffd, fffd + fffd},
       "half%E4%B8/%FF%FE"},
      {"a file of such bytes", {fffd + fffd}, "%FF%FE"},
      {"a Chinese folder beside them",
       {"中文資料夾"},
       "%E4%B8%AD%E6%96%87%E8%B3%87%E6%96%99%E5%A4%BE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scan::NodeIndex n = 0;
    // Walks down from the root by drawn names; ending at 0 means the walk failed, since the root
    // is never a target here.
    for (const std::string& name : c.shown) n = testpanels::child_named(result, n, name);
    ASSERT_NE(n, 0u);
    // A new fake for each case, so args_of sees only this click's call.
    testfake::FakePrograms fakes;
    fakes.add("dbus-send");
    Menu m(result, n, 0);
    m.open();
    EXPECT_TRUE(drawn(c.shown.back().c_str())) << "the menu shows the name as drawn";
    m.click(kShow);
    const auto args = fakes.args_of("dbus-send", std::chrono::milliseconds(10'000));
    ASSERT_TRUE(args);
    const std::string uri = "file://" + tree.path() + "/" + c.encoded;
    EXPECT_EQ(args->at(args->size() - 2), "array:string:" + uri);
    struct stat st;
    // Decoding the URI back must name an existing entry, which shows that the raw bytes were sent
    // rather than the drawn text.
    EXPECT_EQ(::lstat(testfake::path_of_file_uri(uri).c_str(), &st), 0)
        << "the URI names nothing on disk";
    EXPECT_TRUE(testfake::children_gone(std::chrono::milliseconds(10'000)));
  }
}

}  // namespace
