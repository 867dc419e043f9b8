// Words for volumes without a label.
#include "platform/volumes.hpp"

namespace platform {

std::string_view volume_kind_word(VolumeKind kind) {
  switch (kind) {
    case VolumeKind::Removable: return "卸除式";
    case VolumeKind::Remote: return "網路";
    case VolumeKind::Optical: return "光碟";
    default: return "本機";
  }
}

}  // namespace platform
