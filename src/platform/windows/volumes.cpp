// The drive list on Windows: the letters GetLogicalDrives reports, each with
// its type, space and volume label.
#include "platform/volumes.hpp"

#include <windows.h>

#include "platform/text.hpp"

namespace platform {
namespace {

constexpr int kDriveLetters = 26;        // bits 0..25 of GetLogicalDrives: A..Z
constexpr DWORD kVolumeNameUnits = 261;  // MAX_PATH + 1, the label buffer

VolumeKind kind_of_drive_type(UINT type) {
  switch (type) {
    case DRIVE_REMOVABLE: return VolumeKind::Removable;
    case DRIVE_FIXED: return VolumeKind::Fixed;
    case DRIVE_REMOTE: return VolumeKind::Remote;
    case DRIVE_CDROM: return VolumeKind::Optical;
    case DRIVE_RAMDISK: return VolumeKind::RamDisk;
    default: return VolumeKind::Unknown;
  }
}

}  // namespace

std::vector<Volume> list_volumes() {
  // A drive without media then reports an error instead of a message box;
  // this holds for the whole process, the scans' listings included.
  SetErrorMode(SEM_FAILCRITICALERRORS);
  const DWORD letters = GetLogicalDrives();

  std::vector<Volume> out;
  for (int i = 0; i < kDriveLetters; ++i) {
    if ((letters & (DWORD{1} << i)) == 0) continue;
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + i), L':', L'\\', L'\0'};
    const UINT type = GetDriveTypeW(root);
    if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) continue;

    ULARGE_INTEGER available{}, total{}, free_total{};
    if (!GetDiskFreeSpaceExW(root, &available, &total, &free_total) || total.QuadPart == 0)
      continue;

    wchar_t name[kVolumeNameUnits] = {};
    GetVolumeInformationW(root, name, kVolumeNameUnits, nullptr, nullptr, nullptr, nullptr, 0);
    std::string label = utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(name),
                                                          wcsnlen(name, kVolumeNameUnits)));

    Volume v;
    v.root = std::string{static_cast<char>('A' + i), ':', '\\'};
    v.label = std::move(label);
    v.kind = kind_of_drive_type(type);
    v.total_bytes = total.QuadPart;
    v.free_bytes = free_total.QuadPart;  // of the whole volume, not only what this user may use
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace platform
