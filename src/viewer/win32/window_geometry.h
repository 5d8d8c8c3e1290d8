// The arithmetic of the window's size and scroll bars, kept apart from the window messages so
// it can be checked on its own: snapping a window being dragged to whole cells, the grid that
// fits a (maximized) client area, and scroll-bar ranges that fit the system's 32-bit positions.
#pragma once
#include <cstdint>

#include "viewer/window_services.h"

namespace orvane::viewer::win32 {

// A window rectangle in screen pixels (right and bottom exclusive, as the system's RECT).
using PixelRect = WindowRect;

// The edge or corner being dragged (the system's WMSZ_* numbers).
enum SizingEdge : int {
  kEdgeLeft = 1,
  kEdgeRight = 2,
  kEdgeTop = 3,
  kEdgeTopLeft = 4,
  kEdgeTopRight = 5,
  kEdgeBottom = 6,
  kEdgeBottomLeft = 7,
  kEdgeBottomRight = 8,
};

// What the window's frame adds to its client area, and the size of one cell.
struct CellFrame {
  int cellWidth = 8;
  int cellHeight = 16;
  int frameWidth = 0;   // window width minus client width
  int frameHeight = 0;  // window height minus client height (caption, menu, bars included)
};

// The proposed rectangle with its dragged edges moved so that the client area holds whole
// cells, at least kMinWindowColumns x kMinWindowRows; the edges not dragged stay in place.
PixelRect SnapSizingRect(int edge, const PixelRect& proposed, const CellFrame& frame);

// The grid for a client area: enough cells to cover it (a partial cell counts as one), except
// that a last row cut off by more than 2 pixels, or a last column cut off by more than 1 pixel,
// is dropped and its fit flag set, so the strip is filled instead. A maximized window and a
// restored one whose size is not a whole number of cells (snapped, tiled, or sized by another
// program) are treated alike, so the bottom bar and the last column always show whole.
struct GridFit {
  int columns = 0;
  int rows = 0;
  bool extraColumn = false;
  bool extraRow = false;
  friend bool operator==(const GridFit&, const GridFit&) = default;
};
GridFit FitGridToClient(int clientWidth, int clientHeight, int cellWidth, int cellHeight);

// A scroll bar in the system's signed 32-bit units. Ranges beyond that are divided by
// 2^shift (every value shifted right alike), so a file of any line count keeps a working thumb.
struct SystemScrollBar {
  bool enabled = false;
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::uint32_t page = 0;
  std::int32_t position = 0;
  unsigned shift = 0;
  friend bool operator==(const SystemScrollBar&, const SystemScrollBar&) = default;
};
SystemScrollBar ToSystemScrollBar(const ScrollBarInfo& bar);

// The viewer's 0-based line (or column) for a thumb dragged to trackPosition of a bar scaled
// by shift: the 1-based position scaled back, minus one, never below 0.
std::uint64_t ThumbTarget(std::int32_t trackPosition, unsigned shift);

}  // namespace orvane::viewer::win32
