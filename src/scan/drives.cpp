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
  std::vector<Drive> out;
  for (platform::Volume& v : platform::list_volumes()) {
    std::string label = v.label.empty() ? std::string(drive_kind_word(v.kind)) : std::move(v.label);
    out.push_back({std::move(v.root), std::move(label), v.total_bytes, v.free_bytes});
  }
  return out;
}

}  // namespace scan
