// Words for drives without a label, and the drive list that shows them.
#include "scan/scan.hpp"

namespace scan {

using platform::VolumeKind;

std::string_view drive_kind_word(VolumeKind kind) {
  switch (kind) {
    case VolumeKind::Removable: return "卸除式";
    case VolumeKind::Remote: return "網路";
    case VolumeKind::Optical: return "光碟";
    default: return "本機";
  }
}

std::vector<Drive> list_drives() {
  std::vector<Drive> drives = platform::list_volumes();
  for (Drive& d : drives) {
    if (d.label.empty()) d.label = drive_kind_word(d.kind);
  }
  return drives;
}

}  // namespace scan
