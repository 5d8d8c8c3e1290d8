// A message box drawn into the console grid: a framed box in the middle of the screen with a
// caption, the text (wrapped to the screen), an optional check box, and a line saying how to
// close it. It waits for Enter or Esc; Space toggles the check box.
//
// Threads: runs on the viewer thread, which owns the grid; it reads keys from the console's
// input queue and blocks until the box is closed. What it covered is the caller's to redraw.
#pragma once
#include <string>
#include <vector>

#include "engine/cell_colors.h"

namespace orvane::console {
class Console;
}

namespace orvane::app::posix {

struct ModalBox {
  std::string caption;      // UTF-8
  std::string text;         // UTF-8 (bytes that are not UTF-8 count as Latin-1); "\n" breaks
  bool hasCheckBox = false;
  std::string checkLabel;
  bool checked = false;
  std::string hint;         // the closing line; empty: the box's own
  engine::CellColors colors{0x000000, 0xC0C0C0, 0};
};

// Wraps UTF-8 text to lines of at most width characters (code units of the grid), breaking at
// blanks where it can; "\n" starts a new line.
std::vector<std::u16string> WrapBoxText(const std::string& text, int width);

// Draws the box, waits for Enter or Esc and returns the check box's final state.
bool RunModalBox(console::Console& console, const ModalBox& box);

// Draws the box without waiting (the key loop of RunModalBox redraws with it).
void DrawModalBox(console::Console& console, const ModalBox& box, bool checked);

}  // namespace orvane::app::posix
