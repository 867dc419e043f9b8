// The window's CPU cost without a window: the font atlas with the real faces,
// and frames of App::update on a treemap of 40,000 tiles (ImGui context,
// fonts and theme as the shell sets them up; no GPU, no display).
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

namespace {

constexpr float kWidth = 1280, kHeight = 800;
constexpr int kFolders = 4;              // top-level folders
constexpr int kFilesPerFolder = 10'500;  // 42,000 files of similar size: the treemap's 40,000-tile cap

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
    ImGui::DestroyContext(context);
    fonts.reset();
  }

  void frame(app::App& a, ImVec2 pointer) {
    ImGuiIO& io = ImGui::GetIO();
    if (app::ui::fonts_need_rebuild(io)) {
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
