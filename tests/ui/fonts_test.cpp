// The font atlas with the real faces: every interface text has its glyphs at
// every baked size, characters first met in names are added by a rebuild (and
// only once), and the characters above U+FFFF are drawn through their
// private-use stand-ins.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "app/ui/interface_texts.hpp"
#include "platform/volumes.hpp"
#include "app/ui/fonts.hpp"
#include "app/ui/text.hpp"
#include "frame_driver.hpp"
#include "temp_tree.hpp"

namespace {

// An ImGui frame with a window, for the calls that need a cursor.
struct TextFrame {
  explicit TextFrame(const testui::FrameDriver& driver) {
    ImGui::SetCurrentContext(driver.context());
    app::ui::begin_text_frame(ImGui::GetIO());
    ImGui::NewFrame();
    ImGui::Begin("text");
  }
  ~TextFrame() {
    ImGui::End();
    ImGui::Render();
  }
};

// The characters of a text as handed to ImGui.
std::vector<ImWchar> toolkit_chars(std::string_view text, float size_pt) {
  const std::string mapped = app::ui::toolkit_text(text, size_pt);
  std::vector<ImWchar> out;
  for (const char* p = mapped.c_str(); *p;) {
    unsigned int c = 0;
    p += ImTextCharFromUtf8(&c, p, nullptr);
    out.push_back(static_cast<ImWchar>(c));
  }
  return out;
}

bool blank(ImWchar c) { return c == ' ' || c == 0x3000; }

// Rebuilds the atlas as the shell does between frames.
void rebuild(testui::FrameDriver& driver) {
  ImGui::SetCurrentContext(driver.context());
  ImGuiIO& io = ImGui::GetIO();
  app::ui::rebuild_fonts(io);
  testui::bake_atlas(io);
}

// Sum of the atlas coverage under a glyph.
unsigned long coverage(const ImFontGlyph& g) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  unsigned char* alpha = nullptr;
  int w = 0, h = 0;
  atlas->GetTexDataAsAlpha8(&alpha, &w, &h);
  unsigned long sum = 0;
  for (int y = static_cast<int>(g.V0 * h); y < static_cast<int>(g.V1 * h); ++y)
    for (int x = static_cast<int>(g.U0 * w); x < static_cast<int>(g.U1 * w); ++x)
      sum += alpha[y * w + x];
  return sum;
}

}  // namespace

TEST(Fonts, EveryInterfaceTextHasItsGlyphsAtEverySize) {
  testui::FrameDriver driver;
  TextFrame frame(driver);
  for (float size : app::ui::kBakedSizesPt) {
    ImFont* font = app::ui::font_for(size);
    EXPECT_FLOAT_EQ(font->FontSize, size);
    std::vector<std::string_view> texts(std::begin(app::ui::kInterfaceTexts),
                                        std::end(app::ui::kInterfaceTexts));
    for (const platform::VolumeKind kind :
         {platform::VolumeKind::Unknown, platform::VolumeKind::Removable,
          platform::VolumeKind::Remote, platform::VolumeKind::Optical})
      texts.push_back(platform::volume_kind_word(kind));
    for (std::string_view text : texts) {
      for (ImWchar c : toolkit_chars(text, size)) {
        if (c == '\n') continue;  // ImGui's own line break
        const ImFontGlyph* g = font->FindGlyphNoFallback(c);
        ASSERT_NE(g, nullptr) << text << " U+" << std::hex << c << " at " << size;
        EXPECT_TRUE(blank(c) || g->Visible) << text << " U+" << std::hex << c << " at " << size;
      }
    }
  }
  EXPECT_FALSE(app::ui::fonts_need_rebuild(ImGui::GetIO()));
}

TEST(Fonts, NearestBakedSizeServesOthers) {
  testui::FrameDriver driver;
  ImGui::SetCurrentContext(driver.context());
  const struct {
    float asked, baked;
  } cases[] = {{14.5f, 14.5f}, {14.6f, 14.5f}, {16.2f, 17.0f}, {8.0f, 11.5f}, {40.0f, 22.0f}};
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(app::ui::font_for(c.asked)->FontSize, c.baked) << c.asked;
  EXPECT_EQ(ImGui::GetIO().FontDefault, app::ui::font_for(app::ui::kBodyPt));
}

TEST(Fonts, CharactersOfANameAreAddedByOneRebuild) {
  testui::FrameDriver driver;
  ImGui::SetCurrentContext(driver.context());
  ImGuiIO& io = ImGui::GetIO();
  const std::string name = "齉龘鱻 報告.txt";  // none of these in the interface's texts
  const ImWchar rare[] = {0x9F49, 0x9F98, 0x9C7B};
  for (ImWchar c : rare) ASSERT_EQ(app::ui::font_for(13.0f)->FindGlyphNoFallback(c), nullptr);

  app::ui::text_size(13.0f, name);
  EXPECT_TRUE(app::ui::fonts_need_rebuild(io));
  rebuild(driver);
  EXPECT_FALSE(app::ui::fonts_need_rebuild(io));
  for (ImWchar c : rare) {
    const ImFontGlyph* g = app::ui::font_for(13.0f)->FindGlyphNoFallback(c);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->Visible);
  }
  EXPECT_GT(app::ui::text_size(13.0f, name).x, 0.0f);
  EXPECT_FALSE(app::ui::fonts_need_rebuild(io));  // measured again: nothing new
  // The interface's texts survive the rebuild.
  EXPECT_NE(app::ui::font_for(13.0f)->FindGlyphNoFallback(0x6383), nullptr);  // 掃
}

// As the window does it: the new atlas is baked on a thread of its own while
// frames go on with the old one, and swapped in between frames.
TEST(Fonts, ARebuildIsBakedApartAndSwappedInBetweenFrames) {
  testui::FrameDriver driver;
  ImGui::SetCurrentContext(driver.context());
  ImGuiIO& io = ImGui::GetIO();
  const std::string name = "齉龘鱻";
  const ImWchar rare[] = {0x9F49, 0x9F98, 0x9C7B};
  app::ui::text_size(13.0f, name);
  ASSERT_TRUE(app::ui::fonts_need_rebuild(io));

  ImFontAtlas* const old_atlas = io.Fonts;
  auto woken = std::make_shared<std::promise<void>>();
  std::future<void> ready = woken->get_future();
  app::ui::start_font_rebuild(io, [woken] { woken->set_value(); });
  EXPECT_EQ(io.Fonts, old_atlas);   // frames meanwhile draw with the old atlas
  app::ui::text_size(13.0f, name);  // being baked: not noted again
  app::ui::start_font_rebuild(io);  // nor a second bake started
  const std::string later = "鑾📂";  // met meanwhile, one above U+FFFF: left for the next rebuild
  app::ui::text_size(13.0f, later);
  ASSERT_EQ(ready.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_TRUE(app::ui::rebuilt_fonts_ready(io));
  EXPECT_TRUE(app::ui::fonts_need_rebuild(io)) << "fallback glyphs until the swap";
  EXPECT_EQ(app::ui::font_for(13.0f)->FindGlyphNoFallback(rare[0]), nullptr);

  ASSERT_TRUE(app::ui::take_rebuilt_fonts(io));
  EXPECT_NE(io.Fonts, old_atlas);
  EXPECT_FALSE(app::ui::take_rebuilt_fonts(io));
  EXPECT_EQ(io.FontDefault, app::ui::font_for(app::ui::kBodyPt));
  for (ImWchar c : rare) {
    const ImFontGlyph* g = app::ui::font_for(13.0f)->FindGlyphNoFallback(c);
    ASSERT_NE(g, nullptr) << std::hex << c;
    EXPECT_GT(coverage(*g), 0u) << std::hex << c;
  }
  EXPECT_TRUE(app::ui::fonts_need_rebuild(io)) << "what was met meanwhile";
  rebuild(driver);
  EXPECT_NE(app::ui::font_for(13.0f)->FindGlyphNoFallback(0x947E), nullptr);  // 鑾
  app::ui::text_size(13.0f, name + later);
  EXPECT_FALSE(app::ui::fonts_need_rebuild(io));
}

TEST(Fonts, ACharacterNoFaceHasIsTriedOnceNotEveryFrame) {
  testui::FrameDriver driver;
  ImGui::SetCurrentContext(driver.context());
  ImGuiIO& io = ImGui::GetIO();
  const std::string sinhala = "\xE0\xB6\x85";  // U+0D85, in neither face
  app::ui::text_size(14.5f, sinhala);
  EXPECT_TRUE(app::ui::fonts_need_rebuild(io));
  rebuild(driver);
  app::ui::text_size(14.5f, sinhala);
  EXPECT_FALSE(app::ui::fonts_need_rebuild(io));
}

TEST(Fonts, PictographsAreDrawnAtEverySize) {
  testui::FrameDriver driver;
  TextFrame frame(driver);
  for (const char* pictograph : {"📁", "📄", "🛡"}) {
    for (float size : app::ui::kBakedSizesPt) {
      const std::vector<ImWchar> chars = toolkit_chars(pictograph, size);
      ASSERT_EQ(chars.size(), 1u) << pictograph;
      EXPECT_GE(chars[0], 0xE000);
      EXPECT_LE(chars[0], 0xF8FF);
      ImFont* font = app::ui::font_for(size);
      const ImFontGlyph* g = font->FindGlyphNoFallback(chars[0]);
      ASSERT_NE(g, nullptr) << pictograph << " at " << size;
      EXPECT_TRUE(g->Visible);
      EXPECT_GT(g->X1 - g->X0, 0.0f);
      EXPECT_GT(g->Y1 - g->Y0, 0.0f);
      // Placed on the line, not above it.
      EXPECT_GE(g->Y0, 0.0f) << pictograph << " at " << size;
      EXPECT_LE(g->Y1, font->FontSize * 1.25f) << pictograph << " at " << size;
      EXPECT_GT(coverage(*g), 0ul) << pictograph << " at " << size;
      EXPECT_FLOAT_EQ(app::ui::text_size(size, pictograph).x, g->AdvanceX);
    }
  }
  // Beside text they measure like any character.
  EXPECT_GT(app::ui::text_size(14.5f, "📁 選資料夾…").x, app::ui::text_size(14.5f, " 選資料夾…").x);
  EXPECT_FALSE(app::ui::fonts_need_rebuild(ImGui::GetIO()));
}

TEST(Fonts, OtherCharactersAboveTheBmpInNames) {
  testui::FrameDriver driver;
  ImGuiIO& io = ImGui::GetIO();
  // An emoji Symbola has: a stand-in of its own, drawn after one rebuild.
  std::vector<ImWchar> smile;
  {
    TextFrame frame(driver);
    smile = toolkit_chars("照片😀.jpg", 12.0f);
  }
  ASSERT_EQ(smile.size(), 7u);
  EXPECT_GE(smile[2], 0xE000);
  EXPECT_LE(smile[2], 0xF8FF);
  EXPECT_TRUE(app::ui::fonts_need_rebuild(io));
  rebuild(driver);
  const ImFontGlyph* g = app::ui::font_for(12.0f)->FindGlyphNoFallback(smile[2]);
  ASSERT_NE(g, nullptr);
  EXPECT_GT(coverage(*g), 0ul);

  TextFrame frame(driver);
  // The same character keeps its stand-in; one no face has becomes U+FFFD.
  EXPECT_EQ(toolkit_chars("😀", 12.0f), std::vector<ImWchar>{smile[2]});
  EXPECT_EQ(toolkit_chars("\xF0\x90\x80\x80", 12.0f), std::vector<ImWchar>{0xFFFD});  // U+10000
  // Selectors and joiners draw nothing; text in the private-use area is not ours.
  EXPECT_EQ(toolkit_chars("❤️", 12.0f), std::vector<ImWchar>{0x2764});
  EXPECT_EQ(toolkit_chars("a\xE2\x80\x8D"
                          "b",
                          12.0f),
            (std::vector<ImWchar>{'a', 'b'}));
  EXPECT_EQ(toolkit_chars("\xEE\x80\x80", 12.0f), std::vector<ImWchar>{0xFFFD});  // U+E000
  // Malformed UTF-8 and control characters show as U+FFFD.
  EXPECT_EQ(toolkit_chars("a\xFF"
                          "b\x01",
                          12.0f),
            (std::vector<ImWchar>{'a', 0xFFFD, 'b', 0xFFFD}));
}

TEST(Fonts, TheFrameLogKeepsTextsAsGiven) {
  testui::FrameDriver driver;
  {
    TextFrame frame(driver);
    app::ui::draw_text(ImGui::GetWindowDrawList(), 12.0f, ImVec2(3, 4), app::ui::kText, "📁 資料");
    app::ui::draw_text(ImGui::GetWindowDrawList(), 14.5f, ImVec2(5, 6), app::ui::kText, "取消掃描");
    const auto& log = app::ui::texts_this_frame();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, "📁 資料");
    EXPECT_FLOAT_EQ(log[0].pos.x, 3.0f);
    EXPECT_FLOAT_EQ(log[0].size_pt, 12.0f);
    EXPECT_EQ(log[1].text, "取消掃描");
    EXPECT_FLOAT_EQ(log[1].size_pt, 14.5f);
  }
  TextFrame next(driver);
  EXPECT_TRUE(app::ui::texts_this_frame().empty());
}

// Whatever the screens draw, from the welcome screen to a scanned tree with
// its tooltip, is in the atlas from the start.
TEST(Fonts, TheScreensNeedNoRebuild) {
  testsupport::TempTree tree;
  tree.file("docs/report.pdf", 40000);
  tree.file("docs/notes.txt", 3000);
  tree.file("photo.jpg", 20000);
  tree.folder("empty");
  testui::FrameDriver driver;
  app::App a = app::create_app(app::LaunchOptions{});
  ImGuiIO& io = ImGui::GetIO();
  driver.frame(a);
  EXPECT_FALSE(app::ui::fonts_need_rebuild(io)) << "welcome screen";
  a.start_scan(tree.path());
  driver.frame(a);
  EXPECT_FALSE(app::ui::fonts_need_rebuild(io)) << "scan progress";
  ASSERT_TRUE(driver.wait_for_result(a));
  for (app::ViewMode view : {app::ViewMode::Treemap, app::ViewMode::Ring}) {
    a.view = view;
    driver.move_to(ImVec2(800, 400));
    driver.run_for(a, 1.2);
    EXPECT_FALSE(app::ui::fonts_need_rebuild(io)) << "result, view " << int(view);
  }
}
