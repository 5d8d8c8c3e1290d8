// Drawing the text area (rows 1 .. rows - 2 of the grid) from the current line source, with the
// parser's colours, the junk filter and the highlight of the last search hit; and the
// single-line scroll step that moves the grid and draws only the uncovered band.
#pragma once
#include <cstdint>

namespace orvane::viewer {
struct Viewer;
}

namespace orvane::viewer {

// Draws text rows firstRow + 1 .. firstRow + rowCount (firstRow counts from 0 at the first text
// row); rowCount -1 means every text row from firstRow on. Shows the file-information page or
// a help page instead of the text when one is on.
void DrawTextArea(viewer::Viewer& viewer, int firstRow, int rowCount);

// The screen cells [*first, *end) a colour run covers when the first visible character is
// `column` and cols columns are visible. False when the run covers no visible cell.
bool ClipColorRun(std::int32_t runStart, std::int32_t runLength, std::uint32_t column, int cols,
                  int* first, int* end);

// Applies the single-line scrolls accumulated since the last pass.
void ApplyLineScroll(viewer::Viewer& viewer);

}  // namespace orvane::viewer
