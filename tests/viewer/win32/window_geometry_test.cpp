// The window's size arithmetic: snapping a dragged frame to whole cells, the grid of a
// maximized client area, and scroll bars for line counts beyond 32-bit positions.
#include <gtest/gtest.h>

#include <cstdint>

#include "viewer/win32/window_geometry.h"
#include "viewer/window_chrome.h"

namespace orvane::viewer::win32 {
namespace {

// Cells of 8 x 16 pixels in a frame that adds 16 x 60 pixels.
constexpr CellFrame kFrame{8, 16, 16, 60};

TEST(SizingSnap, MovesOnlyTheDraggedEdgesToWholeCells) {
  // Proposed: 100 columns + 5 pixels wide, 30 rows + 7 pixels high (counting both edge pixels).
  const PixelRect proposed{100, 200, 100 + 100 * 8 + 16 + 5 - 1, 200 + 30 * 16 + 60 + 7 - 1};
  const int width = 100 * 8 + 16, height = 30 * 16 + 60;
  struct Case {
    int edge;
    PixelRect expected;
  };
  const Case cases[] = {
      {kEdgeLeft, {proposed.right - width, 200, proposed.right, proposed.bottom}},
      {kEdgeRight, {100, 200, 100 + width, proposed.bottom}},
      {kEdgeTop, {100, proposed.bottom - height, proposed.right, proposed.bottom}},
      {kEdgeBottom, {100, 200, proposed.right, 200 + height}},
      {kEdgeTopLeft, {proposed.right - width, proposed.bottom - height, proposed.right, proposed.bottom}},
      {kEdgeTopRight, {100, proposed.bottom - height, 100 + width, proposed.bottom}},
      {kEdgeBottomLeft, {proposed.right - width, 200, proposed.right, 200 + height}},
      {kEdgeBottomRight, {100, 200, 100 + width, 200 + height}},
  };
  for (const Case& c : cases) EXPECT_EQ(SnapSizingRect(c.edge, proposed, kFrame), c.expected) << "edge " << c.edge;
}

TEST(SizingSnap, NeverSmallerThanEightyByTen) {
  const PixelRect tiny{0, 0, 50, 40};
  const PixelRect snapped = SnapSizingRect(kEdgeBottomRight, tiny, kFrame);
  EXPECT_EQ(snapped.right - snapped.left, 80 * 8 + 16);
  EXPECT_EQ(snapped.bottom - snapped.top, 10 * 16 + 60);
  const PixelRect fromLeft = SnapSizingRect(kEdgeTopLeft, tiny, kFrame);
  EXPECT_EQ(fromLeft.right, 50);  // the edges not dragged stay
  EXPECT_EQ(fromLeft.bottom, 40);
  EXPECT_EQ(fromLeft.left, 50 - (80 * 8 + 16));
}

// Maximized or not, a last row or column that would be cut off is dropped and its strip filled
// (a restored window sized to a part of a cell would otherwise show the bottom bar cut).
TEST(GridFit, PartialCellsAndTheFitFlags) {
  struct Case {
    int width, height;
    GridFit expected;
  };
  const Case cases[] = {
      {800, 400, {100, 25, false, false}},  // whole cells
      {805, 410, {100, 25, true, true}},    // cut off by 3 and 6 pixels: dropped
      {807, 414, {101, 26, false, false}},  // cut off by 1 and 2 pixels: kept
      {806, 413, {100, 25, true, true}},    // cut off by 2 and 3 pixels: dropped
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitGridToClient(c.width, c.height, 8, 16), c.expected) << c.width << "x" << c.height;
}

TEST(ScrollRange, SmallRangesPassUnchangedLargeOnesAreScaled) {
  const ScrollBarInfo small{true, 1, 5000, 23, 100};
  const SystemScrollBar plain = ToSystemScrollBar(small);
  EXPECT_EQ(plain.shift, 0u);
  EXPECT_EQ(plain.maximum, 5000);
  EXPECT_EQ(plain.page, 23u);
  EXPECT_EQ(plain.position, 100);
  EXPECT_EQ(ThumbTarget(100, plain.shift), 99u);
  EXPECT_EQ(ThumbTarget(0, plain.shift), 0u);

  // A trillion lines: far beyond a signed 32-bit position.
  const std::uint64_t lines = 1'000'000'000'000ull;
  const ScrollBarInfo big{true, 1, lines, 23, lines / 2};
  const SystemScrollBar scaled = ToSystemScrollBar(big);
  EXPECT_GT(scaled.shift, 0u);
  EXPECT_GT(scaled.maximum, 0);
  EXPECT_LE(static_cast<std::uint64_t>(scaled.maximum) << scaled.shift, lines);
  EXPECT_GT(static_cast<std::uint64_t>(scaled.maximum) << scaled.shift, lines - (1ull << scaled.shift));
  EXPECT_EQ(scaled.page, 1u);  // a page smaller than one scaled step still shows a thumb
  // Dragging the thumb to the middle lands near the middle line.
  const std::uint64_t middle = ThumbTarget(scaled.position, scaled.shift);
  EXPECT_LE(middle, lines / 2);
  EXPECT_GE(middle + (1ull << scaled.shift), lines / 2);
  EXPECT_FALSE(ToSystemScrollBar(ScrollBarInfo{}).enabled);
}

TEST(WindowTitle, BaseNameProgramGridAndParser) {
  EXPECT_EQ(FormatTitle("C:\\data\\big.log", 80, 25, "Text"), "big.log - Orvane 1.0 (80x25, Text)");
  EXPECT_EQ(FormatTitle("notes.txt", 132, 50, "n/a"), "notes.txt - Orvane 1.0 (132x50, n/a)");
  EXPECT_EQ(FormatTitle("C:\\Temp\\_$orvabc.tmp", 80, 25, "Binary"), "_$orvabc.tmp - Orvane 1.0 (80x25, Binary)");
}

}  // namespace
}  // namespace orvane::viewer::win32
