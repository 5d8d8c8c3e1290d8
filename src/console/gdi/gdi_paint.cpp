// Painting of the GDI output driver: dirty cells in runs of equal colours, the blinking cursor
// bar, and pixel scrolling with the dirty bookkeeping that goes with it.
#include <algorithm>

#include "console/gdi/gdi_output_driver.h"
#include "console/wide_cells.h"

namespace orvane::console {

namespace {

// Runs break where the foreground, the background or the attribute's low byte changes.
bool SameRunColors(const CellColors& a, const CellColors& b) {
  return a.foreground == b.foreground && a.background == b.background &&
         (a.attribute & 0xFF) == (b.attribute & 0xFF);
}

}  // namespace

HDC GdiOutputDriver::AcquireDc(bool* obtained) {
  if (paintDc_) {
    *obtained = false;
    return paintDc_;
  }
  *obtained = true;
  return GetDC(GetWindow());  // the screen while there is no window yet
}

void GdiOutputDriver::ReleaseAcquiredDc(HDC dc, bool obtained) {
  if (obtained && dc) ReleaseDC(GetWindow(), dc);
}

void GdiOutputDriver::EnsureRunBuffer(int width) {
  if (wideMode_) {
    const std::size_t units = static_cast<std::size_t>(width) + 2;  // 2 × width + 4 bytes
    if (wideBuffer_.size() < units) wideBuffer_.resize(units);
  } else {
    const std::size_t bytes = static_cast<std::size_t>(width) + 2;
    if (narrowBuffer_.size() < bytes) narrowBuffer_.resize(bytes);
  }
}

void GdiOutputDriver::AppendToRun(Run& run, std::uint16_t character) {
  if (wideMode_)
    wideBuffer_[static_cast<std::size_t>(run.length)] = static_cast<WCHAR>(character);
  else
    narrowBuffer_[static_cast<std::size_t>(run.length)] = static_cast<char>(character & 0xFF);
  ++run.length;
}

void GdiOutputDriver::DrawRun(HDC dc, int y, const Run& run) {
  if (run.length <= 0 || run.start < 0 || run.start >= console_->Width()) return;
  HGDIOBJ previous =
      SelectObject(dc, (run.colors.attribute & 0xFF) != 0 ? underlinedFont_ : normalFont_);
  SetTextColor(dc, run.colors.foreground);
  SetBkColor(dc, run.colors.background);
  const int px = run.start * cellWidth_;
  const int py = y * cellHeight_;
  if (wideMode_)
    TextOutW(dc, px, py, wideBuffer_.data(), run.length);
  else
    TextOutA(dc, px, py, narrowBuffer_.data(), run.length);
  SelectObject(dc, previous);
}

void GdiOutputDriver::DrawCluster(HDC dc, int y, int x, int cells) {
  const Cell* cell = console_->CellAt(x, y);
  HGDIOBJ previous = SelectObject(dc, (cell->colors.attribute & 0xFF) != 0 ? underlinedFont_ : normalFont_);
  SetTextColor(dc, cell->colors.foreground);
  SetBkColor(dc, cell->colors.background);
  WCHAR units[2];
  int count = 0;
  units[count++] = static_cast<WCHAR>(cell->character);
  // The filler is no glyph: only the character itself is drawn, into both cells.
  const std::uint16_t right = cells == 2 ? console_->CellAt(x + 1, y)->character : engine::kWideFiller;
  if (right != engine::kWideFiller) units[count++] = static_cast<WCHAR>(right);
  RECT box = {x * cellWidth_, y * cellHeight_, (x + cells) * cellWidth_, (y + 1) * cellHeight_};
  ExtTextOutW(dc, box.left, box.top, ETO_OPAQUE | ETO_CLIPPED, &box, units, static_cast<UINT>(count), nullptr);

  // Each mark over it, clipped to its cells. Without shaping GDI places a mark after the
  // character: one the font gives no advance draws itself back over the character from there;
  // one with an advance of its own is centred over the cells instead.
  SIZE base{};
  GetTextExtentPoint32W(dc, units, count, &base);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const auto& marks = cell->character.marks;
  for (std::size_t i = 0; i < marks.size() && marks[i]; ++i) {
    const bool pair = engine::IsHighSurrogate(marks[i]) && i + 1 < marks.size() && engine::IsLowSurrogate(marks[i + 1]);
    const WCHAR mark[2] = {static_cast<WCHAR>(marks[i]), static_cast<WCHAR>(pair ? marks[i + 1] : 0)};
    const int length = pair ? 2 : 1;
    if (pair) ++i;
    SIZE size{};
    GetTextExtentPoint32W(dc, mark, length, &size);
    const int at = size.cx == 0 ? box.left + base.cx : box.left + (box.right - box.left - size.cx) / 2;
    ExtTextOutW(dc, at, box.top, ETO_CLIPPED, &box, mark, static_cast<UINT>(length), nullptr);
  }
  SetBkMode(dc, oldMode);
  SelectObject(dc, previous);
}

void GdiOutputDriver::PaintRow(HDC dc, int y, int x1, int x2) {
  const int width = console_->Width();
  Cell* row = console_->CellAt(0, y);
  if (wideMode_) {
    // A two-cell character is drawn whole: when either half must be painted, both are.
    if (x1 > 0 && HalfAt(row, x1, width) == CellHalf::kRight) --x1;
    if (x2 + 1 < width && HalfAt(row, x2, width) == CellHalf::kLeft) ++x2;
    for (int x = x1; x < x2; ++x)
      if (HalfAt(row, x, width) == CellHalf::kLeft && (row[x].dirty || row[x + 1].dirty))
        row[x].dirty = row[x + 1].dirty = 1;
  }
  Run run{x1, 0, row[x1].colors};
  for (int x = x1; x <= x2; ++x) {
    Cell* cell = row + x;
    if (!cell->dirty) {
      DrawRun(dc, y, run);
      run.start = x + 1;
      run.length = 0;
      continue;
    }
    const CellHalf half = wideMode_ ? HalfAt(row, x, width) : CellHalf::kSingle;
    if (half == CellHalf::kSingle && cell->character.HasMarks() && wideMode_) {
      DrawRun(dc, y, run);
      DrawCluster(dc, y, x, 1);
      cell->dirty = 0;
      run = Run{x + 1, 0, x + 1 < width ? row[x + 1].colors : cell->colors};
      continue;
    }
    if (half == CellHalf::kLeft) {
      DrawRun(dc, y, run);
      DrawCluster(dc, y, x, 2);
      cell->dirty = row[x + 1].dirty = 0;
      ++x;
      run = Run{x + 1, 0, x + 1 < width ? row[x + 1].colors : cell->colors};
      continue;
    }
    if (!SameRunColors(cell->colors, run.colors)) {
      DrawRun(dc, y, run);
      run = Run{x, 0, cell->colors};
    }
    std::uint16_t c = cell->character;
    if (half == CellHalf::kOrphan) c = c == engine::kWideFiller ? ' ' : 0xFFFD;
    AppendToRun(run, c);
    cell->dirty = 0;
  }
  DrawRun(dc, y, run);
}

void GdiOutputDriver::Refresh(int x1, int y1, int x2, int y2) {
  if (!console_) return;
  ScopedConsoleLock hold(console_->Lock());
  // The selection is shown by painting its cells with inverted colours; the grid is inverted
  // for the duration of this call only and its dirty flags are left alone.
  const bool inverted = selecting_;
  if (inverted) InvertSelection();
  const int w = console_->Width();
  const int h = console_->Height();
  x1 = std::clamp(x1, 0, w - 1);
  x2 = std::clamp(x2, 0, w - 1);
  y1 = std::clamp(y1, 0, h - 1);
  y2 = std::clamp(y2, 0, h - 1);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  Cell* cursorCell = console_->CellAt(console_->AbsoluteCursorX(), console_->AbsoluteCursorY());
  cursorCell->dirty = 1;

  bool obtained = false;
  HDC dc = AcquireDc(&obtained);
  if (dc) {
    EnsureRunBuffer(w);
    for (int y = y1; y <= y2; ++y) {
      if (console_->AnyDirty(x1, y, x2, y)) PaintRow(dc, y, x1, x2);
    }
    DrawCursorOn(dc);
  }
  // Repainted by the next refresh, which thereby removes a bar left behind by a moved cursor.
  cursorCell->dirty = 1;
  ReleaseAcquiredDc(dc, obtained);
  if (inverted) InvertSelection();
}

void GdiOutputDriver::DrawCursor() {
  if (!console_) return;
  ScopedConsoleLock hold(console_->Lock());
  bool obtained = false;
  HDC dc = AcquireDc(&obtained);
  if (!dc) return;
  DrawCursorOn(dc);
  ReleaseAcquiredDc(dc, obtained);
}

void GdiOutputDriver::DrawCursorOn(HDC dc) {
  const ColorRef color = console_->GetColors().foreground;
  HPEN pen = CreatePen(PS_SOLID, 0, color);
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);

  const int x = console_->AbsoluteCursorX();
  const int y = console_->AbsoluteCursorY();
  const Cell* cell = console_->CellAt(x, y);
  EnsureRunBuffer(console_->Width());
  Run run{x, 0, cell->colors};
  AppendToRun(run, cell->character);
  DrawRun(dc, y, run);

  if (console_->GetCursorVisible() &&
      (GetTickCount() / static_cast<DWORD>(blinkPeriod_)) % 2 == 1) {
    // A bar over the bottom quarter of the cell, inclusive of its last pixel row and column.
    Rectangle(dc, x * cellWidth_, (y + 1) * cellHeight_ - cellHeight_ / 4, (x + 1) * cellWidth_,
              (y + 1) * cellHeight_);
  }

  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

void GdiOutputDriver::Scroll(int dx, int dy, int x1, int y1, int x2, int y2) {
  // While a selection is shown the grid moves without the pixels; ending the selection
  // repaints everything.
  if (!console_ || selecting_) return;
  ScopedConsoleLock hold(console_->Lock());
  const int w = console_->Width();
  const int h = console_->Height();
  RECT area = {x1 * cellWidth_, y1 * cellHeight_, (x2 + 1) * cellWidth_, (y2 + 1) * cellHeight_};
  RECT update = {};
  const int moved = ScrollWindowEx(GetWindow(), dx * cellWidth_, dy * cellHeight_, &area, &area,
                                   nullptr, &update, 0);

  auto markDirty = [&](int ax, int ay, int bx, int by, std::uint8_t value) {
    for (int y = std::max(ay, 0); y <= std::min(by, h - 1); ++y)
      for (int x = std::max(ax, 0); x <= std::min(bx, w - 1); ++x)
        console_->CellAt(x, y)->dirty = value;
  };
  markDirty(x1, y1, x2, y2, 1);
  if (moved == ERROR) return;  // no pixels moved: everything in the rectangle is repainted

  // Cells that received moved pixels already show what the grid holds.
  const int cx1 = dx <= 0 ? x1 : x1 + dx;
  const int cx2 = dx <= 0 ? x2 + dx : x2;
  const int cy1 = dy <= 0 ? y1 : y1 + dy;
  const int cy2 = dy <= 0 ? y2 + dy : y2;
  markDirty(cx1, cy1, cx2, cy2, 0);
  // A cursor bar the blink timer drew before the move travelled with the pixels.
  markDirty(console_->AbsoluteCursorX() + dx, console_->AbsoluteCursorY() + dy,
            console_->AbsoluteCursorX() + dx, console_->AbsoluteCursorY() + dy, 1);
  if (!IsRectEmpty(&update)) {
    markDirty(update.left / cellWidth_, update.top / cellHeight_, update.right / cellWidth_ - 1,
              update.bottom / cellHeight_ - 1, 1);
  }
}

}  // namespace orvane::console
