// The font atlas with the real faces: every interface text has its glyphs at
// every baked size, characters first met in names get theirs before the text
// is measured (drawn as the baked ones are), and the characters above U+FFFF
// are drawn through their private-use stand-ins.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/state/state.hpp"
#include "app/ui/interface_texts.hpp"
#include "platform/text.hpp"
#include "app/ui/font_set.hpp"
#include "app/ui/fonts.hpp"
#include "app/ui/text.hpp"
#include "frame_driver.hpp"
#include "scan/scan.hpp"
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
      texts.push_back(scan::drive_kind_word(kind));
    for (std::string_view text : texts) {
      for (ImWchar c : toolkit_chars(text, size)) {
        if (c == '\n') continue;  // ImGui's own line break
        const ImFontGlyph* g = font->FindGlyphNoFallback(c);
        ASSERT_NE(g, nullptr) << text << " U+" << std::hex << c << " at " << size;
        EXPECT_TRUE(blank(c) || g->Visible) << text << " U+" << std::hex << c << " at " << size;
      }
    }
  }
  EXPECT_FALSE(app::ui::fonts_lacked_room(ImGui::GetIO()));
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

// The pixels of a glyph in the atlas, row by row.
std::vector<unsigned char> glyph_pixels(const ImFontGlyph& g) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  std::vector<unsigned char> out;
  const int x0 = static_cast<int>(std::lround(g.U0 * atlas->TexWidth));
  const int x1 = static_cast<int>(std::lround(g.U1 * atlas->TexWidth));
  const int y0 = static_cast<int>(std::lround(g.V0 * atlas->TexHeight));
  const int y1 = static_cast<int>(std::lround(g.V1 * atlas->TexHeight));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) out.push_back(atlas->TexPixelsAlpha8[y * atlas->TexWidth + x]);
  return out;
}

TEST(Fonts, CharactersOfANameGetTheirGlyphsBeforeTheyAreMeasured) {
  testui::FrameDriver driver;
  ImGui::SetCurrentContext(driver.context());
  ImGuiIO& io = ImGui::GetIO();
  const std::string name = "齉龘鱻 報告.txt";  // none of these in the interface's texts
  const ImWchar rare[] = {0x9F49, 0x9F98, 0x9C7B};
  for (ImWchar c : rare) ASSERT_EQ(app::ui::font_for(13.0f)->FindGlyphNoFallback(c), nullptr);
  app::ui::take_new_glyph_rects(io);

  const float width = app::ui::text_size(13.0f, name).x;
  float advances = 0;
  for (ImWchar c : toolkit_chars(name, 13.0f)) {
    const ImFontGlyph* g = app::ui::font_for(13.0f)->FindGlyphNoFallback(c);
    ASSERT_NE(g, nullptr) << std::hex << c;
    if (c != ' ') {
      EXPECT_GT(coverage(*g), 0u) << std::hex << c;
    }
    advances += g->AdvanceX;
  }
  EXPECT_FLOAT_EQ(width, advances) << "measured with the real glyphs";
  // Only that size got them.
  EXPECT_EQ(app::ui::font_for(14.0f)->FindGlyphNoFallback(rare[0]), nullptr);
  // The texture is told where they went: every new glyph lies in a rectangle handed out.
  const std::vector<app::ui::AtlasRect> rects = app::ui::take_new_glyph_rects(io);
  ASSERT_FALSE(rects.empty());
  for (ImWchar c : rare) {
    const ImFontGlyph* g = app::ui::font_for(13.0f)->FindGlyphNoFallback(c);
    const float x = g->U0 * io.Fonts->TexWidth, y = g->V0 * io.Fonts->TexHeight;
    bool inside = false;
    for (const app::ui::AtlasRect& r : rects)
      inside = inside || (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height);
    EXPECT_TRUE(inside) << std::hex << c;
  }
  EXPECT_TRUE(app::ui::take_new_glyph_rects(io).empty()) << "handed out once";
  app::ui::text_size(13.0f, name);
  EXPECT_TRUE(app::ui::take_new_glyph_rects(io).empty()) << "measured again: nothing new";
  // The interface's own glyphs stay.
  EXPECT_NE(app::ui::font_for(13.0f)->FindGlyphNoFallback(0x6383), nullptr);  // 掃
}

// A character drawn into the room looks exactly as the same character baked
// at start-up: same pixels, same place on the line, same advance. Checked on
// characters of the interface's texts, drawn again beside the baked ones.
TEST(Fonts, AddedGlyphsAreDrawnAsTheBakedOnes) {
  testui::FrameDriver driver;
  ImGui::SetCurrentContext(driver.context());
  app::ui::FontSet& set = *app::ui::font_set(ImGui::GetIO());
  const std::uint32_t baked[] = {0x6383, 0x63CF, 0x8CC7, 0x6599,
                                 0x593E, 'g',    0x2026};  // 掃描資料夾g…
  for (std::size_t i = 0; i < set.sizes.size(); ++i) {
    const app::ui::BakedSize& size = set.sizes[i];
    const float px = app::ui::baked_pixels(set, size);
    const float ascent = std::floor(size.font->Ascent + 0.5f);
    for (std::uint32_t c : baked) {
      const ImFontGlyph* g = size.font->FindGlyphNoFallback(static_cast<ImWchar>(c));
      ASSERT_NE(g, nullptr);
      app::ui::GlyphBitmap drawn;
      ASSERT_TRUE(
          app::ui::draw_glyph(*set.rasteriser, set.text_face, set.text_info, px, ascent, c, drawn));
      EXPECT_EQ(drawn.coverage, glyph_pixels(*g)) << std::hex << c << " at " << size.size_pt;
      EXPECT_FLOAT_EQ(drawn.x0, g->X0) << std::hex << c << " at " << size.size_pt;
      EXPECT_FLOAT_EQ(drawn.y0, g->Y0) << std::hex << c << " at " << size.size_pt;
      EXPECT_FLOAT_EQ(drawn.x1, g->X1) << std::hex << c << " at " << size.size_pt;
      EXPECT_FLOAT_EQ(drawn.y1, g->Y1) << std::hex << c << " at " << size.size_pt;
      EXPECT_FLOAT_EQ(std::round(drawn.advance), g->AdvanceX) << std::hex << c;
    }
  }
}

// The same through the whole road, at a display scale of 1.5: a character
// that the interface has (so baked) and one it lacks, side by side in one
// name, are drawn from glyphs of one make.
TEST(Fonts, ANameMixingBakedAndNewCharactersAtScaleOneAndAHalf) {
  ImGuiContext* context = ImGui::CreateContext();
  {
    ImGuiIO& io = ImGui::GetIO();
    auto fonts = app::ui::install_fonts(io, 1.5f);
    app::ui::text_size(app::ui::kListNamePt, "中文資料夾");  // 中文 new, 資料夾 baked
    ImFont* font = app::ui::font_for(app::ui::kListNamePt);
    const ImFontGlyph* added = font->FindGlyphNoFallback(0x4E2D);  // 中
    const ImFontGlyph* kept = font->FindGlyphNoFallback(0x8CC7);   // 資
    ASSERT_NE(added, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_FLOAT_EQ(added->AdvanceX, kept->AdvanceX) << "full-width, both";
    EXPECT_NEAR(added->Y0, kept->Y0, 2.0f) << "on the same line";
    EXPECT_FALSE(app::ui::fonts_lacked_room(io));
    ImGui::DestroyContext(context);
  }
}

// Browsing far more characters than the room holds: frames of 1,500 new
// ideographs each. Every glyph a frame drew still shows its own pixels when
// the frame ends (none was given to a later character of the same frame),
// older ones make way, and one met again is drawn again as before.
TEST(Fonts, AFullRoomMakesWayOnlyWithGlyphsOfEarlierFrames) {
  testui::FrameDriver driver;
  ImGui::SetCurrentContext(driver.context());
  app::ui::FontSet& set = *app::ui::font_set(ImGui::GetIO());
  const std::size_t index = app::ui::nearest_size(set, app::ui::kListNamePt);
  const app::ui::BakedSize& size = set.sizes[index];
  const float px = app::ui::baked_pixels(set, size);
  const float ascent = std::floor(size.font->Ascent + 0.5f);
  auto fresh = [&](std::uint32_t c) {
    app::ui::GlyphBitmap g;
    EXPECT_TRUE(
        app::ui::draw_glyph(*set.rasteriser, set.text_face, set.text_info, px, ascent, c, g));
    return g.coverage;
  };
  constexpr std::uint32_t kFirst = 0x5A00;  // 娀 and on: none in the interface's texts
  constexpr int kPerFrame = 1500, kFrames = 6;
  ASSERT_EQ(size.font->FindGlyphNoFallback(static_cast<ImWchar>(kFirst)), nullptr);
  for (int f = 0; f < kFrames; ++f) {
    TextFrame frame(driver);
    std::string text;
    for (int i = 0; i < kPerFrame; ++i) platform::append_utf8(text, kFirst + f * kPerFrame + i);
    app::ui::text_size(app::ui::kListNamePt, text);
    for (int i = 0; i < kPerFrame; i += 37) {
      const std::uint32_t c = kFirst + static_cast<std::uint32_t>(f * kPerFrame + i);
      const ImFontGlyph* g = size.font->FindGlyphNoFallback(static_cast<ImWchar>(c));
      ASSERT_NE(g, nullptr) << "frame " << f << " U+" << std::hex << c;
      EXPECT_EQ(glyph_pixels(*g), fresh(c)) << "frame " << f << " U+" << std::hex << c;
    }
  }
  EXPECT_FALSE(app::ui::fonts_lacked_room(ImGui::GetIO()));
  EXPECT_EQ(size.font->FindGlyphNoFallback(static_cast<ImWchar>(kFirst)), nullptr)
      << "the room holds fewer than " << kPerFrame * kFrames;
  TextFrame again(driver);
  app::ui::text_size(app::ui::kListNamePt, "\xE5\xA8\x80");  // U+5A00 once more
  const ImFontGlyph* g = size.font->FindGlyphNoFallback(static_cast<ImWchar>(kFirst));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(glyph_pixels(*g), fresh(kFirst));
}

// A frame meeting more new characters than the room holds leaves the rest
// without glyphs (it stops drawing them once the room is full), and the
// next frame, which no longer draws the first ones, gives them glyphs.
TEST(Fonts, WhatAFullRoomLeftOutGetsItsGlyphsInTheNextFrame) {
  testui::FrameDriver driver;
  ImGui::SetCurrentContext(driver.context());
  const app::ui::FontSet& set = *app::ui::font_set(ImGui::GetIO());
  const app::ui::BakedSize& size = set.sizes[app::ui::nearest_size(set, app::ui::kListNamePt)];
  constexpr std::uint32_t kFirst = 0x5A00;  // none in the interface's texts
  constexpr int kMet = 4000, kLeftOut = 200;  // the room holds some 2,900
  auto text_of = [](std::uint32_t from, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) platform::append_utf8(text, from + static_cast<std::uint32_t>(i));
    return text;
  };
  auto has_glyph = [&](std::uint32_t c) {
    return size.font->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr;
  };
  const std::uint32_t last = kFirst + kMet - kLeftOut;
  {
    TextFrame frame(driver);
    app::ui::text_size(app::ui::kListNamePt, text_of(kFirst, kMet));
  }
  EXPECT_TRUE(app::ui::fonts_lacked_room(ImGui::GetIO()));
  EXPECT_TRUE(has_glyph(kFirst));
  for (int i = 0; i < kLeftOut; ++i) ASSERT_FALSE(has_glyph(last + i)) << i;
  {
    TextFrame frame(driver);
    app::ui::text_size(app::ui::kListNamePt, text_of(last, kLeftOut));
  }
  for (int i = 0; i < kLeftOut; ++i) EXPECT_TRUE(has_glyph(last + i)) << i;
}

TEST(Fonts, ACharacterNoFaceHasIsTriedOnce) {
  testui::FrameDriver driver;
  ImGui::SetCurrentContext(driver.context());
  app::ui::FontSet& set = *app::ui::font_set(ImGui::GetIO());
  const std::string sinhala = "\xE0\xB6\x85";  // U+0D85, in neither face
  const float fallback = app::ui::text_size(14.5f, "\xEF\xBF\xBD").x;
  EXPECT_FLOAT_EQ(app::ui::text_size(14.5f, sinhala).x, fallback);
  EXPECT_TRUE(set.faceless[0x0D85]);
  EXPECT_TRUE(app::ui::take_new_glyph_rects(ImGui::GetIO()).empty());
  EXPECT_FALSE(app::ui::fonts_lacked_room(ImGui::GetIO()));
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
}

TEST(Fonts, OtherCharactersAboveTheBmpInNames) {
  testui::FrameDriver driver;
  // An emoji Symbola has: a stand-in of its own, with its glyph at once.
  std::vector<ImWchar> smile;
  {
    TextFrame frame(driver);
    smile = toolkit_chars("照片😀.jpg", 12.0f);
  }
  ASSERT_EQ(smile.size(), 7u);
  EXPECT_GE(smile[2], 0xE000);
  EXPECT_LE(smile[2], 0xF8FF);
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

// The characters drawn into the room so far that are not stand-ins.
std::vector<ImWchar> added_characters() {
  std::vector<ImWchar> out;
  for (const app::ui::RoomShelf& shelf : app::ui::font_set(ImGui::GetIO())->room.shelves)
    for (const app::ui::RoomCell& cell : shelf.cells)
      if (cell.owner != app::ui::kNoOwner && !app::ui::is_stand_in(cell.owner & 0xFFFF))
        out.push_back(static_cast<ImWchar>(cell.owner & 0xFFFF));
  return out;
}

// Whatever the screens draw, from the welcome screen to a scanned tree with
// its tooltip, is baked from the start (the pictographs aside).
TEST(Fonts, TheScreensNeedNoNewGlyphs) {
  testsupport::TempTree tree;
  tree.file("docs/report.pdf", 40000);
  tree.file("docs/notes.txt", 3000);
  tree.file("photo.jpg", 20000);
  tree.folder("empty");
  testui::FrameDriver driver;
  app::App a = app::state::create_app(app::headless::LaunchOptions{});
  driver.frame(a);
  EXPECT_EQ(added_characters(), std::vector<ImWchar>{}) << "welcome screen";
  a.start_scan(tree.path());
  driver.frame(a);
  EXPECT_EQ(added_characters(), std::vector<ImWchar>{}) << "scan progress";
  ASSERT_TRUE(driver.wait_for_result(a));
  for (app::ViewMode view : {app::ViewMode::Treemap, app::ViewMode::Ring}) {
    a.view = view;
    driver.move_to(ImVec2(800, 400));
    driver.run_for(a, 1.2);
    EXPECT_EQ(added_characters(), std::vector<ImWchar>{}) << "result, view " << int(view);
  }
}
