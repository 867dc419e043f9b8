// The interface's own texts, as the screens show them (templates with their
// placeholders, filled by fill_text). The screens draw these names, and the
// atlas bakes every character of kInterfaceTexts at every size from the
// start, so no screen ever waits for a glyph and the two cannot drift. The
// words for drive kinds come from scan (drive_kind_word); the atlas bakes
// those beside these.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "veloran_version.h"

namespace app::ui {

// The template with each placeholder ("{}", "{:.1}") replaced by the next
// value, in order; placeholders beyond the values are left out.
inline std::string fill_text(std::string_view pattern,
                             std::initializer_list<std::string_view> values) {
  std::string out;
  auto next = values.begin();
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] == '{') {
      const std::size_t close = pattern.find('}', i);
      if (close != std::string_view::npos) {
        if (next != values.end()) out += *next++;
        i = close + 1;
        continue;
      }
    }
    out += pattern[i++];
  }
  return out;
}

namespace texts {

// Screens of the main view and the logo
inline constexpr std::string_view kProgramName = VELORAN_PROGRAM_NAME;
inline constexpr std::string_view kWelcomeTitle = "按上面的磁碟，或「選資料夾」開始分析";
inline constexpr std::string_view kWelcomeLine1 =
    "掃完會把空間用量炸開成圖：越大的資料夾，佔的面積越大";
inline constexpr std::string_view kWelcomeLine2 = "這支工具只看不動，不會刪除或搬移任何檔案";
inline constexpr std::string_view kScanRefused =
    "⚠ 掃描開不了：系統不讓程式再開新的執行緒，關掉一些程式再試一次";
inline constexpr std::string_view kScanning = "正在掃描 {}";
inline constexpr std::string_view kScanCounters = "{} 個檔案　{}　{:.1} 秒";
inline constexpr std::string_view kCancelScan = "取消掃描";
inline constexpr std::string_view kEmptyFolder = "這個資料夾是空的";
inline constexpr std::string_view kUpHint = "⬆ 點這裡回上一層";
// Top bar, breadcrumb and drives
inline constexpr std::string_view kDrives = "磁碟";
inline constexpr std::string_view kDriveButton = "{} 剩 {}";
inline constexpr std::string_view kDriveHover = "{}　{}\n已用 {} / 共 {}\n按一下開始掃描";
inline constexpr std::string_view kPickFolder = "📁 選資料夾…";
inline constexpr std::string_view kPickerTitle = "選擇要分析的資料夾";
inline constexpr std::string_view kRestartAsAdmin = "🛡 以系統管理員重開";
inline constexpr std::string_view kRestartHover =
    "一般權限讀不到部分系統資料夾，算出來會比實際少。\n用系統管理員重開可以讀到更完整。";
inline constexpr std::string_view kTreemap = "▦ 方塊樹圖";
inline constexpr std::string_view kRingChart = "◎ 環狀放射圖";
inline constexpr std::string_view kBranchColors = "分支配色";
inline constexpr std::string_view kHeatColors = "冷熱配色";
inline constexpr std::string_view kBranchColorsHover = "同一個上層資料夾用同一個色系";
inline constexpr std::string_view kHeatColorsHover = "越大越紅、越小越藍";
inline constexpr std::string_view kCrumbSeparator = "›";
// Status bar
inline constexpr std::string_view kNotScanned = "尚未掃描";
inline constexpr std::string_view kTotals = "{}　共 {}　{} 個檔案、{} 個資料夾　掃描 {:.1} 秒";
inline constexpr std::string_view kUnreadable = "⚠ {} 個資料夾讀不到（權限不足）";
inline constexpr std::string_view kHint = "左鍵進入　右鍵選單　Backspace 回上一層　";
// Side panel, tooltip and context menu
inline constexpr std::string_view kGoUpButton = "⬆ 上一層";
inline constexpr std::string_view kFolderIcon = "📁";
inline constexpr std::string_view kFileIcon = "📄";
inline constexpr std::string_view kFolderTotals = "{}　{} 個檔案";
inline constexpr std::string_view kNameAndSize = "{}　{}";
inline constexpr std::string_view kIconAndName = "{} {}";
inline constexpr std::string_view kEllipsis = "…";
inline constexpr std::string_view kMoreChildren = "…還有 {} 個較小的項目";
inline constexpr std::string_view kFilesInside = "裡面有 {} 個檔案";
inline constexpr std::string_view kShares = "{}　佔目前畫面 {:.1}%　佔整個掃描 {:.1}%";
inline constexpr std::string_view kEnterFolder = "進入這個資料夾";
inline constexpr std::string_view kShowInFileManager = "在檔案總管中顯示";
inline constexpr std::string_view kCopyFullPath = "複製完整路徑";
inline constexpr std::string_view kGoUp = "回上一層";
// Sizes and counts
inline constexpr std::string_view kNumberCharacters = "0123456789.,:%/ B KB MB GB TB";

}  // namespace texts

inline constexpr std::string_view kInterfaceTexts[] = {
    texts::kProgramName,     texts::kWelcomeTitle,   texts::kWelcomeLine1,
    texts::kWelcomeLine2,    texts::kScanning,       texts::kScanCounters,
    texts::kCancelScan,      texts::kEmptyFolder,    texts::kUpHint,
    texts::kDrives,          texts::kDriveButton,    texts::kDriveHover,
    texts::kPickFolder,      texts::kPickerTitle,    texts::kRestartAsAdmin,
    texts::kRestartHover,    texts::kTreemap,        texts::kRingChart,
    texts::kBranchColors,    texts::kHeatColors,     texts::kBranchColorsHover,
    texts::kHeatColorsHover, texts::kCrumbSeparator, texts::kNotScanned,
    texts::kTotals,          texts::kUnreadable,     texts::kHint,
    texts::kGoUpButton,      texts::kFolderIcon,     texts::kFileIcon,
    texts::kFolderTotals,    texts::kNameAndSize,    texts::kIconAndName,
    texts::kEllipsis,        texts::kMoreChildren,   texts::kFilesInside,
    texts::kShares,          texts::kEnterFolder,    texts::kShowInFileManager,
    texts::kCopyFullPath,    texts::kGoUp,           texts::kNumberCharacters,
    texts::kScanRefused,
};

}  // namespace app::ui
