// The window's CPU cost without a window: the font atlas with the real faces,
// frames of App::update on a treemap of 40,000 tiles, and entering a folder
// whose names need glyphs the atlas lacks (ImGui context, fonts and theme as
// the shell sets them up; no GPU, no display).
//
//   veloran-frame-bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/ui/fonts.hpp"
#include "app/ui/text.hpp"
#include "app/ui/theme.hpp"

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
  explicit Headless(bool vertex_offsets = true) {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(kWidth, kHeight);
    io.DeltaTime = 1.0f / 60.0f;
    if (vertex_offsets) io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    fonts = app::ui::install_fonts(io);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
    app::ui::apply_theme(ImGui::GetStyle());
  }
  ~Headless() {
    app::ui::wait_for_font_rebuild(ImGui::GetIO());
    ImGui::DestroyContext(context);
    fonts.reset();
  }

  // One frame. Missing glyphs are baked before it, or, when baked_apart, as
  // the window shell does it: a rebuilt atlas swapped in before, a rebuild
  // started after.
  void frame(app::App& a, ImVec2 pointer, bool baked_apart = false) {
    ImGuiIO& io = ImGui::GetIO();
    if (baked_apart) {
      app::ui::take_rebuilt_fonts(io);
    } else if (app::ui::fonts_need_rebuild(io)) {
      app::ui::rebuild_fonts(io);
      unsigned char* pixels = nullptr;
      int w = 0, h = 0;
      io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    io.MousePos = pointer;
    ImGui::NewFrame();
    app::FrameRequests requests;
    a.update(app::FrameInput{}, requests);
    ImGui::Render();
    if (baked_apart) app::ui::start_font_rebuild(io);
  }
};

// A scanned tree of kFolders folders of kFilesPerFolder files of sizes within 10%.
scan::ScanResult big_result() {
  scan::ScanResult r;
  r.root_path = "/bench";
  scan::NodeTree& tree = r.nodes;
  scan::add_root(tree, "/bench");
  std::vector<scan::ListedEntry> folders;
  for (int f = 0; f < kFolders; ++f)
    folders.push_back({scan::keep_name(tree.names, "folder-" + std::to_string(f)), 0, true});
  const scan::NodeIndex first = scan::append_children(tree, 0, folders);
  for (int f = 0; f < kFolders; ++f) {
    std::vector<scan::ListedEntry> files;
    for (int i = 0; i < kFilesPerFolder; ++i)
      files.push_back({scan::keep_name(tree.names, "file-" + std::to_string(i) + ".bin"),
                       static_cast<std::uint64_t>(10000 + (i * 7919 + f * 104729) % 1000), false});
    scan::append_children(tree, static_cast<scan::NodeIndex>(first + f), files);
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
  const scan::NodeIndex first = scan::append_children(tree, 0, folders);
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
    scan::append_children(tree, static_cast<scan::NodeIndex>(first + f), files);
  }
  scan::roll_up(tree);
  scan::sort_tree(tree);
  r.folders = 3;
  return r;
}

// From entering the folder with the given index among the root's children
// to the frame that draws its names with real glyphs: the time of the frames
// the shell draws in between (it sleeps while the atlas is baked apart), and
// the wait until the glyphs show (glyphs_ms). Each entry starts from a fresh
// atlas.
void BM_EnterFolder(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto folder = static_cast<scan::NodeIndex>(state.range(0));
  int frames = 0;
  int tex_width = 0, tex_height = 0;
  double glyphs_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Headless h;
      app::App a;
      a.result = folders_to_enter();
      a.anim_start = -100.0;
      for (int i = 0; i < 3; ++i) h.frame(a, ImVec2(800, 400));
      a.view_root = static_cast<scan::NodeIndex>(folder + 1);
      a.layout_key.kind = app::kLayoutStale;
      const Clock::time_point entered = Clock::now();
      state.ResumeTiming();
      frames = 0;
      for (;;) {
        h.frame(a, ImVec2(800, 400), true);
        ++frames;
        if (!app::ui::fonts_need_rebuild(ImGui::GetIO()) || frames == 10) break;
        state.PauseTiming();
        app::ui::wait_for_font_rebuild(ImGui::GetIO());
        state.ResumeTiming();
      }
      state.PauseTiming();
      glyphs_ms = std::chrono::duration<double, std::milli>(Clock::now() - entered).count();
      tex_width = ImGui::GetIO().Fonts->TexWidth;
      tex_height = ImGui::GetIO().Fonts->TexHeight;
    }
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
  state.counters["glyphs_ms"] = glyphs_ms;
  // The atlas as ImGui keeps it (8-bit coverage) and as it is uploaded (RGBA).
  state.counters["atlas_MiB"] =
      static_cast<double>(tex_width) * tex_height * (1 + 4) / (1024.0 * 1024.0);
}
BENCHMARK(BM_EnterFolder)
    ->ArgName("cjk")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_RingFrame(benchmark::State& state) {
  Headless h;
  app::App a = showing(app::ViewMode::Ring);
  for (int i = 0; i < 3; ++i) h.frame(a, ImVec2(800, 400));
  for (auto _ : state) h.frame(a, ImVec2(800, 400));
  state.counters["segments"] = static_cast<double>(a.ring_segments.size());
}
BENCHMARK(BM_RingFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
