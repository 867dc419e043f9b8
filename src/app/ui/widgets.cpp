// The widget layer over ImGui's item and button behaviour: every widget
// reserves its rectangle as an ImGui item (so clicks, hover, focus, disabled
// scopes and pop-ups attached to it work as for ImGui's own widgets) and
// paints itself with the looks of theme.hpp.
#define IMGUI_DEFINE_MATH_OPERATORS
#include "app/ui/widgets.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include "app/ui/keyboard.hpp"
#include "app/ui/theme.hpp"
#include "platform/text.hpp"

namespace app::ui {
namespace {

const ImVec2 kMenuButtonPadding{2.0f, 0.0f};       // points; menus are tighter than bars
constexpr float kMenuButtonMinHeight = 18.0f;      // points
constexpr float kHorizontalSeparatorSpace = 6.0f;  // points taken by a menu separator
constexpr int kShadowCornerSteps = 8;              // arc steps per corner of a shadow
constexpr float kShadowMinSide = 0.1f;             // points a shadow keeps when its blur is clamped
constexpr float kMinChildHeight = 4.0f;            // points: BeginChild's least size

// What ImGui's button behaviour reported for one item.
struct ItemState {
  bool visible = false;  // not clipped away
  bool hovered = false;
  bool held = false;
  bool pressed = false;
  bool focused = false;  // holds keyboard focus
};

// A colour as the current scope draws it (faded inside a disabled scope).
Rgba styled(Rgba c) {
  const float alpha = ImGui::GetStyle().Alpha;
  return alpha >= 1.0f ? c : fade(c, alpha);
}

ImGuiID id_of(ImGuiWindow* window, std::string_view text) {
  if (text.data() == nullptr) text = std::string_view("");
  return window->GetID(text.data(), text.data() + text.size());
}

// Reserves bb (starting at the cursor) as an item that takes keyboard focus
// and runs the button behaviour on it.
ItemState interact(ImGuiID id, const ImRect& bb) {
  ImGui::ItemSize(bb.GetSize());
  ItemState s;
  if (!ui::add_focusable_item(bb.Min, bb.Max, id)) return s;
  s.visible = true;
  s.pressed = ImGui::ButtonBehavior(bb, id, &s.hovered, &s.held);
  s.focused = ui::has_keyboard_focus(id);
  return s;
}

void paint(ImDrawList* list, const ImRect& bb, const WidgetLook& look) {
  if (look.fill.a != 0)
    list->AddRectFilled(bb.Min, bb.Max, imgui_color(styled(look.fill)), look.corner_radius);
  if (look.outline_width > 0.0f && look.outline.a != 0)
    list->AddRect(bb.Min, bb.Max, imgui_color(styled(look.outline)), look.corner_radius, 0,
                  look.outline_width);
}

const WidgetLook* button_look(const ItemState& s) {
  if (s.held || s.focused) return &kActiveButton;
  if (s.hovered) return &kHoveredButton;
  return &kInactiveButton;
}

std::size_t code_point_length(std::string_view text, std::size_t at) {
  return platform::decode_utf8(text, at).length;
}

// Lines of text no wider than width: a line ends after its last blank when
// the next character would overflow it, else before that character; every
// line holds at least one character; "\n" always ends a line.
std::vector<std::string_view> wrap_lines(std::string_view text, float size_pt, float width) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t i = start;
    std::size_t last_blank = std::string_view::npos;
    float used = 0.0f;
    std::size_t end = text.size();
    std::size_t next = text.size() + 1;  // past the end: no further line
    while (i < text.size()) {
      if (text[i] == '\n') {
        end = i;
        next = i + 1;
        break;
      }
      const std::size_t len = code_point_length(text, i);
      const float w = text_size(size_pt, text.substr(i, len)).x;
      if (i > start && used + w > width) {
        if (last_blank != std::string_view::npos) {
          end = last_blank;
          next = last_blank + 1;
        } else {
          end = i;
          next = i;
        }
        break;
      }
      if (text[i] == ' ') last_blank = i;
      used += w;
      i += len;
    }
    lines.push_back(text.substr(start, end - start));
    if (next > text.size()) break;
    start = next;
  }
  return lines;
}

// A line one point across as the rectangle it covers: a plain filled
// rectangle has no anti-aliased fringe, so the line lands on exactly its
// pixel rows or columns in its own colour.
void fill_line(ImDrawList* list, ImVec2 min, ImVec2 max, Rgba color) {
  list->AddRectFilled(min, max, imgui_color(color));
}

// The shadow of the rounded rectangle [min, max]: the shape moved and grown,
// solid inside, fading to nothing across blur points around its edge.
void paint_shadow(ImDrawList* list, ImVec2 min, ImVec2 max, float radius, const Shadow& s) {
  const ImVec2 a(min.x + s.offset.x - s.spread, min.y + s.offset.y - s.spread);
  const ImVec2 b(max.x + s.offset.x + s.spread, max.y + s.offset.y + s.spread);
  const float shorter = std::min(b.x - a.x, b.y - a.y);
  if (s.color.a == 0 || !(shorter > kShadowMinSide)) return;
  const float half = std::clamp(s.blur, 0.0f, shorter - kShadowMinSide) * 0.5f;
  const float r = std::min(radius + s.spread + half, shorter * 0.5f);
  const float inner = std::max(r - half, 0.0f);
  const float outer = r + half;
  const ImVec2 centres[4] = {
      {a.x + r, a.y + r}, {b.x - r, a.y + r}, {b.x - r, b.y - r}, {a.x + r, b.y - r}};

  const ImU32 solid = imgui_color(styled(s.color));
  const ImU32 clear = solid & ~IM_COL32_A_MASK;
  const ImVec2 uv = list->_Data->TexUvWhitePixel;
  constexpr int kPoints = 4 * (kShadowCornerSteps + 1);  // per contour
  list->PrimReserve((kPoints - 2) * 3 + kPoints * 6, 2 * kPoints);
  const unsigned base = list->_VtxCurrentIdx;
  // Corners clockwise from the top left; vertex 2i on the solid contour,
  // 2i + 1 on the faded one.
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k <= kShadowCornerSteps; ++k) {
      const float angle = IM_PI * (1.0f + 0.5f * static_cast<float>(c) +
                                   0.5f * static_cast<float>(k) / kShadowCornerSteps);
      const ImVec2 d(std::cos(angle), std::sin(angle));
      list->PrimWriteVtx(centres[c] + d * inner, uv, solid);
      list->PrimWriteVtx(centres[c] + d * outer, uv, clear);
    }
  auto idx = [&](int i) {
    list->PrimWriteIdx(static_cast<ImDrawIdx>(base + static_cast<unsigned>(i)));
  };
  for (int i = 2; i < kPoints; ++i) idx(0), idx(2 * (i - 1)), idx(2 * i);
  for (int i = 0; i < kPoints; ++i) {
    const int j = (i + 1) % kPoints;
    idx(2 * i), idx(2 * i + 1), idx(2 * j + 1);
    idx(2 * i), idx(2 * j + 1), idx(2 * j);
  }
}

// ImGui draws no shadows, and a pop-up's own background, drawn first in its
// list, would hide one drawn after it: pop-ups are begun without fill or
// outline, and paint_popup_frame draws shadow, fill and outline instead.
void push_unframed_popup() {
  ImGui::PushStyleColor(ImGuiCol_PopupBg, imgui_color(kTransparent));
  ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 0.0f);
}

void pop_unframed_popup() {
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
}

// The frame of the current pop-up window, under its contents.
void paint_popup_frame() {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  ImDrawList* list = w->DrawList;
  const ImVec2 min = w->Pos;
  const ImVec2 max = w->Pos + w->Size;
  list->PushClipRectFullScreen();
  paint_shadow(list, min, max, w->WindowRounding, kPopupShadow);
  list->AddRectFilled(min, max, imgui_color(kPopupFill), w->WindowRounding);
  list->AddRect(min, max, imgui_color(kPopupOutline), w->WindowRounding, 0, kPopupOutlineWidth);
  list->PopClipRect();
}

// Height of one line of text at size_pt.
float line_height(float size_pt) { return text_size(size_pt, "Ag").y; }

// Screen x where a new line of the current window starts.
float line_start_x(ImGuiWindow* w) {
  return IM_FLOOR(w->Pos.x + w->DC.Indent.x + w->DC.ColumnsOffset.x);
}

}  // namespace

// ---------------------------------------------------------------------------
// Widgets
// ---------------------------------------------------------------------------

bool button(std::string_view text, bool enabled) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  if (w->SkipItems) return false;
  const ImRect bb(w->DC.CursorPos, w->DC.CursorPos + button_size(text));
  if (!enabled) ImGui::BeginDisabled();
  const ItemState s = interact(id_of(w, text), bb);
  if (s.visible) {
    paint(w->DrawList, bb, *button_look(s));
    draw_text(w->DrawList, kBodyPt, bb.Min + ImGui::GetStyle().FramePadding, styled(kText), text);
  }
  if (!enabled) ImGui::EndDisabled();
  return enabled && s.pressed;
}

bool button_in_rect(std::string_view text, ImVec2 min, ImVec2 max) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  if (w->SkipItems) return false;
  ImGui::SetCursorScreenPos(min);
  const ImRect bb(min, max);
  const ItemState s = interact(id_of(w, text), bb);
  if (!s.visible) return false;
  paint(w->DrawList, bb, *button_look(s));
  draw_text_centred(w->DrawList, kBodyPt, bb.GetCenter(), styled(kText), text);
  return s.pressed;
}

bool selectable_button(std::string_view text, bool selected) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  if (w->SkipItems) return false;
  const ImRect bb(w->DC.CursorPos, w->DC.CursorPos + button_size(text));
  const ItemState s = interact(id_of(w, text), bb);
  if (!s.visible) return false;
  if (s.focused)
    paint(w->DrawList, bb, kActiveButton);
  else if (selected)
    paint(w->DrawList, bb, kSelectedButton);
  else if (s.held || s.hovered)
    paint(w->DrawList, bb, *button_look(s));
  draw_text(w->DrawList, kBodyPt, bb.Min + ImGui::GetStyle().FramePadding, styled(kText), text);
  return s.pressed;
}

bool menu_button(std::string_view text, bool enabled) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  if (w->SkipItems) return false;
  const ImVec2 ts = text_size(kBodyPt, text);
  const ImVec2 size(std::max(ImGui::GetContentRegionAvail().x, ts.x + 2.0f * kMenuButtonPadding.x),
                    std::max(ts.y + 2.0f * kMenuButtonPadding.y, kMenuButtonMinHeight));
  const ImRect bb(w->DC.CursorPos, w->DC.CursorPos + size);
  if (!enabled) ImGui::BeginDisabled();
  const ItemState s = interact(id_of(w, text), bb);
  if (s.visible) {
    if (s.held || s.hovered || s.focused) {
      WidgetLook look = *button_look(s);
      look.outline_width = 0.0f;
      paint(w->DrawList, bb, look);
    }
    draw_text(w->DrawList, kBodyPt,
              ImVec2(bb.Min.x + kMenuButtonPadding.x, bb.Min.y + (size.y - ts.y) * 0.5f),
              styled(kText), text);
  }
  if (!enabled) ImGui::EndDisabled();
  return enabled && s.pressed;
}

void label(std::string_view text, Rgba color, float size_pt) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  if (w->SkipItems) return;
  const ImRect bb(w->DC.CursorPos, w->DC.CursorPos + text_size(size_pt, text));
  ImGui::ItemSize(bb.GetSize());
  if (!ImGui::ItemAdd(bb, 0)) return;
  draw_text(w->DrawList, size_pt, bb.Min, styled(color), text);
}

void wrapped_label(std::string_view text, Rgba color, float size_pt) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  if (w->SkipItems) return;
  const std::vector<std::string_view> lines =
      wrap_lines(text, size_pt, ImGui::GetContentRegionAvail().x);
  const float line_h = line_height(size_pt);
  float width = 0.0f;
  for (std::string_view l : lines) width = std::max(width, text_size(size_pt, l).x);
  const ImVec2 origin = w->DC.CursorPos;
  const ImRect bb(origin, origin + ImVec2(width, line_h * static_cast<float>(lines.size())));
  ImGui::ItemSize(bb.GetSize());
  if (!ImGui::ItemAdd(bb, 0)) return;
  for (std::size_t i = 0; i < lines.size(); ++i)
    draw_text(w->DrawList, size_pt, ImVec2(origin.x, origin.y + line_h * static_cast<float>(i)),
              styled(color), lines[i]);
}

void row_separator() {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  if (w->SkipItems) return;
  const ImRect bb(w->DC.CursorPos, w->DC.CursorPos + ImVec2(kRowSeparatorWidth, frame_height()));
  ImGui::ItemSize(bb.GetSize());
  if (!ImGui::ItemAdd(bb, 0)) return;
  const float x = IM_FLOOR(bb.Min.x);
  fill_line(w->DrawList, ImVec2(x, bb.Min.y), ImVec2(x + kRowSeparatorWidth, bb.Max.y),
            styled(kNonInteractiveOutline));
}

void horizontal_separator() {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  if (w->SkipItems) return;
  const float width = std::max(ImGui::GetContentRegionAvail().x, 0.0f);
  const ImRect bb(w->DC.CursorPos, w->DC.CursorPos + ImVec2(width, kHorizontalSeparatorSpace));
  // Zero width for the layout: the line follows the menu's width, never sets it.
  ImGui::ItemSize(ImVec2(0.0f, kHorizontalSeparatorSpace));
  if (!ImGui::ItemAdd(bb, 0)) return;
  const float y = IM_FLOOR(bb.GetCenter().y);
  fill_line(w->DrawList, ImVec2(bb.Min.x, y), ImVec2(bb.Max.x, y + kSeparatorWidth),
            styled(kNonInteractiveOutline));
}

void hover_text(std::string_view text) {
  if (!ImGui::IsItemHovered()) return;
  push_unframed_popup();
  ImGui::BeginTooltip();
  pop_unframed_popup();
  paint_popup_frame();
  label(text);
  ImGui::EndTooltip();
}

bool begin_context_menu() {
  push_unframed_popup();
  const bool open = ImGui::BeginPopupContextItem();
  pop_unframed_popup();
  if (open) paint_popup_frame();
  return open;
}

void end_popup() { ImGui::EndPopup(); }

bool last_item_has_id() { return ImGui::GetItemID() != 0; }

ListRow list_row(const void* key, ImVec2 size) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const ImGuiID id = w->GetID(key);
  const ImRect bb(w->DC.CursorPos, ImVec2(w->DC.CursorPos.x + size.x, w->DC.CursorPos.y + size.y));
  ImGui::ItemSize(bb.GetSize());
  ListRow row;
  row.min = bb.Min;
  row.max = bb.Max;
  if (!add_focusable_item(bb.Min, bb.Max, id)) return row;
  row.visible = true;
  bool held = false;
  row.clicked = ImGui::ButtonBehavior(bb, id, &row.hovered, &held);
  row.focused = has_keyboard_focus(id);
  return row;
}

bool window_draws_items() { return !ImGui::GetCurrentWindow()->SkipItems; }

bool begin_scroll_area(const char* id, float content_height, ImGuiWindowFlags flags) {
  // As BeginChild sizes it, and as ImGui measures content (whole points).
  const float height = std::max(ImGui::GetContentRegionAvail().y, kMinChildHeight);
  const float content = std::floor(content_height);
  flags |= content > height ? ImGuiWindowFlags_AlwaysVerticalScrollbar
                            : ImGuiWindowFlags_NoScrollbar;
  // The scroll bar's grab too is sized from this frame's content.
  ImGui::SetNextWindowContentSize(ImVec2(0.0f, content));
  return ImGui::BeginChild(id, ImVec2(0.0f, 0.0f), false, flags);
}

void panel_edge(ImVec2 min, ImVec2 max) {
  fill_line(ImGui::GetBackgroundDrawList(ImGui::GetMainViewport()), min, max, kSeparator);
}

void vertical_space(float pt) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  if (w->SkipItems) return;
  const float y = w->DC.CursorPosPrevLine.y + w->DC.PrevLineSize.y + pt;
  w->DC.CursorPos = ImVec2(line_start_x(w), y);
  w->DC.CursorPosPrevLine.y = y;
  w->DC.PrevLineSize.y = 0.0f;
  w->DC.CurrLineSize.y = 0.0f;
  w->DC.CursorMaxPos.y = std::max(w->DC.CursorMaxPos.y, y);
}

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

Row begin_row(bool wrap) {
  Row r;
  r.wrap = wrap;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  r.left = at.x;
  r.right = at.x + ImGui::GetContentRegionAvail().x;
  r.top = at.y;
  r.line_height = frame_height();
  r.bottom = at.y;
  r.next_x = at.x;
  r.right_x = r.right;
  return r;
}

void row_next(Row& row, float item_width) { row_next(row, ImVec2(item_width, row.line_height)); }

void row_next(Row& row, ImVec2 item_size) {
  const ImVec2 gap = ImGui::GetStyle().ItemSpacing;
  float x = row.left_started ? row.next_x + gap.x : row.left;
  if (row.first) {
    row.bottom = row.top + row.line_height;
  } else if (row.left_started && row.wrap && x + item_size.x > row.right) {
    row.top = IM_FLOOR(row.bottom + gap.y);
    row.bottom = row.top + row.line_height;
    x = row.left;
  }
  row.first = false;
  row.left_started = true;
  row.bottom = std::max(row.bottom, row.top + item_size.y);
  row.next_x = x + item_size.x;
  const float y = row.top + std::max(0.0f, (row.line_height - item_size.y) * 0.5f);
  ImGui::SetCursorScreenPos(ImVec2(IM_FLOOR(x), IM_FLOOR(y)));
}

void row_next_from_right(Row& row, ImVec2 item_size) {
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  row.right_x -= item_size.x + (row.right_first ? 0.0f : gap);
  row.right_first = false;
  if (row.first) {
    // A row with items on the right only still has its line.
    row.first = false;
    row.next_x = row.left;
    row.bottom = row.top + row.line_height;
  }
  row.bottom = std::max(row.bottom, row.top + item_size.y);
  const float y = row.top + std::max(0.0f, (row.line_height - item_size.y) * 0.5f);
  ImGui::SetCursorScreenPos(ImVec2(IM_FLOOR(row.right_x), IM_FLOOR(y)));
}

void end_row(const Row& row) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const float bottom = row.first ? row.top : row.bottom;
  w->DC.CursorPosPrevLine = ImVec2(row.left, bottom);
  w->DC.PrevLineSize.y = 0.0f;
  w->DC.CurrLineSize.y = 0.0f;
  w->DC.CursorPos = ImVec2(line_start_x(w), IM_FLOOR(bottom + ImGui::GetStyle().ItemSpacing.y));
  w->DC.CursorMaxPos.y = std::max(w->DC.CursorMaxPos.y, bottom);
}

void push_row_clip_before_right_items(const Row& row) {
  const float limit = row.right_first ? row.right : row.right_x - ImGui::GetStyle().ItemSpacing.x;
  const ImVec2 clip_min = ImGui::GetWindowDrawList()->GetClipRectMin();
  const ImVec2 clip_max = ImGui::GetWindowDrawList()->GetClipRectMax();
  ImGui::PushClipRect(ImVec2(clip_min.x, clip_min.y), ImVec2(IM_FLOOR(limit), clip_max.y), true);
}

void pop_row_clip() { ImGui::PopClipRect(); }

bool row_button(Row& row, std::string_view text, bool enabled) {
  row_next(row, button_size(text));
  return button(text, enabled);
}

bool row_selectable(Row& row, std::string_view text, bool selected) {
  row_next(row, button_size(text));
  return selectable_button(text, selected);
}

void row_label(Row& row, std::string_view text, Rgba color, float size_pt) {
  row_next(row, label_size(text, size_pt));
  label(text, color, size_pt);
}

void row_separator(Row& row) {
  row_next(row, ImVec2(kRowSeparatorWidth, frame_height()));
  row_separator();
}

ImVec2 button_size(std::string_view text) {
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  const ImVec2 ts = text_size(kBodyPt, text);
  return ImVec2(ts.x + 2.0f * pad.x, ts.y + 2.0f * pad.y);
}

ImVec2 label_size(std::string_view text, float size_pt) { return text_size(size_pt, text); }

bool underlay_region(const char* id, ImVec2 size) {
  const ImGuiButtonFlags flags = ImGuiButtonFlags_MouseButtonLeft |
                                 ImGuiButtonFlags_MouseButtonRight |
                                 ImGuiButtonFlags_AllowItemOverlap;
  const bool pressed = ImGui::InvisibleButton(id, size, flags);
  ImGui::SetItemAllowOverlap();
  return pressed;
}

float frame_height() { return line_height(kBodyPt) + 2.0f * ImGui::GetStyle().FramePadding.y; }

}  // namespace app::ui
