// The About page of the terminal program: the credits of the About box with the addresses
// written out, the instruction path, and the licence notice of the regular-expression library,
// drawn over the whole grid. The cursor and page keys scroll it when it is longer than the
// screen; any other key (or a click) closes it.
//
// Threads: the viewer thread, which owns the grid; it reads keys from the console's input queue
// and blocks until the page is closed. What it covered is the caller's to redraw.
#pragma once
#include <string>
#include <vector>

#include "engine/cell_colors.h"

namespace orvane::console {
class Console;
}

namespace orvane::app::posix {

inline constexpr const char* kAboutTitle = "About Orvane";

// The page's text: the credits, a blank line, the licence notice.
std::string AboutText();

// Shows the text (wrapped to the grid) with the title on the top row and a hint on the bottom
// row; returns when closed.
void RunAboutPage(console::Console& console, const std::string& text, const engine::CellColors& textColors,
                  const engine::CellColors& barColors);

}  // namespace orvane::app::posix
