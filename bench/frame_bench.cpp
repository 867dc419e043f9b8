// The window's CPU cost without a window: the font atlas with the real faces,
// frames of App::update on a treemap of 40,000 tiles, entering a folder
// whose names need glyphs the atlas lacks, and the atlas after browsing
// 10,000 distinct characters (ImGui context, fonts and theme as the shell
// sets them up; no GPU, no display).
//
//   veloran-frame-bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/ui/fonts.hpp"
#include "app/ui/text.hpp"
#include "app/ui/theme.hpp"
#include "listed_entries.hpp"

namespace {

constexpr float kWidth = 1280, kHeight = 800;
constexpr int kFolders = 4;  // top-level folders
constexpr int kFilesPerFolder =
    10'500;  // 42,000 files of similar size: the treemap's 40,000-tile cap

// A headless ImGui context as the shell has it.
struct Headless {
  ImGuiContext* context = ImGui::CreateContext();
  std::unique_ptr<app::ui::FontSet, void (*)(app::ui::FontSet*)> fonts{nullptr, nullptr};

  // vertex_offsets: as the OpenGL 3.3 backend (a draw list past 65,536
  // vertices is split into draw calls); without, as the OpenGL 3.0 fallback.
  explicit Headless(bool vertex_offsets = true, float pixels_per_point = 1.0f) {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(kWidth, kHeight);
    io.DeltaTime = 1.0f / 60.0f;
    if (vertex_offsets) io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    fonts = app::ui::install_fonts(io, pixels_per_point);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
    app::ui::apply_theme(ImGui::GetStyle());
  }
  ~Headless() {
    ImGui::DestroyContext(context);
    fonts.reset();
  }

  // One frame, and the glyphs it added taken as the shell uploads them.
  void frame(app::App& a, ImVec2 pointer) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pointer;
    ImGui::NewFrame();
    app::FrameRequests requests;
    a.update(app::FrameInput{}, requests);
    ImGui::Render();
    app::ui::take_new_glyph_rects(io);
  }
};

// The atlas as ImGui keeps it (8-bit coverage) and as the texture holds it (RGBA).
double atlas_mib() {
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  return static_cast<double>(atlas.TexWidth) * atlas.TexHeight * (1 + 4) / (1024.0 * 1024.0);
}

// A scanned tree of kFolders folders of kFilesPerFolder files of sizes within 10%.
scan::ScanResult big_result() {
  scan::ScanResult r;
  r.root_path = "/bench";
  scan::NodeTree& tree = r.nodes;
  scan::add_root(tree, "/bench");
  std::vector<scan::ListedEntry> folders;
  for (int f = 0; f < kFolders; ++f)
    folders.push_back({scan::keep_name(tree.names, "folder-" + std::to_string(f)), 0, true});
  const scan::NodeIndex first = testsupport::append_entries(tree, 0, folders);
  for (int f = 0; f < kFolders; ++f) {
    std::vector<scan::ListedEntry> files;
    for (int i = 0; i < kFilesPerFolder; ++i)
      files.push_back({scan::keep_name(tree.names, "file-" + std::to_string(i) + ".bin"),
                       static_cast<std::uint64_t>(10000 + (i * 7919 + f * 104729) % 1000), false});
    testsupport::append_entries(tree, static_cast<scan::NodeIndex>(first + f), files);
  }
  scan::roll_up(tree);
  scan::sort_tree(tree);
  r.folders = kFolders + 1;
  return r;
}

// An App showing the tree, its entry animation over.
app::App showing(app::ViewMode view) {
  app::App a;
  a.result = big_result();
  a.view = view;
  a.anim_start = -100.0;
  return a;
}

void BM_FontAtlas(benchmark::State& state) {
  for (auto _ : state) {
    Headless h;
    benchmark::DoNotOptimize(h.context);
  }
}
BENCHMARK(BM_FontAtlas)->Unit(benchmark::kMillisecond)->Iterations(5);

// Steady frames: the layout is cached, the pointer rests on a tile (hover
// outline and tooltip).
void BM_TreemapFrame(benchmark::State& state) {
  Headless h;
  app::App a = showing(app::ViewMode::Treemap);
  for (int i = 0; i < 3; ++i) h.frame(a, ImVec2(800, 400));
  for (auto _ : state) h.frame(a, ImVec2(800, 400));
  state.counters["tiles"] = static_cast<double>(a.treemap_tiles.size());
}
BENCHMARK(BM_TreemapFrame)->Unit(benchmark::kMillisecond);

// The same frame coloured by size share: every tile's colour differs.
void BM_TreemapFrameHeat(benchmark::State& state) {
  Headless h;
  app::App a = showing(app::ViewMode::Treemap);
  a.color_mode = app::ColorMode::Heat;
  for (int i = 0; i < 3; ++i) h.frame(a, ImVec2(800, 400));
  for (auto _ : state) h.frame(a, ImVec2(800, 400));
  state.counters["tiles"] = static_cast<double>(a.treemap_tiles.size());
}
BENCHMARK(BM_TreemapFrameHeat)->Unit(benchmark::kMillisecond);

// The steady frame for a renderer without vertex offsets (the chart spreads
// over several draw lists of at most 65,536 vertices).
void BM_TreemapFrameWithoutVertexOffsets(benchmark::State& state) {
  Headless h(false);
  app::App a = showing(app::ViewMode::Treemap);
  for (int i = 0; i < 3; ++i) h.frame(a, ImVec2(800, 400));
  for (auto _ : state) h.frame(a, ImVec2(800, 400));
  state.counters["tiles"] = static_cast<double>(a.treemap_tiles.size());
}
BENCHMARK(BM_TreemapFrameWithoutVertexOffsets)->Unit(benchmark::kMillisecond);

// A frame that lays the treemap out again (after a resize or a switch).
void BM_TreemapFrameWithLayout(benchmark::State& state) {
  Headless h;
  app::App a = showing(app::ViewMode::Treemap);
  for (int i = 0; i < 3; ++i) h.frame(a, ImVec2(800, 400));
  for (auto _ : state) {
    a.layout_key.kind = app::kLayoutStale;
    h.frame(a, ImVec2(800, 400));
  }
  state.counters["tiles"] = static_cast<double>(a.treemap_tiles.size());
}
BENCHMARK(BM_TreemapFrameWithLayout)->Unit(benchmark::kMillisecond);

// A root with two folders of kEnteredRows files: one named in ASCII, one in
// Traditional Chinese characters that neither the interface's texts nor the
// other names hold, so that every name brings new glyphs.
constexpr int kEnteredRows = 300;
constexpr int kCharsPerName = 4;

std::string utf8(char32_t c) {
  return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
          static_cast<char>(0x80 | (c & 0x3F))};
}

scan::ScanResult folders_to_enter() {
  scan::ScanResult r;
  r.root_path = "/bench";
  scan::NodeTree& tree = r.nodes;
  scan::add_root(tree, "/bench");
  const std::vector<scan::ListedEntry> folders = {{scan::keep_name(tree.names, "ascii"), 0, true},
                                                  {scan::keep_name(tree.names, "cjk"), 0, true}};
  const scan::NodeIndex first = testsupport::append_entries(tree, 0, folders);
  for (int f = 0; f < 2; ++f) {
    std::vector<scan::ListedEntry> files;
    for (int i = 0; i < kEnteredRows; ++i) {
      std::string name;
      if (f == 0) {
        name = "report-" + std::to_string(i);
      } else {
        // Spread over the unified ideographs most names are written in.
        for (int k = 0; k < kCharsPerName; ++k)
          name += utf8(0x5100 + static_cast<char32_t>((i * kCharsPerName + k) * 11));
      }
      files.push_back({scan::keep_name(tree.names, name + ".txt"),
                       static_cast<std::uint64_t>(5000 + i * 37), false});
    }
    testsupport::append_entries(tree, static_cast<scan::NodeIndex>(first + f), files);
  }
  scan::roll_up(tree);
  scan::sort_tree(tree);
  r.folders = 3;
  return r;
}

// The frame that enters the folder with the given index among the root's
// children, its names drawn with their glyphs, at the display scale given in
// tenths. Each entry starts from a fresh atlas.
void BM_EnterFolder(benchmark::State& state) {
  const auto folder = static_cast<scan::NodeIndex>(state.range(0));
  const float scale = static_cast<float>(state.range(1)) / 10.0f;
  bool lacked_room = false;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Headless h(true, scale);
      app::App a;
      a.result = folders_to_enter();
      a.anim_start = -100.0;
      for (int i = 0; i < 3; ++i) h.frame(a, ImVec2(800, 400));
      a.view_root = static_cast<scan::NodeIndex>(folder + 1);
      a.layout_key.kind = app::kLayoutStale;
      state.ResumeTiming();
      h.frame(a, ImVec2(800, 400));
      state.PauseTiming();
      lacked_room = lacked_room || app::ui::fonts_lacked_room(ImGui::GetIO());
      state.counters["atlas_MiB"] = atlas_mib();
    }
    state.ResumeTiming();
  }
  state.counters["lacked_room"] = lacked_room;
}
BENCHMARK(BM_EnterFolder)
    ->ArgNames({"cjk", "scale_x10"})
    ->Args({0, 10})
    ->Args({1, 10})
    ->Args({0, 15})
    ->Args({1, 15})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

constexpr int kBrowsedFolders = 50;
constexpr int kFilesEach = 50;

// 50 folders of 50 files, each name four characters no other name has.
scan::ScanResult distinct_names() {
  scan::ScanResult r;
  r.root_path = "/bench";
  scan::add_root(r.nodes, "/bench");
  std::vector<scan::ListedEntry> folders;
  for (int f = 0; f < kBrowsedFolders; ++f)
    folders.push_back({scan::keep_name(r.nodes.names, std::to_string(f)), 0, true});
  const scan::NodeIndex first = testsupport::append_entries(r.nodes, 0, folders);
  char32_t next = 0x4E00;  // the unified ideographs, in order
  for (int f = 0; f < kBrowsedFolders; ++f) {
    std::vector<scan::ListedEntry> files;
    for (int i = 0; i < kFilesEach; ++i) {
      std::string name;
      for (int k = 0; k < kCharsPerName; ++k) name += utf8(next++);
      files.push_back(
          {scan::keep_name(r.nodes.names, name), static_cast<std::uint64_t>(900 - i * 7), false});
    }
    testsupport::append_entries(r.nodes, static_cast<scan::NodeIndex>(first + f), files);
  }
  scan::roll_up(r.nodes);
  scan::sort_tree(r.nodes);
  r.folders = kBrowsedFolders + 1;
  return r;
}

// Browsing: 50 folders of 50 files, each name four characters no other name
// has (10,000 in all), each folder entered in turn with the pointer resting
// on the chart (a tooltip). The atlas's size after it, and the time of those
// frames.
void BM_BrowseDistinctCharacters(benchmark::State& state) {
  const float scale = static_cast<float>(state.range(0)) / 10.0f;
  constexpr scan::NodeIndex first = 1;
  for (auto _ : state) {
    state.PauseTiming();
    Headless h(true, scale);
    app::App a;
    a.result = distinct_names();
    a.anim_start = -100.0;
    h.frame(a, ImVec2(800, 400));
    state.ResumeTiming();
    for (int f = 0; f < kBrowsedFolders; ++f) {
      a.view_root = static_cast<scan::NodeIndex>(first + f);
      a.layout_key.kind = app::kLayoutStale;
      h.frame(a, ImVec2(800, 400));
      h.frame(a, ImVec2(800, 400));
    }
    state.PauseTiming();
    state.counters["atlas_MiB"] = atlas_mib();
    state.counters["lacked_room"] = app::ui::fonts_lacked_room(ImGui::GetIO());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BrowseDistinctCharacters)
    ->ArgName("scale_x10")
    ->Arg(10)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

constexpr int kHoveredFiles = 125;
constexpr int kCharsPerHoveredName = 40;  // 5,000 characters in all

// A folder of kHoveredFiles files of like sizes, large enough tiles to show
// their names: in ASCII, or each name kCharsPerHoveredName ideographs that no
// other name holds (more new glyphs than the atlas's room takes at once).
scan::ScanResult hovered_names(bool cjk) {
  scan::ScanResult r;
  r.root_path = "/bench";
  scan::add_root(r.nodes, "/bench");
  std::vector<scan::ListedEntry> files;
  char32_t next = 0x4E00;
  for (int i = 0; i < kHoveredFiles; ++i) {
    std::string name;
    for (int k = 0; k < kCharsPerHoveredName; ++k)
      name += cjk ? utf8(next++) : std::string(1, static_cast<char>('a' + (i + k) % 26));
    files.push_back({scan::keep_name(r.nodes.names, name),
                     static_cast<std::uint64_t>(100'000 - i * 101), false});
  }
  testsupport::append_entries(r.nodes, 0, files);
  scan::roll_up(r.nodes);
  scan::sort_tree(r.nodes);
  r.folders = 1;
  return r;
}

// Hover frames over that folder, the pointer going between two tiles; the
// layout is cached and every label drawn. Frames over the room should cost
// about what the ASCII names cost.
void BM_HoverDistinctCharacters(benchmark::State& state) {
  const bool cjk = state.range(0) != 0;
  Headless h;
  app::App a;
  a.result = hovered_names(cjk);
  a.anim_start = -100.0;
  for (int i = 0; i < 3; ++i) h.frame(a, ImVec2(800, 400));
  int n = 0;
  for (auto _ : state) h.frame(a, ++n % 2 ? ImVec2(700, 300) : ImVec2(900, 500));
  state.counters["tiles"] = static_cast<double>(a.treemap_tiles.size());
  state.counters["lacked_room"] = app::ui::fonts_lacked_room(ImGui::GetIO());
}
BENCHMARK(BM_HoverDistinctCharacters)
    ->ArgName("cjk")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// The 42,000 files of big_result are each below the least span: four segments.
void BM_RingFrame(benchmark::State& state) {
  Headless h;
  app::App a = showing(app::ViewMode::Ring);
  for (int i = 0; i < 3; ++i) h.frame(a, ImVec2(800, 400));
  for (auto _ : state) h.frame(a, ImVec2(800, 400));
  state.counters["segments"] = static_cast<double>(a.ring_segments.size());
}
BENCHMARK(BM_RingFrame)->Unit(benchmark::kMillisecond);

constexpr int kRingBranches = 3;  // children of every folder
constexpr int kRingLevels = 6;    // folders on rings 1 to 5, files on ring 6

// Appends kRingBranches children of like sizes under parent: folders down to
// the last ring, files on it.
void add_ring_level(scan::NodeTree& tree, scan::NodeIndex parent, int level) {
  std::vector<scan::ListedEntry> entries;
  const bool files = level == kRingLevels;
  for (int i = 0; i < kRingBranches; ++i) {
    const std::string name = std::to_string(level) + "-" + std::to_string(i);
    entries.push_back({scan::keep_name(tree.names, name),
                       files ? static_cast<std::uint64_t>(1000 + i * 10) : 0, !files});
  }
  const scan::NodeIndex first = testsupport::append_entries(tree, parent, entries);
  if (files) return;
  for (int i = 0; i < kRingBranches; ++i)
    add_ring_level(tree, static_cast<scan::NodeIndex>(first + i), level + 1);
}

// Six full rings: every folder three children, 1,092 segments, the ring's
// every turn covered.
scan::ScanResult full_rings() {
  scan::ScanResult r;
  r.root_path = "/bench";
  scan::add_root(r.nodes, "/bench");
  add_ring_level(r.nodes, 0, 1);
  scan::roll_up(r.nodes);
  scan::sort_tree(r.nodes);
  for (const scan::Node& n : r.nodes.items) r.folders += n.is_dir;
  return r;
}

// Steady frames of a ring chart with all six rings full (labels on the inner
// rings), the pointer resting on a segment of ring 3.
void BM_RingFrameFullRings(benchmark::State& state) {
  Headless h;
  app::App a;
  a.result = full_rings();
  a.view = app::ViewMode::Ring;
  a.anim_start = -100.0;
  for (int i = 0; i < 3; ++i) h.frame(a, ImVec2(900, 300));
  for (auto _ : state) h.frame(a, ImVec2(900, 300));
  state.counters["segments"] = static_cast<double>(a.ring_segments.size());
}
BENCHMARK(BM_RingFrameFullRings)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
