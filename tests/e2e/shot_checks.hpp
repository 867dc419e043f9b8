// What every settled picture of a scripted run shows, on Linux and under
// Wine alike: the window's inner size, the bars at the outermost rows, and a
// chart of several colours.
#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "png_file.hpp"

namespace e2e {

inline constexpr std::uint32_t kShotWidth = 1280, kShotHeight = 800;  // the window's inner size
inline constexpr Rgb kBarFill{38, 38, 46};

// The distinct colours of the chart area (between the side panel and the
// right edge, between the bars).
std::set<std::uint32_t> chart_colours(const PngImage& png);

// GoogleTest failures for every way the picture is not a settled window
// (at a display scale of 1).
void expect_settled_window(const PngImage& png);

// The height in pixels of the top bar: its fill's run down the left edge.
std::uint32_t top_bar_height(const PngImage& png);

// GoogleTest failures unless the picture at a display scale of s pixels per
// point is the picture at scale 1 (base) grown by s: its size, the top bar's
// height and the width of the bar's first label.
void expect_scaled_window(const PngImage& scaled, const PngImage& base, double s);

// The folder the pictures are taken of, data/, with folders and files of
// clearly different sizes: each file's path below the scanned folder's
// parent and its size in bytes.
struct TreeFile {
  const char* path;
  std::uint64_t bytes;
};
inline constexpr TreeFile kShotTree[] = {
    {"data/video/holiday.mp4", 900000},   {"data/video/clips/a.mp4", 300000},
    {"data/video/clips/b.mp4", 200000},   {"data/photos/2023/one.jpg", 250000},
    {"data/photos/2023/two.jpg", 150000}, {"data/photos/three.jpg", 120000},
    {"data/docs/report.pdf", 80000},      {"data/docs/notes.txt", 20000},
    {"data/music.flac", 400000},          {"data/readme.txt", 5000},
};

// Three files whose names differ in every character but for ".txt", none of
// them in the interface's texts; the treemap of their folder lays them out
// at kNewCharactersTiles (the top left corners of the tiles).
inline constexpr TreeFile kNewCharactersTree[] = {
    {"data/齉龘鱻.txt", 300000}, {"data/鬱麤驫.txt", 220000}, {"data/爨灩鸞.txt", 140000}};
inline constexpr std::uint32_t kNewCharactersTiles[][2] = {{310, 72}, {747, 72}, {747, 492}};

// GoogleTest failures unless the picture of kNewCharactersTree's folder
// shows the three names in shapes of their own: drawn with fallback glyphs,
// their labels on the tiles would have the same shape.
void expect_names_drawn_apart(const PngImage& png);

// One scripted view: the test's name and the extra options.
struct ShotCase {
  const char* name;
  std::vector<std::string> options;
};

inline void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

// The three pictures: the treemap by branch and by size, and the ring chart.
inline auto view_cases() {
  return testing::Values(ShotCase{"treemap_by_branch", {}}, ShotCase{"treemap_by_size", {"--heat"}},
                         ShotCase{"sunburst", {"--view", "sunburst"}});
}

inline std::string view_case_name(const testing::TestParamInfo<ShotCase>& info) {
  return info.param.name;
}

}  // namespace e2e
