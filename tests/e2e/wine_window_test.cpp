// The Windows program, window included, under Wine on the X display that
// scripts/test-windows starts: scripted pictures of a folder on C:, the
// interface font from the prefix's font folder, a screenshot file name with
// CJK characters, the context menu's clipboard and explorer.exe commands
// driven with real X input, and the pictures of a folder of new names being
// entered.
//
// Runs in the Wine prefix of $WINEPREFIX on $DISPLAY, one test at a time
// (they share the prefix's font folder and the display).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "platform/text.hpp"
#include "png_file.hpp"
#include "window_session.hpp"
#include "running_program.hpp"
#include "new_names.hpp"
#include "shot_checks.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kRunLimit = 90s;        // one scripted run, Wine's start included
constexpr auto kWindowDeadline = 30s;  // until the window is mapped
constexpr auto kActionDeadline = 30s;  // until a menu command has had its effect
constexpr auto kSettleLimit = 60s;     // until the window shows its settled rows
constexpr auto kStopGrace = 5s;
constexpr auto kPollPause = 200ms;

// The interface's font candidates in the prefix's font folder.
constexpr const char* kFontCandidates[] = {"msjh.ttc", "msjhl.ttc", "mingliu.ttc", "msyh.ttc",
                                           "simsun.ttc"};

// A folder whose path must reach Windows and come back unchanged: blanks, a
// comma, a semicolon and CJK characters (Windows names hold no double quote).
constexpr const char* kAwkwardName = "my dir, 空白;x";

// The top bar's "📁 選資料夾…" button, right of the drive buttons of C: and Z:.
constexpr int kPickerButtonX = 245, kPickerButtonY = 19;
// Wine's folder dialog keeps its own title.
constexpr const char* kWineFolderDialogTitle = "^Select Folder$";

// Where the top bar's first label, "磁碟", is drawn, and what counts as ink
// there: a pixel that stands out from the bar's fill.
constexpr std::uint32_t kLabelX0 = 2, kLabelX1 = 34, kLabelY0 = 4, kLabelY1 = 34;
constexpr int kInkDifference = 60;  // summed over the three channels
constexpr std::size_t kMinLabelInk = 40;

std::string env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

fs::path prefix() { return env_or_empty("WINEPREFIX"); }
fs::path windows_build() { return VELORAN_WINDOWS_BUILD; }
std::string display() { return env_or_empty("DISPLAY"); }

// The Windows form of a path: below the prefix's drive_c on C:, anything
// else on Z: (Wine's drive for the whole file system).
std::string windows_path(const fs::path& path) {
  const fs::path drive_c = prefix() / "drive_c";
  const fs::path below_c = path.lexically_relative(drive_c);
  std::string text = !below_c.empty() && *below_c.begin() != ".." ? "C:\\" + below_c.string()
                                                                  : "Z:" + path.string();
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

// A folder of the test's own on C:, removed when the test ends.
class FolderOnC {
 public:
  explicit FolderOnC(const std::string& name)
      : root_(prefix() / "drive_c" / ("veloran-e2e-" + std::to_string(getpid()) + "-" + name)) {
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~FolderOnC() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path& root() const { return root_; }
  void file(const fs::path& rel, std::size_t size) const {
    fs::create_directories((root_ / rel).parent_path());
    std::FILE* f = std::fopen((root_ / rel).c_str(), "wb");
    ASSERT_NE(f, nullptr) << (root_ / rel);
    const std::vector<char> bytes(size, 'x');
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

 private:
  fs::path root_;
};

fs::path prefix_fonts() { return prefix() / "drive_c" / "windows" / "Fonts"; }

// The prefix's font folder holds the CJK font as msjh.ttc, or no candidate at all.
void place_interface_font(bool present) {
  fs::create_directories(prefix_fonts());
  for (const char* name : kFontCandidates) fs::remove(prefix_fonts() / name);
  if (present) fs::copy_file(VELORAN_CJK_FONT, prefix_fonts() / kFontCandidates[0]);
}

// Segoe UI Symbol's file, for the pictographs; Symbola stands in for it.
constexpr const char* kSymbolFontFile = "seguisym.ttf";

// The pictograph of the top bar's "📁 選資料夾…" button.
constexpr std::uint32_t kPictographX0 = 210, kPictographX1 = 228, kPictographY0 = 8,
                        kPictographY1 = 30;

bool same_pictograph(const e2e::PngImage& a, const e2e::PngImage& b) {
  for (std::uint32_t y = kPictographY0; y < kPictographY1; ++y)
    for (std::uint32_t x = kPictographX0; x < kPictographX1; ++x)
      if (!(a.at(x, y) == b.at(x, y))) return false;
  return true;
}

std::vector<std::pair<std::string, std::string>> wine_env() {
  return {{"WINEPREFIX", prefix().string()},
          {"DISPLAY", display()},
          {"WINEDEBUG", "-all"},
          {"WINEDLLOVERRIDES", env_or_empty("WINEDLLOVERRIDES")}};
}

std::vector<std::string> wine_argv(const fs::path& exe, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {VELORAN_WINE, exe.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::string describe(const testsupport::ProgramRun& run) {
  return "exit " + std::to_string(run.exit_code) +
         (run.timed_out ? " (killed, ran too long)" : "") + "\nstdout: " + run.out +
         "\nstderr: " + run.err;
}

// Fails the test unless the setup that scripts/test-windows makes is there.
void expect_wine_setup() {
  ASSERT_FALSE(prefix().empty()) << "WINEPREFIX is not set (run through scripts/test-windows)";
  ASSERT_TRUE(fs::exists(prefix() / "drive_c")) << "no Wine prefix at " << prefix();
  ASSERT_FALSE(display().empty()) << "DISPLAY is not set (run through scripts/test-windows)";
  ASSERT_TRUE(fs::exists(windows_build() / "veloran.exe"))
      << "no veloran.exe in " << windows_build();
}

// The tree the pictures are taken of, as on Linux.
void fill(const FolderOnC& folder) {
  for (const e2e::TreeFile& f : e2e::kShotTree) folder.file(f.path, f.bytes);
}

struct Shot {
  testsupport::ProgramRun run;
  std::optional<e2e::PngImage> png;
};

// veloran.exe --scan C:\…\data --shot out (a Windows path) with the extra options.
Shot take_shot(const FolderOnC& folder, const fs::path& out,
               const std::vector<std::string>& extra) {
  std::error_code ignored;
  fs::remove(out, ignored);
  std::vector<std::string> args = {"--scan", windows_path(folder.root() / "data"), "--shot",
                                   windows_path(out)};
  args.insert(args.end(), extra.begin(), extra.end());
  Shot shot;
  shot.run = testsupport::run_program(wine_argv(windows_build() / "veloran.exe", args), wine_env(),
                                      kRunLimit);
  shot.png = e2e::read_png(out.string());
  return shot;
}

// The side panel's header: the name of the folder on view and its totals.
constexpr std::uint32_t kHeaderX1 = 290, kHeaderY0 = 66, kHeaderY1 = 110;
const e2e::Rgb kPanelFill{26, 26, 32};

std::size_t side_header_ink(const e2e::PngImage& png) {
  std::size_t ink = 0;
  for (std::uint32_t y = kHeaderY0; y < kHeaderY1; ++y)
    for (std::uint32_t x = 0; x < kHeaderX1; ++x) ink += !(png.at(x, y) == kPanelFill);
  return ink;
}

bool same_side_header(const e2e::PngImage& a, const e2e::PngImage& b) {
  for (std::uint32_t y = kHeaderY0; y < kHeaderY1; ++y)
    for (std::uint32_t x = 0; x < kHeaderX1; ++x)
      if (!(a.at(x, y) == b.at(x, y))) return false;
  return true;
}

// The pixels of the top bar's first label that stand out from the bar.
std::size_t label_ink(const e2e::PngImage& png) {
  std::size_t ink = 0;
  for (std::uint32_t y = kLabelY0; y < kLabelY1; ++y)
    for (std::uint32_t x = kLabelX0; x < kLabelX1; ++x) {
      const e2e::Rgb c = png.at(x, y);
      const int d = std::abs(c.r - e2e::kBarFill.r) + std::abs(c.g - e2e::kBarFill.g) +
                    std::abs(c.b - e2e::kBarFill.b);
      if (d > kInkDifference) ++ink;
    }
  return ink;
}

class WineScriptedShot : public testing::TestWithParam<e2e::ShotCase> {};

// The prefix's display resolution (dots per inch; 96 is a scale of 1),
// put back to 96 when the object goes.
class PrefixDpi {
 public:
  explicit PrefixDpi(int dpi) { EXPECT_TRUE(set(dpi)); }
  ~PrefixDpi() { set(kNormalDpi); }
  PrefixDpi(const PrefixDpi&) = delete;
  PrefixDpi& operator=(const PrefixDpi&) = delete;

 private:
  static constexpr int kNormalDpi = 96;
  static bool set(int dpi) {
    const testsupport::ProgramRun run =
        testsupport::run_program({VELORAN_WINE, "reg", "add", "HKCU\\Control Panel\\Desktop", "/v",
                                  "LogPixels", "/t", "REG_DWORD", "/d", std::to_string(dpi), "/f"},
                                 wine_env(), kRunLimit);
    return run.exit_code == 0;
  }
};

// The prefix's temporary folder (TEMP and TMP of HKCU\Environment, which
// Wine puts above the ones it is started with), put back when the object goes.
class PrefixTemp {
 public:
  explicit PrefixTemp(const std::string& folder) {
    for (const char* name : kNames) {
      before_.push_back(query(name));
      EXPECT_TRUE(set(name, folder));
    }
  }
  ~PrefixTemp() {
    for (std::size_t i = 0; i < before_.size(); ++i)
      if (!before_[i].empty()) set(kNames[i], before_[i]);
  }
  PrefixTemp(const PrefixTemp&) = delete;
  PrefixTemp& operator=(const PrefixTemp&) = delete;

 private:
  static constexpr const char* kNames[] = {"TEMP", "TMP"};
  static constexpr const char* kKey = "HKCU\\Environment";
  static std::string query(const char* name) {
    const testsupport::ProgramRun run = testsupport::run_program(
        {VELORAN_WINE, "reg", "query", kKey, "/v", name}, wine_env(), kRunLimit);
    const std::string type = "REG_SZ";
    const std::size_t at = run.out.find(type);
    if (run.exit_code != 0 || at == std::string::npos) return "";
    std::string value = run.out.substr(run.out.find_first_not_of(' ', at + type.size()));
    return value.substr(0, value.find_first_of("\r\n"));
  }
  static bool set(const char* name, const std::string& value) {
    return testsupport::run_program({VELORAN_WINE, "reg", "add", kKey, "/v", name, "/t", "REG_SZ",
                                     "/d", value, "/f"},
                                    wine_env(), kRunLimit)
               .exit_code == 0;
  }
  std::vector<std::string> before_;
};

// A running veloran.exe (a copy in folder, beside anything placed there)
// with its window found, for menu commands.
struct RunningWindow {
  std::unique_ptr<e2e::RunningProgram> program;
  std::optional<std::string> window;
  fs::path log;
};

// The first side-list row of a scan of scan_root, from a scripted picture.
std::optional<int> first_row_y(const fs::path& exe, const fs::path& scan_root,
                               const fs::path& picture) {
  const testsupport::ProgramRun run = testsupport::run_program(
      wine_argv(exe, {"--scan", windows_path(scan_root), "--shot", windows_path(picture)}),
      wine_env(), kRunLimit);
  EXPECT_EQ(run.exit_code, 0) << describe(run);
  const std::optional<e2e::PngImage> png = e2e::read_png(picture.string());
  EXPECT_TRUE(png) << "no picture; " << describe(run);
  return png ? e2e::first_row_centre(*png) : std::nullopt;
}

RunningWindow open_window(const fs::path& exe, const std::vector<std::string>& args,
                          const fs::path& log,
                          const std::vector<std::pair<std::string, std::string>>& env = {}) {
  RunningWindow w;
  w.log = log;
  auto full_env = wine_env();
  for (const auto& [name, value] : env) {
    std::erase_if(full_env, [&](const auto& set) { return set.first == name; });
    full_env.emplace_back(name, value);
  }
  w.program = std::make_unique<e2e::RunningProgram>(wine_argv(exe, args), full_env, log);
  if (!w.program->started()) return w;
  for (const auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
       !w.window && w.program->running() && std::chrono::steady_clock::now() < deadline;) {
    w.window = e2e::find_window(display());
    if (!w.window) std::this_thread::sleep_for(kPollPause);
  }
  return w;
}

// A folder on C: holding the awkward folder (the largest child, so the first
// row) and a copy of veloran.exe.
struct MenuFixture {
  FolderOnC folder{"menu"};
  fs::path scan_root = folder.root() / "scan";
  fs::path exe = folder.root() / "veloran.exe";
  std::string expected_path = windows_path(scan_root / kAwkwardName);
  std::optional<int> row_y;  // of the first side-list row, once open_window_on_rows ran
  RunningWindow w;

  MenuFixture() {
    folder.file(fs::path("scan") / kAwkwardName / "movie.bin", 900000);
    folder.file("scan/small/a.bin", 40000);
    folder.file("scan/readme.txt", 20000);
    fs::copy_file(windows_build() / "veloran.exe", exe);
  }

  // Finds where the first row lies, then opens the window on the same tree,
  // with env set or replaced in the window's environment.
  void open_window_on_rows(const std::vector<std::pair<std::string, std::string>>& env = {}) {
    row_y = first_row_y(exe, scan_root, folder.root() / "rows.png");
    ASSERT_TRUE(row_y) << "no side-list row in the picture";

    w = open_window(exe, {"--scan", windows_path(scan_root)}, folder.root() / "veloran.log", env);
    ASSERT_TRUE(w.program->started()) << w.program->error();
    ASSERT_TRUE(w.window) << "no window; the program wrote:\n" << e2e::text_of(w.log);
    ASSERT_TRUE(e2e::wait_for_settled_rows(display(), *w.window, kSettleLimit))
        << "the rows did not settle; the program wrote:\n"
        << e2e::text_of(w.log);
  }
};

}  // namespace

TEST_P(WineScriptedShot, WritesTheSettledWindowAndExits) {
  expect_wine_setup();
  place_interface_font(true);
  FolderOnC folder(GetParam().name);
  fill(folder);
  const Shot shot = take_shot(folder, folder.root() / "out.png", GetParam().options);
  ASSERT_EQ(shot.run.exit_code, 0) << describe(shot.run);
  ASSERT_TRUE(shot.png) << "no picture; " << describe(shot.run);
  e2e::expect_settled_window(*shot.png);
}

INSTANTIATE_TEST_SUITE_P(Views, WineScriptedShot, e2e::view_cases(), e2e::view_case_name);

// msjh.ttc in the font folder draws the Chinese labels; with no candidate
// the built-in font has no such glyphs, and the window still runs.
TEST(WineInterfaceFont, TheFontFolderDrawsTheInterfaceTextAndTheWindowRunsWithout) {
  expect_wine_setup();
  FolderOnC folder("font");
  fill(folder);
  place_interface_font(true);
  const Shot with_font = take_shot(folder, folder.root() / "with.png", {});
  place_interface_font(false);
  const Shot without = take_shot(folder, folder.root() / "without.png", {});
  place_interface_font(true);

  ASSERT_EQ(with_font.run.exit_code, 0) << describe(with_font.run);
  ASSERT_EQ(without.run.exit_code, 0) << describe(without.run);
  ASSERT_TRUE(with_font.png && without.png);
  e2e::expect_settled_window(*with_font.png);
  e2e::expect_settled_window(*without.png);
  const std::size_t ink = label_ink(*with_font.png), fallback_ink = label_ink(*without.png);
  EXPECT_GE(ink, kMinLabelInk) << "the label is not drawn with the font";
  EXPECT_GT(ink, fallback_ink * 3 / 2) << "the label looks the same without the font (" << ink
                                       << " and " << fallback_ink << " pixels of ink)";
}

// Sizes are points: at 144 dots per inch a point is 1.5 pixels, and the
// window, its bars and its text are 1.5 times as large.
TEST(WineDisplayScale, At144DotsPerInchTheWholeWindowGrowsByOneAndAHalf) {
  expect_wine_setup();
  place_interface_font(true);
  FolderOnC folder("scale");
  fill(folder);
  const Shot base = take_shot(folder, folder.root() / "base.png", {});
  Shot scaled;
  {
    PrefixDpi dpi(144);
    scaled = take_shot(folder, folder.root() / "scaled.png", {});
  }
  ASSERT_EQ(base.run.exit_code, 0) << describe(base.run);
  ASSERT_EQ(scaled.run.exit_code, 0) << describe(scaled.run);
  ASSERT_TRUE(base.png && scaled.png);
  e2e::expect_scaled_window(*scaled.png, *base.png, 1.5);
}

// The pictographs come from the symbol face in the font folder; without it
// the replacement mark stands in their place.
TEST(WineInterfaceFont, ThePictographsComeFromTheSymbolFace) {
  expect_wine_setup();
  place_interface_font(true);
  FolderOnC folder("pictographs");
  fill(folder);
  fs::copy_file(VELORAN_SYMBOL_FONT, prefix_fonts() / kSymbolFontFile,
                fs::copy_options::overwrite_existing);
  const Shot with_symbols = take_shot(folder, folder.root() / "with.png", {});
  fs::remove(prefix_fonts() / kSymbolFontFile);
  const Shot without = take_shot(folder, folder.root() / "without.png", {});
  ASSERT_EQ(with_symbols.run.exit_code, 0) << describe(with_symbols.run);
  ASSERT_EQ(without.run.exit_code, 0) << describe(without.run);
  ASSERT_TRUE(with_symbols.png && without.png);
  e2e::expect_settled_window(*with_symbols.png);
  EXPECT_FALSE(same_pictograph(*with_symbols.png, *without.png))
      << "the folder pictograph is the replacement mark";
}

// The --shot path reaches Windows as UTF-16: the file has exactly that name.
TEST(WineShotFile, ANameWithCjkCharactersCreatesExactlyThatFile) {
  expect_wine_setup();
  FolderOnC folder("shot-name");
  fill(folder);
  const fs::path pictures = folder.root() / "pictures";
  fs::create_directories(pictures);
  const Shot shot = take_shot(folder, pictures / "shot_截圖.png", {});
  ASSERT_EQ(shot.run.exit_code, 0) << describe(shot.run);
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(pictures))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"shot_截圖.png"});
  ASSERT_TRUE(shot.png);
  e2e::expect_settled_window(*shot.png);
}

// A --shot path of more than 300 characters: the picture is written, and
// every name the program hands to the file calls for it (the target, the
// temporary file, both sides of the rename) is in the long-path form, which
// Windows needs past MAX_PATH where LongPathsEnabled is not set (Wine takes
// either). Wine's own trace of the file calls shows the names.
TEST(WineShotFile, ALongPathReachesTheSystemInTheLongForm) {
  expect_wine_setup();
  FolderOnC folder("long-shot");
  fill(folder);
  fs::path pictures = folder.root();
  for (int i = 0; i < 6; ++i) pictures /= std::string(50, static_cast<char>('a' + i));
  fs::create_directories(pictures);
  const fs::path out = pictures / "out.png";
  const std::string target = windows_path(out);
  ASSERT_GT(target.size(), 300u);
  std::vector<std::pair<std::string, std::string>> env = wine_env();
  for (auto& [name, value] : env)
    if (name == "WINEDEBUG") value = "trace+file";
  const testsupport::ProgramRun run = testsupport::run_program(
      wine_argv(windows_build() / "veloran.exe",
                {"--scan", windows_path(folder.root() / "data"), "--shot", target}),
      env, kRunLimit);
  ASSERT_EQ(run.exit_code, 0) << "exit " << run.exit_code << "; stdout: " << run.out;
  const std::optional<e2e::PngImage> png = e2e::read_png(out.string());
  ASSERT_TRUE(png) << "no picture";
  EXPECT_EQ(png->width, e2e::kShotWidth);
  // The trace writes a name as L"…" with each backslash doubled.
  const std::string long_form = R"(L"\\\\?\\)";
  const std::string folder_name = folder.root().filename().string();
  std::size_t creates = 0, moves = 0;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);) {
    const bool create = line.find(":CreateFileW ") != std::string::npos;
    const bool move = line.find(":MoveFileWithProgressW ") != std::string::npos;
    if ((!create && !move) || line.find(folder_name) == std::string::npos ||
        line.find("aaaaa") == std::string::npos)
      continue;
    creates += create;
    moves += move;
    const std::size_t first = line.find("L\"");
    EXPECT_EQ(line.substr(first, long_form.size()), long_form) << line.substr(0, 200);
    if (move) {
      const std::size_t second = line.find("L\"", first + 2);
      ASSERT_NE(second, std::string::npos) << line.substr(0, 200);
      EXPECT_EQ(line.substr(second, long_form.size()), long_form) << "the rename's target";
    }
  }
  EXPECT_GE(creates, 2u) << "the target and the temporary file were not seen";
  EXPECT_EQ(moves, 1u) << "the rename was not seen";
}

// The window's title: the product name, the program file's date in local
// time, and the administrator mark when Wine says the user is one; its icon
// is the 64-pixel image the program draws.
// A picture that cannot be written: the system's own words (FormatMessageW
// of the Win32 error, not the C runtime's English strerror) without a line
// break of their own, exit 1, and a picture already there left as it was.
TEST(WineShotFile, AFailedWriteGivesTheSystemsWordsAndExitsWithOne) {
  expect_wine_setup();
  FolderOnC folder("failed");
  fill(folder);
  const Shot shot = take_shot(folder, folder.root() / "missing" / "out.png", {});
  EXPECT_EQ(shot.run.exit_code, 1) << describe(shot.run);
  const std::string prefix = "截圖存檔失敗：";
  ASSERT_EQ(shot.run.out.rfind(prefix, 0), 0u) << describe(shot.run);
  std::string words = shot.run.out.substr(prefix.size());
  // The C runtime's text mode ends the line in "\r\n".
  for (const char* end : {"\r\n", "\n"})
    if (words.size() >= std::strlen(end) && words.ends_with(end)) {
      words.resize(words.size() - std::strlen(end));
      break;
    }
  EXPECT_FALSE(words.empty());
  EXPECT_EQ(words.find_first_of("\r\n"), std::string::npos) << "more than one line: " << words;
  EXPECT_NE(words, std::strerror(ENOENT)) << "the C runtime's text, not the system's";
  EXPECT_FALSE(fs::exists(folder.root() / "missing"));
}

// Without a display Wine can give the program no window: the reason goes to
// the standard error it was handed, and the exit code is 1 (a --shot run
// never waits for a message box).
TEST(WineStartUp, AWindowThatCannotOpenIsToldOnStandardErrorWithExitCodeOne) {
  expect_wine_setup();
  FolderOnC folder("no-display");
  fill(folder);
  std::vector<std::pair<std::string, std::string>> env = wine_env();
  for (auto& [name, value] : env)
    if (name == "DISPLAY") value.clear();
  const fs::path out = folder.root() / "out.png";
  const testsupport::ProgramRun run = testsupport::run_program(
      wine_argv(windows_build() / "veloran.exe",
                {"--scan", windows_path(folder.root() / "data"), "--shot", windows_path(out)}),
      env, kRunLimit);
  EXPECT_EQ(run.exit_code, 1) << describe(run);
  EXPECT_NE(run.err.find("無法開啟視窗："), std::string::npos) << describe(run);
  EXPECT_FALSE(fs::exists(out));
}

// DLLs that are no KnownDLLs, planted beside a copy of veloran.exe (a
// Downloads folder): Windows would look there first for one imported at load
// time or loaded by a bare name. Neither the self-test nor a window run may
// load them; each leaves a mark beside itself when loaded.
TEST(WinePlantedLibraries, NoneBesideTheProgramIsLoadedBySelfTestOrWindow) {
  expect_wine_setup();
  place_interface_font(true);
  FolderOnC folder("planted");
  fill(folder);
  const fs::path exe = folder.root() / "veloran.exe";
  fs::copy_file(windows_build() / "veloran.exe", exe);
  const fs::path planted = windows_build() / "planted_library.dll";
  ASSERT_TRUE(fs::exists(planted)) << "no planted_library.dll";
  const char* const names[] = {"dwmapi", "opengl32"};
  for (const char* name : names) fs::copy_file(planted, folder.root() / (std::string(name) + ".dll"));
  const auto marks = [&] {
    std::string found;
    for (const char* name : names)
      if (fs::exists(folder.root() / (std::string(name) + "-loaded.txt")))
        found += std::string(" ") + name + ".dll";
    return found;
  };

  // Wine's mklink makes no junction: one failed check.
  const testsupport::ProgramRun selftest =
      testsupport::run_program(wine_argv(exe, {"--selftest"}), wine_env(), kRunLimit);
  EXPECT_EQ(selftest.exit_code, 1) << describe(selftest);
  EXPECT_EQ(marks(), "") << "loaded by --selftest";

  const fs::path picture = folder.root() / "out.png";
  const testsupport::ProgramRun window = testsupport::run_program(
      wine_argv(exe, {"--scan", windows_path(folder.root() / "data"), "--shot",
                      windows_path(picture)}),
      wine_env(), kRunLimit);
  EXPECT_EQ(window.exit_code, 0) << describe(window);
  EXPECT_TRUE(e2e::read_png(picture.string())) << "no picture; " << describe(window);
  EXPECT_EQ(marks(), "") << "loaded by the window";
}

TEST(WineWindow, TitleCarriesTheProgramFileDateAndTheIconIsDrawn) {
  expect_wine_setup();
  ASSERT_TRUE(e2e::have_x_tools()) << "xdotool or xclip is not installed";
  place_interface_font(true);
  MenuFixture f;
  // A known date for the program file: 7 March 2025, noon local time.
  std::tm noon{};
  noon.tm_year = 2025 - 1900;
  noon.tm_mon = 2;
  noon.tm_mday = 7;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  const std::time_t when = std::mktime(&noon);
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, f.exe.c_str(), times, 0), 0);

  RunningWindow w =
      open_window(f.exe, {"--scan", windows_path(f.scan_root)}, f.folder.root() / "veloran.log");
  ASSERT_TRUE(w.program->started()) << w.program->error();
  ASSERT_TRUE(w.window) << "no window; the program wrote:\n" << e2e::text_of(w.log);
  std::string title = e2e::tool(display(), {VELORAN_XDOTOOL, "getwindowname", *w.window}).out;
  if (!title.empty() && title.back() == '\n') title.pop_back();
  const std::string dated = "Veloran　更新:2025-3-7";
  EXPECT_TRUE(title == dated || title == dated + "　［系統管理員］") << title;

  // The icon is set once the window is there, and Wine may pass on the small
  // image before the large one: wait for the large one to reach X.
  std::string icon;
  for (const auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
       icon.find("Icon (64 x 64)") == std::string::npos &&
       std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(kPollPause))
    icon = e2e::tool(display(), {VELORAN_XPROP, "-id", *w.window, "_NET_WM_ICON"}).out;
  EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon.substr(0, 200);
  EXPECT_TRUE(w.program->stop(kStopGrace));
}

namespace {

// The folder dialog's picture once it is still (the same at two looks in a
// row), holds more than one colour and differs from other; none within
// kActionDeadline.
std::optional<std::vector<std::uint8_t>> still_dialog_picture(
    const std::string& dialog, const std::vector<std::uint8_t>& other) {
  std::vector<std::uint8_t> last;
  for (const auto deadline = std::chrono::steady_clock::now() + kActionDeadline;
       std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(kPollPause)) {
    const std::optional<e2e::PngImage> seen = e2e::capture_window(display(), dialog);
    if (!seen || seen->rgba.size() < 4) continue;
    const std::vector<std::uint8_t>& now = seen->rgba;
    bool one_colour = true;
    for (std::size_t i = 4; i < now.size() && one_colour; i += 4)
      one_colour = std::equal(now.begin() + i, now.begin() + i + 3, now.begin());
    if (!one_colour && now != other && now == last) return now;
    last = now;
  }
  return std::nullopt;
}

}  // namespace

// The folder picker (the shell's dialog in folder mode): the folder typed
// into it is scanned, and the scripted screenshot then shows it as a run
// with --scan of the same folder does.
TEST(WineFolderPicker, TheChosenFolderIsScanned) {
  expect_wine_setup();
  ASSERT_TRUE(e2e::have_x_tools()) << "xdotool or xclip is not installed";
  place_interface_font(true);
  FolderOnC folder("picker");
  fill(folder);
  const fs::path picked = folder.root() / "picked.png";
  RunningWindow w = open_window(windows_build() / "veloran.exe", {"--shot", windows_path(picked)},
                                folder.root() / "veloran.log");
  ASSERT_TRUE(w.program->started()) << w.program->error();
  ASSERT_TRUE(w.window) << "no window; the program wrote:\n" << e2e::text_of(w.log);
  e2e::RunningProgram& veloran = *w.program;
  const std::string& window = *w.window;

  // Press the picker button until the dialog is up (the first frames may
  // not take clicks yet; the dialog takes seconds to come up, and a second
  // click meanwhile would open another once it closes), then type the
  // folder into it.
  constexpr int kDialogPolls = 50;
  std::optional<std::string> dialog;
  for (const auto deadline = std::chrono::steady_clock::now() + kActionDeadline;
       !dialog && veloran.running() && std::chrono::steady_clock::now() < deadline;) {
    e2e::tool(display(),
              {VELORAN_XDOTOOL, "mousemove", "--window", window, std::to_string(kPickerButtonX),
               std::to_string(kPickerButtonY), "sleep", "0.3", "click", "1"});
    for (int i = 0; i < kDialogPolls && !dialog; ++i) {
      std::this_thread::sleep_for(kPollPause);
      const testsupport::ProgramRun found =
          e2e::tool(display(), {VELORAN_XDOTOOL, "search", "--name", kWineFolderDialogTitle});
      if (found.exit_code == 0 && !found.out.empty())
        dialog = found.out.substr(0, found.out.find('\n'));
    }
  }
  ASSERT_TRUE(dialog) << "no folder dialog; the program wrote:\n" << e2e::text_of(w.log);
  // The dialog takes keys once it has drawn its controls: its picture holds
  // more than its background and stays so from one look to the next.
  const std::optional<std::vector<std::uint8_t>> drawn = still_dialog_picture(*dialog, {});
  ASSERT_TRUE(drawn) << "the folder dialog never drew its controls";
  const testsupport::ProgramRun typed = e2e::tool(
      display(), {VELORAN_XDOTOOL, "type", "--delay", "50", windows_path(folder.root() / "data")});
  ASSERT_EQ(typed.exit_code, 0) << typed.err;
  // Return only once the typed name shows in the dialog.
  ASSERT_TRUE(still_dialog_picture(*dialog, *drawn)) << "the typed folder never showed";
  e2e::tool(display(), {VELORAN_XDOTOOL, "key", "Return"});
  for (const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
       veloran.running() && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(kPollPause);
  ASSERT_FALSE(veloran.running()) << "the scripted screenshot did not end the run";
  EXPECT_TRUE(WIFEXITED(veloran.wait_status()) && WEXITSTATUS(veloran.wait_status()) == 0);
  const std::optional<e2e::PngImage> png = e2e::read_png(picked.string());
  ASSERT_TRUE(png) << "no picture; the program wrote:\n" << e2e::text_of(w.log);
  e2e::expect_settled_window(*png);

  const Shot scripted = take_shot(folder, folder.root() / "scripted.png", {});
  ASSERT_TRUE(scripted.png) << describe(scripted.run);
  EXPECT_GE(side_header_ink(*png), kMinLabelInk) << "no folder name in the side panel";
  EXPECT_TRUE(same_side_header(*png, *scripted.png)) << "another folder was scanned";
}

TEST(WineContextMenu, CopyFullPathReachesTheXClipboard) {
  expect_wine_setup();
  ASSERT_TRUE(e2e::have_x_tools()) << "xdotool or xclip is not installed";
  place_interface_font(true);
  MenuFixture f;
  ASSERT_NO_FATAL_FAILURE(f.open_window_on_rows());
  RunningWindow& w = f.w;
  const std::optional<int>& row_y = f.row_y;
  EXPECT_NE(e2e::clipboard(display()), f.expected_path)
      << "the clipboard held the path before the menu was used";

  e2e::click_row_menu_entry(display(), *w.window, *row_y, e2e::kCopyEntryOffsetY);
  std::string copied;
  for (const auto deadline = std::chrono::steady_clock::now() + kActionDeadline;
       w.program->running() && std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(kPollPause)) {
    copied = e2e::clipboard(display());
    if (copied == f.expected_path) break;
  }
  ASSERT_TRUE(w.program->running()) << "the program ended during the test; it wrote:\n"
                                    << e2e::text_of(w.log);
  EXPECT_EQ(copied, f.expected_path) << "after one gesture at row y " << *row_y;
  EXPECT_TRUE(w.program->stop(kStopGrace));
}

// The text of a UTF-8 string as Wine's debug channels print a wide string:
// backslash and double quote escaped, every unit outside printable ASCII as
// a backslash and four hex digits.
std::string wine_debug_text(const std::string& utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char16_t unit : platform::utf8_to_utf16(utf8)) {
    if (unit == u'\\' || unit == u'"') {
      out += '\\';
      out += static_cast<char>(unit);
    } else if (unit >= u' ' && unit <= u'~') {
      out += static_cast<char>(unit);
    } else {
      out += '\\';
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
    }
  }
  return out;
}

// Ends the Windows folder's explorer.exe that the test had started; Wine
// runs it as a process whose command line begins with its name.
void end_started_explorers() {
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    const std::string cmdline{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (cmdline.rfind("explorer.exe", 0) == 0 && cmdline.find("/select,") != std::string::npos)
      kill(std::stoi(pid), SIGKILL);
  }
}

// The working folder of this test process, put back when the object goes.
class WorkingFolder {
 public:
  explicit WorkingFolder(const fs::path& folder) : before_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~WorkingFolder() { fs::current_path(before_); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  fs::path before_;
};

// A program named without a folder would be the one beside veloran.exe or in
// the current folder: stand-ins wait in both, and neither may run. The
// Windows folder's explorer.exe is started, named by its full path, with the
// one /select,"…" argument verbatim, as Wine's process channel records it.
TEST(WineContextMenu, ShowInExplorerStartsTheWindowsFoldersExplorerWithOneVerbatimArgument) {
  expect_wine_setup();
  ASSERT_TRUE(e2e::have_x_tools()) << "xdotool or xclip is not installed";
  place_interface_font(true);
  MenuFixture f;
  const fs::path stand_in = windows_build() / "program_stand_in.exe";
  ASSERT_TRUE(fs::exists(stand_in)) << "no program_stand_in.exe";
  const fs::path current = f.folder.root() / "current";
  fs::create_directories(current);
  for (const fs::path& folder : {f.folder.root(), current})
    fs::copy_file(stand_in, folder / "explorer.exe");
  const WorkingFolder working(current);
  ASSERT_NO_FATAL_FAILURE(f.open_window_on_rows({{"WINEDEBUG", "+process"}}));
  RunningWindow& w = f.w;
  const std::optional<int>& row_y = f.row_y;

  const std::string started = "CreateProcessInternalW app L\"C:\\\\windows\\\\explorer.exe\" cmdline L\"" +
                              wine_debug_text("explorer.exe /select,\"" + f.expected_path + "\"") +
                              "\"";
  const auto explorer_started = [&] {
    return e2e::text_of(w.log).find(started) != std::string::npos;
  };
  e2e::click_row_menu_entry(display(), *w.window, *row_y, e2e::kShowEntryOffsetY);
  for (const auto deadline = std::chrono::steady_clock::now() + kActionDeadline;
       !explorer_started() && w.program->running() && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(kPollPause);
  std::this_thread::sleep_for(kPollPause);  // a stand-in started alongside has written
  end_started_explorers();
  EXPECT_TRUE(explorer_started()) << "no start of " << started
                                  << " after one gesture; veloran wrote:\n"
                                  << e2e::text_of(w.log);
  for (const fs::path& folder : {f.folder.root(), current})
    EXPECT_FALSE(fs::exists(folder / "explorer-command-line.txt"))
        << "the explorer.exe in " << folder << " was started";
  EXPECT_TRUE(w.program->running()) << "the window closed";
  EXPECT_TRUE(w.program->stop(kStopGrace));
}

// A temporary folder whose name cmd would split on (& ( ) ^ without blanks, as in
// a profile named "R&D"): the self-test starts one cmd.exe, the system
// folder's, whose command line is the one mklink /J with both paths quoted,
// as Wine's process channel records it.
TEST(WineSelfTest, TheJunctionCommandIsOneMklinkWhateverTheTemporaryFolderHolds) {
  expect_wine_setup();
  FolderOnC folder("R&D(x)^y&&rem");
  const std::string temp = windows_path(folder.root());
  testsupport::ProgramRun run;
  {
    const PrefixTemp prefix_temp(temp);
    auto env = wine_env();
    std::erase_if(env, [](const auto& set) { return set.first == "WINEDEBUG"; });
    env.emplace_back("WINEDEBUG", "+process");
    run = testsupport::run_program(wine_argv(windows_build() / "veloran.exe", {"--selftest"}), env,
                                   kRunLimit);
  }
  EXPECT_EQ(run.exit_code, 1) << "exit " << run.exit_code << "\nstdout: " << run.out;

  const std::string start = "CreateProcessInternalW app L\"";
  std::vector<std::string> started;
  for (std::size_t at = run.err.find(start); at != std::string::npos;
       at = run.err.find(start, at)) {
    at += start.size();
    std::string line = run.err.substr(at, run.err.find('\n', at) - at);
    // Wine's own services and console host, which it starts for any program.
    if (!line.starts_with(wine_debug_text("C:\\windows\\system32\\services.exe")) &&
        !line.starts_with(wine_debug_text("C:\\windows\\system32\\conhost.exe")))
      started.push_back(std::move(line));
  }
  const std::string root = wine_debug_text(temp + "\\veloran_selftest_");
  const std::string cmd_app = wine_debug_text("C:\\windows\\system32\\cmd.exe") + "\" cmdline L\"";
  ASSERT_EQ(started.size(), 1u) << "programs started:\n" << [&] {
    std::string all;
    for (const std::string& line : started) all += line + "\n";
    return all;
  }();
  const std::string& line = started[0];
  ASSERT_EQ(line.find(cmd_app), 0u) << line;
  const std::string cmdline = line.substr(cmd_app.size());
  const std::string quote = wine_debug_text("\"");
  EXPECT_EQ(cmdline.find("cmd /c mklink /J " + quote + root), 0u) << cmdline;
  EXPECT_NE(cmdline.find(wine_debug_text("\\link_to_a\" \"") + root), std::string::npos)
      << cmdline;
  EXPECT_TRUE(cmdline.ends_with(wine_debug_text("\\a\"") + "\"")) << cmdline;
}

// A click into a folder of 300 names the window has not met: pictures of the
// window taken one after another (xwd) until it has settled each show either
// the list before the click or the new list glyph for glyph as it settles.
TEST(WineNewNames, EveryPictureOfTheEnteredListShowsItsSettledGlyphs) {
  expect_wine_setup();
  ASSERT_FALSE(std::string(VELORAN_XWD).empty()) << "xdotool or xwd is not installed";
  place_interface_font(true);
  FolderOnC folder("names");
  e2e::fill_new_names(
      [&](const std::string& path, std::size_t bytes) { folder.file(path, bytes); });
  RunningWindow w =
      open_window(windows_build() / "veloran.exe", {"--scan", windows_path(folder.root() / "scan")},
                  folder.root() / "veloran.log");
  ASSERT_TRUE(w.program->started()) << w.program->error();
  ASSERT_TRUE(w.window) << "no window; the program wrote:\n" << e2e::text_of(w.log);

  std::optional<int> row_y;
  for (const auto deadline = std::chrono::steady_clock::now() + kActionDeadline;
       !row_y && std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(kPollPause))
    if (const std::optional<e2e::PngImage> png = e2e::capture_window(display(), *w.window))
      row_y = e2e::first_row_centre(*png);
  ASSERT_TRUE(row_y) << "no side-list row";
  const std::vector<e2e::PixelRect> rects = e2e::name_rects(1.0, *row_y);
  // The same pictures a second apart: the window has settled.
  const auto settled = [&] {
    std::optional<e2e::PixelRows> last;
    for (const auto deadline = std::chrono::steady_clock::now() + kActionDeadline;
         std::chrono::steady_clock::now() < deadline;) {
      std::this_thread::sleep_for(1s);
      std::optional<e2e::PixelRows> now = e2e::capture_window_rows(display(), *w.window, rects);
      if (now && now == last) return *now;
      last = std::move(now);
    }
    return e2e::PixelRows{};
  };
  e2e::tool(display(),
            {VELORAN_XDOTOOL, "mousemove", "--window", *w.window, "60", std::to_string(*row_y)});
  const e2e::PixelRows before = settled();
  ASSERT_FALSE(before.empty()) << "the window never settled";
  e2e::tool(display(), {VELORAN_XDOTOOL, "click", "1"});
  // Every distinct picture from the click until 3 s after the first of the
  // entered folder (a slow machine may take a while to start on the click).
  std::vector<e2e::PixelRows> seen;
  const auto clicked = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> changed;
  while (changed ? std::chrono::steady_clock::now() - *changed < 3s
                 : std::chrono::steady_clock::now() - clicked < kActionDeadline) {
    std::optional<e2e::PixelRows> now = e2e::capture_window_rows(display(), *w.window, rects);
    if (!now || (!seen.empty() && *now == seen.back())) continue;
    if (!changed && e2e::breadcrumb_changed(*now, before, rects))
      changed = std::chrono::steady_clock::now();
    seen.push_back(std::move(*now));
  }
  ASSERT_TRUE(changed) << "the click entered nothing";
  const e2e::PixelRows after = settled();
  ASSERT_FALSE(after.empty()) << "the window never settled";
  e2e::expect_old_or_settled(seen, before, after);
  EXPECT_TRUE(w.program->running()) << e2e::text_of(w.log);
}
