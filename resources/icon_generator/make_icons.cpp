// make_icons OUTPUT_FOLDER: writes veloran.ico and the desktop's PNG icons
// (icons/hicolor/NxN/apps/veloran.png) into OUTPUT_FOLDER, normally
// resources/ itself (the "icons" build target).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/headless/icon.hpp"
#include "icon_generator/icon_art.hpp"

namespace {

namespace fs = std::filesystem;

// Makes the file's folders, then writes the bytes; reports on stderr and returns false when the
// stream failed or bytes is empty, as the encoders return empty on failure.
bool write_file(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  // Errors go into ec; a folder that cannot be made shows up as the stream failing below.
  fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing before the check makes a failed flush count too.
  out.close();
  if (!out || bytes.empty()) {
    std::fprintf(stderr, "make_icons: cannot write %s\n", file.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icons OUTPUT_FOLDER\n");
    return 2;
  }
  const fs::path folder = argv[1];
  bool ok = write_file(folder / "veloran.ico", icon_art::encode_icon_set());
  for (const int side : icon_art::kIconSetSidesPx) {
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    // Each write still runs after an earlier failure; &= keeps any failure for exit status 1.
    ok &= write_file(folder / "icons" / "hicolor" / size / "apps" / "veloran.png",
                     icon_art::encode_png(app::headless::render_icon(side), side));
  }
  return ok ? 0 : 1;
}
