/*
 * Builds cell colours from the viewer's settings and writes rows of cells straight into the
 * console grid. Both colour getters read a foreground and a background setting through one helper.
 * FillRow and PutText each hold the console lock while they write, and mark every written cell
 * dirty so the next refresh paints it.
 */
#include "viewer/screen_cells.h"

#include <algorithm>

#include "viewer/viewer.h"
#include "console/console.h"

namespace orvane::viewer {

namespace {

// Each named setting's integer is cast to a ColorRef unchanged, and the attribute is always 0.
engine::CellColors ColorsFrom(const viewer::Viewer& viewer, const char* foreground, const char* background) {
  engine::CellColors colors;
  colors.foreground = static_cast<engine::ColorRef>(viewer.settings.GetInt(foreground));
  colors.background = static_cast<engine::ColorRef>(viewer.settings.GetInt(background));
  colors.attribute = 0;
  return colors;
}

}  // namespace

engine::CellColors TextColors(const viewer::Viewer& viewer) {
  return ColorsFrom(viewer, "TextColor.Foreground", "TextColor.Background");
}

engine::CellColors InfoColors(const viewer::Viewer& viewer) {
  return ColorsFrom(viewer, "InfoColor.Foreground", "InfoColor.Background");
}

void UseColors(console::Console& console, const engine::CellColors& colors) {
  console::ScopedConsoleLock hold(console.Lock());
  console.SetForeground(colors.foreground);
  console.SetBackground(colors.background);
  console.SetAttribute(colors.attribute);
}

void FillRow(console::Console& console, int y, int x1, int x2, const engine::CellColors& colors) {
  console::ScopedConsoleLock hold(console.Lock());
  // Columns are clamped to the grid afterwards, so a range that ends up with x1 > x2 writes
  // nothing.
  if (y < 0 || y >= console.Height()) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, console.Width() - 1);
  for (int x = x1; x <= x2; ++x) {
    console::Cell* cell = console.CellAt(x, y);
    cell->character = ' ';
    cell->colors = colors;
    cell->dirty = 1;
  }
}

int PutText(console::Console& console, int x, int y, int lastX, std::string_view text,
            const engine::CellColors& colors) {
  console::ScopedConsoleLock hold(console.Lock());
  // When the row is off the grid, nothing is written and x comes back unchanged.
  if (y < 0 || y >= console.Height()) return x;
  lastX = std::min(lastX, console.Width() - 1);
  for (char c : text) {
    if (x > lastX) break;
    // Columns left of 0 are still counted, so text starting at x = -2 shows from its third byte at
    // column 0.
    if (x >= 0) {
      console::Cell* cell = console.CellAt(x, y);
      cell->character = static_cast<unsigned char>(c);
      cell->colors = colors;
      cell->dirty = 1;
    }
    ++x;
  }
  // For example, x = 0, lastX = 3 and "hello" fill columns 0..3 and return 4.
  return x;
}

}  // namespace orvane::viewer
