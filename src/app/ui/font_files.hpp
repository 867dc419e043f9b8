// Finding and reading the font files: the Traditional Chinese face for all
// text, and a symbol face for the signs and pictographs it lacks.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace app::ui {

// A face's whole file in memory (mapped where the system can, so that only
// the parts the atlas reads are ever loaded); no bytes when none could be read.
struct FontFile {
  std::string path;
  int face = 0;                                // index of the face in a collection
  std::shared_ptr<const unsigned char> bytes;  // the whole file, read-only
  std::size_t size = 0;

  bool empty() const { return !bytes; }
  // ImGui takes font data as a plain pointer; it only ever reads it.
  unsigned char* data() const { return const_cast<unsigned char*>(bytes.get()); }
};

// True when face (of a collection, or 0) of the file's bytes can be handed to
// the font code: its tables and what they point at lie inside size bytes. A
// cut or damaged file is refused like a missing one.
bool face_is_whole(const unsigned char* data, std::size_t size, int face);

// Linux: fontconfig's best Traditional Chinese sans face, else Noto Sans CJK TC
// at its usual path. Windows: the first readable of the system's Chinese fonts.
FontFile read_text_face();

// Symbola (through fontconfig, else its usual path); Segoe UI Symbol on Windows.
FontFile read_symbol_face();

}  // namespace app::ui
