// Console construction, grid, region, cursor and the drivers.
#include "console/console.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "platform/clock.h"
#include "platform/message_box.h"

namespace orvane::console {

// Holds the console's grid, region, cursor and driver hookup. The constructor builds the grid
// through Resize, sizes the input queue and sets the region to the whole grid. Most accessors take
// the recursive console lock just for the one field they read or write. Resize builds a new table
// of separately allocated rows before it frees the old one, then resets the region and the cursor.
// Drivers are attached under the lock, but OnResized and RedrawAll run only after it is released.
// RouteMessage offers every host message to both drivers.
Console::Console(WindowHandle window, int columns, int rows) : window_(window) {
  if (!Resize(columns, rows, true)) {
    platform::ShowErrorMessage(kConsoleAllocationText, kConsoleAllocationCaption);
    throw std::runtime_error(kConsoleFailureException);
  }
  // A 1024-byte ring holds at most 1023 bytes, because one slot always stays free to tell full
  // from empty.
  ResetInput(1024);
  controlKeyCommands_ = true;
  lastInputTime_ = platform::TickCount();
  // The region covers the whole grid; for 80 × 25 its corners are (0, 0) and (79, 24), with the
  // cursor at home.
  SetRegion(0, 0, width_ - 1, height_ - 1);
}

Console::~Console() {
  ScopedConsoleLock hold(lock_);  // waits for a painter on another thread to finish
  FreeGrid();
  allocator_.Free(inputBuffer_);
  inputBuffer_ = nullptr;
}

void Console::FreeGrid() {
  // rows_ is null when no grid was ever made; each row block is freed before the table that points
  // to them.
  if (rows_) {
    for (int y = 0; y < height_; ++y) allocator_.Free(rows_[y]);
    allocator_.Free(rows_);
  }
  // Cleared so that a second FreeGrid, as in the destructor after a resize, frees nothing twice.
  rows_ = nullptr;
}

void Console::BlankCell(Cell& cell) const {
  // Assigning the unit through CellText also clears any combining marks left from the cell's last
  // character.
  cell.character = 0x20;
  cell.dirty = 1;
  cell.colors = colors_;
}

void Console::ClampToGrid(int& x, int& y) const {
  // For example, on an 80-wide grid x = −5 becomes 0 and x = 200 becomes 79.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
}

void Console::ClampAndOrder(int& x1, int& y1, int& x2, int& y2) const {
  ClampToGrid(x1, y1);
  ClampToGrid(x2, y2);
  // Ordered corners let every loop run from x1 to x2: on 80 × 25, (70, 20, 5, 3) becomes (5, 3,
  // 70, 20).
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
}

void Console::DriverRefresh(int x1, int y1, int x2, int y2) {
  // With no output driver nothing is painted, but the dirty flags stay set.
  if (outputDriver_) outputDriver_->Refresh(x1, y1, x2, y2);
}

// --- drivers

bool Console::SetOutputDriver(OutputDriver* driver) {
  if (!driver) return false;
  {
    ScopedConsoleLock hold(lock_);
    // The driver is stored before Attach runs, so it stays set even when Attach returns false.
    outputDriver_ = driver;
    driver->SetWindow(window_);
    if (!driver->Attach(this)) return false;
  }
  // Called after the lock scope ends. It marks every cell dirty and asks the new driver to paint
  // the whole grid.
  RedrawAll();
  return true;
}

bool Console::SetInputDriver(InputDriver* driver) {
  if (!driver) return false;
  ScopedConsoleLock hold(lock_);
  inputDriver_ = driver;
  driver->SetWindow(window_);
  // An input driver paints nothing, so no redraw follows its attachment.
  return driver->Attach(this);
}

OutputDriver* Console::GetOutputDriver() {
  ScopedConsoleLock hold(lock_);
  return outputDriver_;
}

InputDriver* Console::GetInputDriver() {
  ScopedConsoleLock hold(lock_);
  return inputDriver_;
}

bool Console::RouteMessage(MessageCode message, MessageWParam wParam, MessageLParam lParam) {
  // Each getter takes and releases the lock, so the handlers below run without it held.
  OutputDriver* out = GetOutputDriver();
  InputDriver* in = GetInputDriver();
  bool handled = false;
  if (out) handled = out->HandleMessage(message, wParam, lParam);
  // Both drivers see every message, output first; the result is true when either one handles it.
  if (in && in->HandleMessage(message, wParam, lParam)) handled = true;
  return handled;
}

// --- grid

bool Console::Resize(int columns, int rows, bool notify) {
  // For example, 9 × 40 is refused here before any lock or allocation.
  if (columns < kMinSize || rows < kMinSize) return false;
  // Beyond any screen; refusing keeps the byte counts far from overflow on 32-bit systems.
  if (columns > kMaxSide || rows > kMaxSide ||
      static_cast<std::int64_t>(columns) * rows > kMaxCells)
    return false;
  // The lock is taken by hand rather than scoped, because it must be released before OnResized;
  // every early return below unlocks first.
  lock_.Lock();
  if (sizeLocked_ || (outputDriver_ && !outputDriver_->CanResize(columns, rows))) {
    lock_.Unlock();
    return false;
  }
  // Build the new grid first so that running out of memory leaves the old one in place.
  Cell** table = static_cast<Cell**>(allocator_.Allocate(sizeof(Cell*) * rows));
  // The loop stops at the first row that fails to allocate.
  bool complete = table != nullptr;
  int built = 0;
  for (; complete && built < rows; ++built) {
    table[built] = static_cast<Cell*>(allocator_.Allocate(sizeof(Cell) * columns));
    if (!table[built]) complete = false;
  }
  // On failure only the new blocks are freed; the old grid, its size, the region and the cursor
  // stay as they were.
  if (!complete) {
    if (table) {
      for (int y = 0; y < built; ++y) allocator_.Free(table[y]);
      allocator_.Free(table);
    }
    lock_.Unlock();
    return false;
  }
  // Every new cell is a space in the current colours, marked dirty.
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) BlankCell(table[y][x]);
  // The old grid goes only now, once the new one is complete.
  FreeGrid();
  rows_ = table;
  width_ = columns;
  height_ = rows;
  // The old region and cursor may lie outside the new size, so both are reset to the whole grid
  // and its origin.
  regionLeft_ = regionTop_ = 0;
  regionRight_ = columns - 1;
  regionBottom_ = rows - 1;
  cursorX_ = cursorY_ = 0;
  OutputDriver* driver = outputDriver_;
  // OnResizing runs under the lock and only when notify is set; OnResized runs after unlocking,
  // whenever a driver exists.
  if (driver && notify) driver->OnResizing();
  lock_.Unlock();
  if (driver) driver->OnResized();
  return true;
}

int Console::Width() {
  ScopedConsoleLock hold(lock_);
  return width_;
}
int Console::Height() {
  ScopedConsoleLock hold(lock_);
  return height_;
}
int Console::RegionLeft() {
  ScopedConsoleLock hold(lock_);
  return regionLeft_;
}
int Console::RegionTop() {
  ScopedConsoleLock hold(lock_);
  return regionTop_;
}
int Console::RegionRight() {
  ScopedConsoleLock hold(lock_);
  return regionRight_;
}
int Console::RegionBottom() {
  ScopedConsoleLock hold(lock_);
  return regionBottom_;
}
int Console::RegionWidthMinus1() {
  ScopedConsoleLock hold(lock_);
  // This is the last relative column: a region from column 5 to column 14 gives 9.
  return regionRight_ - regionLeft_;
}
int Console::RegionHeightMinus1() {
  ScopedConsoleLock hold(lock_);
  return regionBottom_ - regionTop_;
}

Cell* Console::CellAt(int x, int y) {
  ScopedConsoleLock hold(lock_);
  return &rows_[y][x];
}
CellColors Console::CellColorsAt(int x, int y) {
  ScopedConsoleLock hold(lock_);
  return rows_[y][x].colors;
}
std::uint16_t Console::CharAt(int x, int y) {
  ScopedConsoleLock hold(lock_);
  return rows_[y][x].character;
}
bool Console::IsDirty(int x, int y) {
  ScopedConsoleLock hold(lock_);
  return rows_[y][x].dirty != 0;
}

bool Console::AnyDirty(int x1, int y1, int x2, int y2) {
  ScopedConsoleLock hold(lock_);
  // Clipping turns a rectangle wholly off the grid into edge cells: (−5, −5, −1, −1) tests cell
  // (0, 0).
  ClampAndOrder(x1, y1, x2, y2);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (rows_[y][x].dirty) return true;
  return false;
}

void Console::SetForeground(ColorRef color) {
  ScopedConsoleLock hold(lock_);
  colors_.foreground = color;
}
void Console::SetBackground(ColorRef color) {
  ScopedConsoleLock hold(lock_);
  colors_.background = color;
}
void Console::SetAttribute(std::uint32_t attribute) {
  ScopedConsoleLock hold(lock_);
  colors_.attribute = attribute;
}
CellColors Console::GetColors() {
  ScopedConsoleLock hold(lock_);
  return colors_;
}
void Console::SetAutoRefresh(bool on) {
  ScopedConsoleLock hold(lock_);
  autoRefresh_ = on;
}
bool Console::GetAutoRefresh() {
  ScopedConsoleLock hold(lock_);
  return autoRefresh_;
}
void Console::SetCursorVisible(bool on) {
  ScopedConsoleLock hold(lock_);
  cursorVisible_ = on;
}
bool Console::GetCursorVisible() {
  ScopedConsoleLock hold(lock_);
  return cursorVisible_;
}
void Console::SetTabWidth(int n) {
  ScopedConsoleLock hold(lock_);
  tabWidth_ = std::max(n, 1);  // a zero width would make TAB divide by zero
}
int Console::TabWidth() {
  ScopedConsoleLock hold(lock_);
  return tabWidth_;
}
void Console::SetSizeLocked(bool on) {
  ScopedConsoleLock hold(lock_);
  sizeLocked_ = on;
}
void Console::SetMessageSize(int n) {
  ScopedConsoleLock hold(lock_);
  // At least one byte, so Printf's buffer always has room for its NUL.
  messageSize_ = std::max(n, 1);
}

// --- cursor and region

void Console::GotoXY(int x, int y) {
  ScopedConsoleLock hold(lock_);
  // Coordinates are relative to the region: in a region 10 columns wide, x = 50 becomes 9.
  x = std::clamp(x, 0, regionRight_ - regionLeft_);
  y = std::clamp(y, 0, regionBottom_ - regionTop_);
  // Both the old and the new cursor cells are marked dirty, so the painter can erase the old
  // cursor mark and draw the new one.
  rows_[regionTop_ + cursorY_][regionLeft_ + cursorX_].dirty = 1;
  rows_[regionTop_ + y][regionLeft_ + x].dirty = 1;
  cursorX_ = x;
  cursorY_ = y;
  // The driver receives the coordinates relative to the region.
  if (outputDriver_) outputDriver_->OnCursorMoved(x, y);
}

int Console::CursorX() {
  ScopedConsoleLock hold(lock_);
  return cursorX_;
}
int Console::CursorY() {
  ScopedConsoleLock hold(lock_);
  return cursorY_;
}
int Console::AbsoluteCursorX() {
  ScopedConsoleLock hold(lock_);
  return regionLeft_ + cursorX_;
}
int Console::AbsoluteCursorY() {
  ScopedConsoleLock hold(lock_);
  return regionTop_ + cursorY_;
}

void Console::SetRegion(int x1, int y1, int x2, int y2) {
  ScopedConsoleLock hold(lock_);
  ClampAndOrder(x1, y1, x2, y2);
  // The cursor is homed because its old relative position may lie outside the new region.
  cursorX_ = cursorY_ = 0;
  regionLeft_ = x1;
  regionTop_ = y1;
  regionRight_ = x2;
  regionBottom_ = y2;
}

}  // namespace orvane::console
