// Small helpers the drawing code shares: the text and info colours from the settings, and
// filling or writing a row of cells directly (clipped to the grid, never wrapping or scrolling
// the way the console's own writing does at the edges).
//
// Viewer thread only. The fill and put helpers take the console lock themselves.
#pragma once
#include <string_view>

#include "engine/cell_colors.h"

namespace orvane::viewer {
struct Viewer;
}
namespace orvane::console {
class Console;
}

namespace orvane::viewer {

// "TextColor.Foreground" / "TextColor.Background", attribute 0.
engine::CellColors TextColors(const viewer::Viewer& viewer);
// "InfoColor.Foreground" / "InfoColor.Background", attribute 0.
engine::CellColors InfoColors(const viewer::Viewer& viewer);

// Makes colors the console's colours for new text.
void UseColors(console::Console& console, const engine::CellColors& colors);

// Sets cells x1..x2 of row y (clipped to the grid) to spaces in colors, marked dirty.
void FillRow(console::Console& console, int y, int x1, int x2, const engine::CellColors& colors);

// Writes text from (x, y) on, one byte per cell in colors, stopping at column lastX (and at the
// grid's edge). Returns the column after the last one written.
int PutText(console::Console& console, int x, int y, int lastX, std::string_view text,
            const engine::CellColors& colors);

}  // namespace orvane::viewer
