/*
 * Builds the window title and the scroll-bar descriptions from the viewer's current file view and
 * hands them to its WindowServices. Each entry point returns quietly when there is no window or no
 * view.
 */
#include "viewer/window_chrome.h"

#include <cstdio>

#include "viewer/viewer.h"
#include "console/console.h"
#include "engine/line_source.h"
#include "viewer/engine_config.h"

namespace orvane::viewer {

std::string FormatTitle(const std::string& fileName, int columns, int rows, const std::string& parser) {
  // Both separators are searched, so "a/b.txt" and "a\b.txt" both give "b.txt". A name ending in a
  // separator gives an empty base.
  const auto cut = fileName.find_last_of("\\/");
  const std::string base = cut == std::string::npos ? fileName : fileName.substr(cut + 1);
  char size[64];
  std::snprintf(size, sizeof size, " (%ux%u, ", static_cast<unsigned>(columns), static_cast<unsigned>(rows));
  return base + " - " + kProgramTitle + size + parser + ")";
}

void SetTitle(viewer::Viewer& viewer) {
  if (!viewer.window || !viewer.view) return;
  viewer.window->SetTitle(FormatTitle(viewer.view->fileName, viewer.Columns(), viewer.Rows(),
                                      ParserName(viewer.view->parserIndex)));
}

void ComputeScrollBars(viewer::Viewer& viewer, ScrollBarInfo* vertical, ScrollBarInfo* horizontal) {
  *vertical = ScrollBarInfo{};
  *horizontal = ScrollBarInfo{};
  const viewer::FileView* view = viewer.view.get();
  if (!view || !view->current) return;
  const std::uint64_t count = view->current->GetLineCount();
  const int rows = viewer.Rows();
  const int cols = viewer.Columns();
  // The text rows are the grid rows minus 2, or 0 for a grid of 2 rows or fewer. With 30 rows the
  // page is 28 lines: a 27-line file leaves the bar disabled, while 28 or more lines enable it at
  // topLine + 1.
  const std::uint64_t textRows = rows > 2 ? static_cast<std::uint64_t>(rows - 2) : 0;
  if (count >= textRows && count > 0) {
    *vertical = ScrollBarInfo{true, 1, count, textRows, view->topLine + 1};
  }
  const std::uint64_t widest = view->current->GetWidestLine();
  // The bar is useful only while some line is wider than the window.
  if (widest > 0 && static_cast<std::uint64_t>(cols) < widest - 1) {
    *horizontal = ScrollBarInfo{true, 1, widest - 1, static_cast<std::uint64_t>(cols), view->column + 1};
  }
}

void UpdateScrollBars(viewer::Viewer& viewer) {
  if (!viewer.window) return;
  ScrollBarInfo vertical, horizontal;
  ComputeScrollBars(viewer, &vertical, &horizontal);
  viewer.window->SetScrollBars(vertical, horizontal);
}

}  // namespace orvane::viewer
