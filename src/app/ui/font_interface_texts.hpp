// The interface's own texts, as the screens show them (templates with their
// placeholders). The atlas bakes every character of them at every size from
// the start, so that no screen of the program ever waits for a glyph.
// Keep it in step with the texts the panels draw: a text missing here still
// shows, one frame later, after the atlas has been rebuilt.
#pragma once

#include <string_view>

namespace app::ui {

inline constexpr std::string_view kInterfaceTexts[] = {
    // Screens of the main view and the logo
    "Veloran",
    "按上面的磁碟，或「選資料夾」開始分析",
    "掃完會把空間用量炸開成圖：越大的資料夾，佔的面積越大",
    "這支工具只看不動，不會刪除或搬移任何檔案",
    "正在掃描 {}",
    "{} 個檔案　{}　{:.1} 秒",
    "取消掃描",
    "這個資料夾是空的",
    "⬆ 點這裡回上一層",
    // Top bar, breadcrumb and drives
    "磁碟",
    "{} 剩 {}",
    "{}　{}\n已用 {} / 共 {}\n按一下開始掃描",
    "📁 選資料夾…",
    "選擇要分析的資料夾",
    "🛡 以系統管理員重開",
    "一般權限讀不到部分系統資料夾，算出來會比實際少。\n用系統管理員重開可以讀到更完整。",
    "▦ 方塊樹圖",
    "◎ 環狀放射圖",
    "分支配色",
    "冷熱配色",
    "同一個上層資料夾用同一個色系",
    "越大越紅、越小越藍",
    "›",
    "本機",
    "網路",
    "光碟",
    "卸除式",
    // Status bar
    "尚未掃描",
    "{}　共 {}　{} 個檔案、{} 個資料夾　掃描 {:.1} 秒",
    "⚠ {} 個資料夾讀不到（權限不足）",
    "左鍵進入　右鍵選單　Backspace 回上一層　",
    // Side panel, tooltip and context menu
    "⬆ 上一層",
    "📁",
    "📄",
    "{}　{} 個檔案",
    "{}　{}",
    "{} {}",
    "…",
    "…還有 {} 個較小的項目",
    "裡面有 {} 個檔案",
    "{}　佔目前畫面 {:.1}%　佔整個掃描 {:.1}%",
    "進入這個資料夾",
    "在檔案總管中顯示",
    "複製完整路徑",
    "回上一層",
    // Sizes and counts
    "0123456789.,:%/ B KB MB GB TB",
};

}  // namespace app::ui
