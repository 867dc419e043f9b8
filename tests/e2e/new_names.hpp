// A folder of names the window has not met, entered with a click, and the
// check on the pictures taken meanwhile; for the Linux window and for the
// Windows program under Wine alike.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "window_session.hpp"

namespace e2e {

// The files of scan/: 中文資料夾 (the largest, so the first row) with 300
// names of four ideographs each, none twice and none of the window's own
// texts, and one small file beside it; added by file(path, bytes).
void fill_new_names(const std::function<void(const std::string&, std::size_t)>& file);

// Where names are drawn, in pixels at the display scale: the breadcrumb's
// row and the side panel (names, icons, heading, sizes and the list's scroll
// bar), less the band of the clicked row at row_y (its hover look) and the
// pointer's arrow below it.
std::vector<PixelRect> name_rects(double scale, int row_y);

// A picture of name_rects whose breadcrumb differs from before: the folder
// was entered (a press alone changes only the clicked row).
bool breadcrumb_changed(const PixelRows& seen, const PixelRows& before,
                        const std::vector<PixelRect>& rects);

// Each picture, row of pixels by row, is either the list before the click or
// the new list as it settled (a picture may hold the top of one frame and the
// bottom of the next); at least one shows the new list.
void expect_old_or_settled(const std::vector<PixelRows>& seen, const PixelRows& before,
                           const PixelRows& settled);

}  // namespace e2e
