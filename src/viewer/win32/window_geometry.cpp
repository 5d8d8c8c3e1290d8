/*
 * Pure arithmetic for window sizing and scroll bars: snapping a dragged rectangle to whole cells,
 * fitting a grid to a client area, and scaling 64-bit scroll ranges to the system's signed 32-bit
 * ones and a thumb position back. No function touches a window, and cell sizes below 1 are treated
 * as 1.
 */
#include "viewer/win32/window_geometry.h"

#include <algorithm>
#include <limits>

#include "viewer/viewer.h"

namespace orvane::viewer::win32 {

namespace {

// This is the largest position a signed 32-bit scroll bar can hold, 2^31 - 1.
constexpr std::uint64_t kLargestPosition = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

bool DragsLeft(int edge) { return edge == kEdgeLeft || edge == kEdgeTopLeft || edge == kEdgeBottomLeft; }
bool DragsRight(int edge) { return edge == kEdgeRight || edge == kEdgeTopRight || edge == kEdgeBottomRight; }
bool DragsTop(int edge) { return edge == kEdgeTop || edge == kEdgeTopLeft || edge == kEdgeTopRight; }
bool DragsBottom(int edge) {
  return edge == kEdgeBottom || edge == kEdgeBottomLeft || edge == kEdgeBottomRight;
}

}  // namespace

PixelRect SnapSizingRect(int edge, const PixelRect& proposed, const CellFrame& frame) {
  const int cellWidth = std::max(frame.cellWidth, 1);
  const int cellHeight = std::max(frame.cellHeight, 1);
  // The window's own measure counts both edge pixels.
  const int width = proposed.right - proposed.left + 1;
  const int height = proposed.bottom - proposed.top + 1;
  // With 8x16 cells and a frame 20 pixels wide, a proposed width of 707 gives (707 - 20) / 8 = 85
  // columns and a snapped width of 85 * 8 + 20 = 700. Sizes below the minimum grid are raised to
  // kMinWindowColumns x kMinWindowRows.
  const int columns = std::max((width - frame.frameWidth) / cellWidth, viewer::kMinWindowColumns);
  const int rows = std::max((height - frame.frameHeight) / cellHeight, viewer::kMinWindowRows);
  const int snappedWidth = columns * cellWidth + frame.frameWidth;
  const int snappedHeight = rows * cellHeight + frame.frameHeight;

  PixelRect snapped = proposed;
  // Only dragged edges move, each measured from the opposite edge, which stays where it is. A
  // left-edge drag keeps right fixed and sets left = right - snappedWidth.
  if (DragsLeft(edge)) snapped.left = proposed.right - snappedWidth;
  if (DragsRight(edge)) snapped.right = proposed.left + snappedWidth;
  if (DragsTop(edge)) snapped.top = proposed.bottom - snappedHeight;
  if (DragsBottom(edge)) snapped.bottom = proposed.top + snappedHeight;
  return snapped;
}

GridFit FitGridToClient(int clientWidth, int clientHeight, int cellWidth, int cellHeight) {
  cellWidth = std::max(cellWidth, 1);
  cellHeight = std::max(cellHeight, 1);
  clientWidth = std::max(clientWidth, 0);
  clientHeight = std::max(clientHeight, 0);
  GridFit fit;
  // The grid is rounded up, then shrunk if the cut-off part is too large. With 8-pixel cells, a
  // client 807 wide gives 101 columns: 808 - 807 = 1 is kept. A client 803 wide gives 808 - 803 =
  // 5, so it has 100 columns with extraColumn set.
  fit.columns = (clientWidth + cellWidth - 1) / cellWidth;
  fit.rows = (clientHeight + cellHeight - 1) / cellHeight;
  if (fit.rows * cellHeight - clientHeight > 2) {
    --fit.rows;
    fit.extraRow = true;
  }
  if (fit.columns * cellWidth - clientWidth > 1) {
    --fit.columns;
    fit.extraColumn = true;
  }
  return fit;
}

SystemScrollBar ToSystemScrollBar(const ScrollBarInfo& bar) {
  SystemScrollBar out;
  out.enabled = bar.enabled;
  if (!bar.enabled) return out;
  const std::uint64_t largest = std::max({bar.maximum, bar.minimum, bar.position, bar.page});
  while ((largest >> out.shift) > kLargestPosition) ++out.shift;
  out.minimum = static_cast<std::int32_t>(bar.minimum >> out.shift);
  out.maximum = static_cast<std::int32_t>(bar.maximum >> out.shift);
  out.position = static_cast<std::int32_t>(bar.position >> out.shift);
  // The page is kept at 1 or more, so a page that shifts to 0 still gives the system a usable
  // thumb.
  out.page = static_cast<std::uint32_t>(std::max<std::uint64_t>(bar.page >> out.shift, 1));
  return out;
}

std::uint64_t ThumbTarget(std::int32_t trackPosition, unsigned shift) {
  if (trackPosition <= 0) return 0;
  return (static_cast<std::uint64_t>(trackPosition) << shift) - 1;
}

}  // namespace orvane::viewer::win32
