// The two information bars. Both are rebuilt from the current state on every call; only the
// two bar rows are repainted.
#include "viewer/info_bars.h"

#include <algorithm>
#include <cstdio>

#include "viewer/viewer.h"
#include "console/console.h"
#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "engine/line_source.h"
#include "platform/clock.h"
#include "platform/error_text.h"
#include "viewer/screen_cells.h"
#include "viewer/window_chrome.h"
#include "viewer/window_services.h"

namespace orvane::viewer {

namespace {

// Long search-state form only when more than this many columns remain right of the cursor.
constexpr int kLongSearchFormColumns = 38;

constexpr char kSpinner[] = "/-\\|";

std::string TopLeftText(const viewer::FileView& view) {
  const bool changed = view.file && engine::HasChanged(*view.file);
  return std::string(1, changed ? '*' : ' ') + view.fileName;
}

std::string TopRightText(viewer::Viewer& viewer, const viewer::FileView& view) {
  const std::uint64_t count = view.current ? view.current->GetLineCount() : 0;
  const std::uint64_t widest = view.current ? view.current->GetWidestLine() : 0;
  const bool wide = viewer.window && viewer.window->GetWideMode();
  const char flags[] = {
      viewer.settings.GetInt("AnimatedSearch") != 0 ? 'a' : '_',
      view.hex ? 'h' : '_',
      viewer.junkFilter ? 'j' : '_',
      view.tailing ? 't' : '_',
      wide ? 'u' : '_',
      view.wrap ? 'w' : '_',
      '\0',
  };
  return FormatThousands(view.topLine + 1) + ":" + FormatThousands(view.column + 1) + " / " +
         FormatThousands(count) + ":" + FormatThousands(widest) + " " + flags + " ";
}

std::string ProgressText(const viewer::FileView& view) {
  if (!view.textSource || view.textSource->IsComplete()) return {};
  const double percent = std::clamp(static_cast<double>(view.textSource->GetProgress()), 0.0, 100.0);
  const char spin = kSpinner[(platform::TickCount() / 64) % 4];
  char text[64];
  std::snprintf(text, sizeof text, "(%.1f%%) %c", percent, spin);
  return text;
}

// The file name cut to avail characters, its last three made "..."; empty when even that does
// not fit.
std::string CutLeftText(const std::string& left, int avail) {
  if (static_cast<std::int64_t>(left.size()) <= avail) return left;
  if (avail < 3) return {};
  return left.substr(0, static_cast<std::size_t>(avail - 3)) + "...";
}

// A scan that stopped at a block it could not read: the lines after it are missing.
std::string ScanFailedText(engine::CFileLinesDB& source) {
  std::string text = "(File scan failed";
  if (source.ScanOsError() != 0) text += ": " + platform::ErrorText(source.ScanOsError());
  return text + ") ";
}

std::string SearchingText(const viewer::FileView& view) {
  const std::uint64_t next = view.search.nextSearchLine + 1;
  const std::uint64_t count = view.textSource ? view.textSource->GetLineCount() : 0;
  // An empty source has nothing left to search: show no progress rather than a division by 0.
  const double percent = count ? static_cast<double>(next) / static_cast<double>(count) * 100.0 : 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", percent);
  return std::string("(Searching: ") + text + "%/" + FormatThousands(next) + "/" + FormatThousands(count) + ") ";
}

std::string SearchSettingsText(const viewer::FileView& view, bool longForm) {
  const bool down = view.search.direction == 1;
  const std::int32_t type = view.search.searchType;
  const bool sensitive = view.search.caseSensitive;
  if (longForm) {
    const char* typeName = type == search::kSearchLiteral ? "literal"
                           : type == search::kSearchRegex ? "regex"
                                                          : "boolean";
    return std::string(" (") + (down ? "down" : "up") + ", " + typeName + ", " +
           (sensitive ? "case sensitive" : "case insensitive") + ")";
  }
  const char typeLetter = type == search::kSearchLiteral ? 'l' : type == search::kSearchRegex ? 'r' : 'b';
  return std::string(" (") + (down ? 'd' : 'u') + "/" + typeLetter + "/" + (sensitive ? 's' : 'i') + ")";
}

// Writes the bottom bar's pieces one after the other from column 1, cut at the last column.
void WriteBottomBar(viewer::Viewer& viewer, const viewer::FileView& view, const engine::CellColors& colors) {
  console::Console& console = *viewer.console;
  const int y = viewer.Rows() - 1;
  const int last = console.RegionRight();
  int x = 1;
  if (!viewer.notice.empty()) x = PutText(console, x, y, last, "[" + viewer.notice + "] ", colors);
  x = PutText(console, x, y, last, viewer.statusMessage + " ", colors);
  if (viewer.pendingEnd)
    x = PutText(console, x, y, last, "(Waiting for file scan to finish) ", colors);
  else if (view.textSource && !view.textSource->IsComplete())
    x = PutText(console, x, y, last, "(Scanning file) ", colors);
  else if (view.textSource && view.textSource->ScanFailed())
    x = PutText(console, x, y, last, ScanFailedText(*view.textSource), colors);
  if (view.search.searching) {
    PutText(console, x, y, last, SearchingText(view), colors);
    return;
  }
  x = PutText(console, x, y, last, "Next search from line " + FormatThousands(view.search.nextSearchLine + 1) + ".",
              colors);
  const bool longForm = viewer.Columns() - 1 - x > kLongSearchFormColumns;
  PutText(console, x, y, last, SearchSettingsText(view, longForm), colors);
}

}  // namespace

std::string FormatThousands(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

void DrawBars(viewer::Viewer& viewer) {
  console::Console* console = viewer.console;
  viewer::FileView* view = viewer.view.get();
  if (!console || !view) return;

  const bool autoRefresh = console->GetAutoRefresh();
  console->SetAutoRefresh(false);
  const engine::CellColors colors = InfoColors(viewer);
  UseColors(*console, colors);

  const int cols = viewer.Columns();
  const int rows = viewer.Rows();
  const int left = console->RegionLeft();
  const int right = console->RegionRight();

  FillRow(*console, 0, left, right, colors);
  const std::string rightText = TopRightText(viewer, *view) + ProgressText(*view);
  const int avail = cols - (static_cast<int>(rightText.size()) + 2);
  PutText(*console, 0, 0, right, CutLeftText(TopLeftText(*view), avail), colors);
  // The position figures end one column short of the right edge; in a window too narrow for
  // them they start at column 0 and are cut at that column instead of wrapping into the text.
  const int rightStart = std::max(0, cols - 1 - static_cast<int>(rightText.size()));
  PutText(*console, rightStart, 0, cols - 2, rightText, colors);

  FillRow(*console, rows - 1, left, right, colors);
  WriteBottomBar(viewer, *view, colors);

  console->SetAutoRefresh(autoRefresh);
  if (console::OutputDriver* driver = console->GetOutputDriver()) {
    driver->Refresh(left, 0, right, 0);
    driver->Refresh(left, rows - 1, right, rows - 1);
  }
  UpdateScrollBars(viewer);
}

}  // namespace orvane::viewer
