// Writing text into the grid, clearing, invalidating and scrolling.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "platform/clock.h"

namespace orvane::console {

// Writes text into the grid at the cursor and keeps the cursor inside the region. WriteChar stores
// or interprets each byte, and NormaliseCursor wraps at the right edge, backs up at the left edge
// and scrolls the region through ScrollRect when the cursor passes the bottom. WriteString, Printf
// and ClearRect write with the per-byte refresh off and refresh once at the end when autoRefresh_
// is on. Invalidate and RedrawAll mark cells dirty and ask the driver to repaint. ScrollRect
// counts scrolls, pauses periodically and moves cell contents within a rectangle.
void Console::WriteChar(unsigned char byte, bool refresh) {
  ScopedConsoleLock hold(lock_);
  // The driver hears of single bytes only for refreshing writes; WriteString reports the whole
  // string instead.
  if (refresh && outputDriver_) outputDriver_->OnCharWritten(byte);
  switch (byte) {
    case 0x07:
      if (outputDriver_) outputDriver_->Beep();
      // A bell changes no cell, so nothing is repainted.
      refresh = false;
      break;
    case 0x08:
      // The cursor may reach −1 here; NormaliseCursor then moves it to the last column of the row
      // above.
      --cursorX_;
      break;
    case 0x09: {
      const int lastColumn = regionRight_ - regionLeft_;
      // This is the next multiple of the tab width: with width 8, cursor 5 gives stop 8 (three
      // spaces), and cursor 8 gives 16.
      const int stop = (cursorX_ / tabWidth_ + 1) * tabWidth_;
      for (int x = cursorX_; x < stop; ++x) {
        const bool inLastColumn = cursorX_ == lastColumn;
        WriteChar(' ', false);
        // The space written in the last column wraps the cursor, and the loop stops there so the
        // tab does not go on filling the next row.
        if (inLastColumn) break;
      }
      break;
    }
    case 0x0A:
      cursorX_ = 0;
      ++cursorY_;
      break;
    case 0x0D:
      cursorX_ = 0;
      break;
    default: {
      Cell& cell = rows_[regionTop_ + cursorY_][regionLeft_ + cursorX_];
      cell.character = byte;
      cell.colors = colors_;
      cell.dirty = 1;
      ++cursorX_;
      break;
    }
  }
  NormaliseCursor(refresh);
  // The whole region is refreshed, not just the written cell.
  if (refresh) DriverRefresh(regionLeft_, regionTop_, regionRight_, regionBottom_);
}

void Console::NormaliseCursor(bool refresh) {
  const int lastColumn = regionRight_ - regionLeft_;
  const int lastRow = regionBottom_ - regionTop_;
  if (cursorX_ > lastColumn) {
    cursorX_ = 0;
    ++cursorY_;
  }
  // At row 0 the cursor stays on that row, moved to its last column.
  if (cursorX_ < 0) {
    cursorX_ = lastColumn;
    if (cursorY_ > 0) --cursorY_;
  }
  if (cursorY_ < 0) cursorY_ = 0;
  if (cursorY_ > lastRow) {
    cursorY_ = lastRow;
    const int left = regionLeft_, top = regionTop_, right = regionRight_, bottom = regionBottom_;
    // Give up this call's level of the lock for the scroll; a caller holding more keeps it.
    lock_.Unlock();
    ScrollRect(0, -1, left, top, right, bottom);
    lock_.Lock();
    // Only the new bottom row needs painting after the scroll.
    if (refresh) DriverRefresh(regionLeft_, regionBottom_, regionRight_, regionBottom_);
  }
}

void Console::WriteString(const char* text) {
  bool autoRefresh;
  {
    ScopedConsoleLock hold(lock_);
    if (outputDriver_) outputDriver_->OnStringWritten(text);
    // The per-byte refresh is off; a single Refresh follows once the lock is released.
    for (const char* p = text; *p; ++p) WriteChar(static_cast<unsigned char>(*p), false);
    autoRefresh = autoRefresh_;
  }
  if (autoRefresh) Refresh();
}

void Console::Printf(const char* format, ...) {
  int size;
  {
    ScopedConsoleLock hold(lock_);
    size = messageSize_;
  }
  // The buffer holds messageSize_ bytes; vsnprintf truncates longer output.
  char* buffer = static_cast<char*>(allocator_.Allocate(static_cast<std::size_t>(size)));
  if (!buffer) return;
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, static_cast<std::size_t>(size), format, args);
  va_end(args);
  // On a formatting error an empty string is written.
  if (n < 0) buffer[0] = '\0';
  buffer[size - 1] = '\0';
  WriteString(buffer);
  allocator_.Free(buffer);
}

void Console::ClearRect(int x1, int y1, int x2, int y2) {
  bool autoRefresh;
  {
    ScopedConsoleLock hold(lock_);
    ClampAndOrder(x1, y1, x2, y2);
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) BlankCell(rows_[y][x]);
    autoRefresh = autoRefresh_;
  }
  if (autoRefresh) Refresh();
}

void Console::ClearRegion() {
  int left, top, right, bottom;
  {
    ScopedConsoleLock hold(lock_);
    left = regionLeft_;
    top = regionTop_;
    right = regionRight_;
    bottom = regionBottom_;
  }
  ClearRect(left, top, right, bottom);
  // The cursor goes home after the region is cleared.
  GotoXY(0, 0);
}

void Console::Invalidate(int x1, int y1, int x2, int y2) {
  OutputDriver* driver;
  {
    ScopedConsoleLock hold(lock_);
    ClampAndOrder(x1, y1, x2, y2);
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) rows_[y][x].dirty = 1;
    driver = outputDriver_;
  }
  // The driver receives the clipped and ordered rectangle.
  if (driver) driver->Refresh(x1, y1, x2, y2);
}

void Console::RedrawAll() {
  int w, h;
  {
    ScopedConsoleLock hold(lock_);
    w = width_;
    h = height_;
  }
  Invalidate(0, 0, w - 1, h - 1);
}

void Console::Refresh() {
  ScopedConsoleLock hold(lock_);
  DriverRefresh(regionLeft_, regionTop_, regionRight_, regionBottom_);
}

unsigned Console::ScrollCount() {
  ScopedConsoleLock hold(lock_);
  return scrollCount_;
}

void Console::ScrollRect(int dx, int dy, int x1, int y1, int x2, int y2) {
  bool pause;
  int pauseMs;
  {
    ScopedConsoleLock hold(lock_);
    ++scrollCount_;
    // With the defaults (period 5, pause 10 ms), every fifth scroll sleeps 10 ms.
    pause = scrollPausePeriod_ != 0 && scrollCount_ % scrollPausePeriod_ == 0;
    pauseMs = scrollPauseMs_;
  }
  // Bounds the speed of continuous scrolling.
  if (pause) platform::SleepMs(static_cast<std::uint32_t>(pauseMs));

  ScopedConsoleLock hold(lock_);
  // Bring the screen up to date, without a cursor mark, before its contents are moved.
  const bool visible = cursorVisible_;
  // The cursor is hidden for this refresh, so the driver's scroll moves no cursor mark across the
  // screen.
  cursorVisible_ = false;
  DriverRefresh(regionLeft_, regionTop_, regionRight_, regionBottom_);
  cursorVisible_ = visible;

  ClampAndOrder(x1, y1, x2, y2);
  // A shift beyond the rectangle blanks all of it, whatever its size; keep the sums in range.
  dx = std::clamp(dx, -(x2 - x1 + 1), x2 - x1 + 1);
  dy = std::clamp(dy, -(y2 - y1 + 1), y2 - y1 + 1);

  if (x1 == 0 && y1 == 0 && x2 == width_ - 1 && y2 == height_ - 1 && dx == 0 && dy == -1) {
    // Whole grid up one line: rotate the row table and blank the new last row.
    Cell* first = rows_[0];
    // Only row pointers move; each row block keeps its cells and changes position in the table.
    std::memmove(rows_, rows_ + 1, sizeof(Cell*) * static_cast<std::size_t>(height_ - 1));
    rows_[height_ - 1] = first;
    for (int x = 0; x < width_; ++x) BlankCell(first[x]);
    // Without a driver scroll the screen keeps the old rows: repaint everything instead.
    if (!autoRefresh_)
      for (int y = 0; y < height_ - 1; ++y)
        for (int x = 0; x < width_; ++x) rows_[y][x].dirty = 1;
  } else {
    // Every cell in the rectangle is marked for repaint before the move.
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) rows_[y][x].dirty = 1;
    // The loop runs from the side the contents move toward, so each source is read before it is
    // overwritten; dy = +1 runs bottom-up.
    const int yStart = dy > 0 ? y2 : y1, yEnd = dy > 0 ? y1 - 1 : y2 + 1, yStep = dy > 0 ? -1 : 1;
    const int xStart = dx > 0 ? x2 : x1, xEnd = dx > 0 ? x1 - 1 : x2 + 1, xStep = dx > 0 ? -1 : 1;
    for (int y = yStart; y != yEnd; y += yStep) {
      for (int x = xStart; x != xEnd; x += xStep) {
        Cell& source = rows_[y][x];
        const int tx = x + dx, ty = y + dy;
        if (tx >= x1 && tx <= x2 && ty >= y1 && ty <= y2) {
          Cell& target = rows_[ty][tx];
          if (target.character != source.character || !(target.colors == source.colors))
            target.dirty = 1;
          target.character = source.character;
          target.colors = source.colors;
        }
        // A source is blanked when it lies in the strip the shift leaves behind: dy = −1 over rows
        // 0 to 24 blanks only row 24.
        if (x < x1 + dx || x > x2 + dx || y < y1 + dy || y > y2 + dy) BlankCell(source);
      }
    }
  }
  // The driver scrolls the screen only with auto-refresh on; otherwise the repaint comes from the
  // dirty flags.
  if (autoRefresh_ && outputDriver_) outputDriver_->Scroll(dx, dy, x1, y1, x2, y2);
}

}  // namespace orvane::console
