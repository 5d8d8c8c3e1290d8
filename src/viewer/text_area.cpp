// Drawing display lines into the text rows. Rows are filled with the console's automatic
// refresh off and painted once at the end; a band is drawn from its bottom row up, so that the
// search highlight painted by the hit row onto the rows of its continuation lines (below it)
// is not overwritten by them.
//
// Locks: a line source's lock is held while its record is read (records live in the source's
// cache), and the console lock is taken inside it while cells are written; never the reverse.
#include "viewer/text_area.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "viewer/viewer.h"
#include "console/console.h"
#include "engine/file_lines_db.h"
#include "engine/line_parser.h"
#include "engine/line_source.h"
#include "engine/unicode_width.h"
#include "viewer/engine_config.h"
#include "viewer/pages.h"
#include "viewer/screen_cells.h"
#include "viewer/window_chrome.h"
#include "viewer/window_services.h"

namespace orvane::viewer {

namespace {

constexpr engine::ColorRef kWhite = 0xFFFFFF;

// What one call needs to draw rows, read once.
struct RowStyle {
  engine::CellColors text;
  // The parser's own colours for plain text, which its runs carry: they show as `text`, so
  // that a colour changed since the parser was made reaches the cells holding text too.
  engine::CellColors parserDefaults;
  bool parsedColors = true;
  bool junkFilter = false;
  std::uint32_t column = 0;  // only the low 32 bits of the horizontal offset take part
  int cols = 0;
};

std::uint16_t ShownCharacter(std::uint16_t c, bool junkFilter) {
  if (c == 10 || c == 13 || c == 0) c = ' ';
  // The junk filter folds bytes 0x80..0xFF onto their 7-bit counterparts (the high byte of a
  // UTF-16 unit stays); the filler of a wide character stays what it is.
  if (junkFilter && c != engine::kWideFiller) c = static_cast<std::uint16_t>(c & ~0x80u);
  return c;
}

// Writes one display line (null: an empty line) into row y.
void FillRowFromLine(console::Console& console, int y, const engine::LineRecord* record, const RowStyle& style) {
  console::ScopedConsoleLock hold(console.Lock());
  const std::uint16_t* text = record ? record->Text() : nullptr;
  const std::uint64_t length = text ? record->length : 0;
  for (int c = 0; c < style.cols; ++c) {
    const std::uint64_t index = std::uint64_t{style.column} + static_cast<std::uint64_t>(c);
    console::Cell* cell = console.CellAt(c, y);
    cell->character = index < length ? ShownCharacter(text[index], style.junkFilter) : std::uint16_t{' '};
    cell->colors = style.text;
    cell->dirty = 1;
  }
  // Marks go over their base's cell when it shows.
  if (record)
    for (const engine::CellMarks& m : record->marks) {
      const std::int64_t x = std::int64_t{m.index} - std::int64_t{style.column};
      if (x >= 0 && x < style.cols) console.CellAt(static_cast<int>(x), y)->character.marks = m.units;
    }
  if (!record || !style.parsedColors) return;
  for (const engine::ColorRun& run : record->runs) {
    int first, end;
    if (!ClipColorRun(run.start, run.length, style.column, style.cols, &first, &end)) continue;
    engine::CellColors colors = run.colors;
    if (colors.foreground == style.parserDefaults.foreground) colors.foreground = style.text.foreground;
    if (colors.background == style.parserDefaults.background) colors.background = style.text.background;
    for (int x = first; x < end; ++x) {
      console::Cell* cell = console.CellAt(x, y);
      cell->colors = colors;
      cell->dirty = 1;
    }
  }
}

void InvertRow(console::Console& console, int y, int cols) {
  console::ScopedConsoleLock hold(console.Lock());
  for (int x = 0; x < cols; ++x) {
    console::Cell* cell = console.CellAt(x, y);
    cell->colors.foreground = kWhite - cell->colors.foreground;
    cell->colors.background = kWhite - cell->colors.background;
    cell->dirty = 1;
  }
}

// The length of a display line of source; -1 when it cannot be fetched.
std::int64_t DisplayLineLength(engine::LineSource& source, std::uint64_t line) {
  engine::LineSource::Guard hold(source);
  engine::LineRecord* record = nullptr;
  if (!source.GetLine(line, &record) || !record) return -1;
  return record->length;
}

// Paints the search terms of the hit (positions within the logical line starting at hitLine)
// onto the text rows where they show, walking the display lines the logical line wraps into.
void PaintHitTerms(viewer::Viewer& viewer, viewer::FileView& view, const RowStyle& style) {
  engine::CFileLinesDB* source = view.textSource.get();
  if (!source) return;
  engine::CellColors highlight;
  highlight.foreground = static_cast<engine::ColorRef>(viewer.settings.GetInt("Highlight.Foreground"));
  highlight.background = static_cast<engine::ColorRef>(viewer.settings.GetInt("Highlight.Background"));
  highlight.attribute = viewer.settings.GetInt("Highlight.Underline") == 1 ? 1 : 0;
  const std::int64_t lastTextRow = viewer.Rows() - 2;
  console::Console& console = *viewer.console;

  for (const search::MatchRange& term : view.search.hitTerms) {
    if (term.length <= 0) continue;
    // The walk: display line `line` starts at position `base` of the logical line.
    std::uint64_t line = view.search.hitLine;
    std::uint64_t base = 0;
    std::int64_t length = -1;  // of display line `line`; -1 while not known
    const std::int64_t termEnd = std::int64_t{term.start} + term.length;
    for (std::int64_t position = std::max<std::int64_t>(term.start, 0); position < termEnd; ++position) {
      const auto p = static_cast<std::uint64_t>(position);
      bool mapped = true;
      bool pastEnd = false;
      for (;;) {
        if (length < 0) {
          if (line >= source->GetLineCount()) {
            pastEnd = true;
            break;
          }
          length = DisplayLineLength(*source, line);
          if (length < 0) {  // not fetched: this position is lost, the next one tries again
            mapped = false;
            break;
          }
        }
        if (p - base < static_cast<std::uint64_t>(length)) break;
        base += static_cast<std::uint64_t>(length);
        ++line;
        length = -1;
      }
      if (pastEnd) break;  // every further position lies beyond the count too
      if (!mapped) continue;
      if (line < view.topLine) continue;
      const std::uint64_t rowOffset = line - view.topLine;
      if (rowOffset + 1 > static_cast<std::uint64_t>(lastTextRow)) break;  // below the text area
      const int y = static_cast<int>(rowOffset) + 1;
      const std::int64_t x = static_cast<std::int64_t>(p - base) - std::int64_t{style.column};
      if (x < 0 || x >= style.cols) continue;
      console::ScopedConsoleLock hold(console.Lock());
      console::Cell* cell = console.CellAt(static_cast<int>(x), y);
      cell->colors = highlight;
      cell->dirty = 1;
    }
  }
}

// The line of the current source that holds the last search hit, if any.
std::optional<std::uint64_t> HitRowLine(viewer::Viewer& viewer, viewer::FileView& view) {
  if (!view.search.hitPresent) return std::nullopt;
  if (!view.hex) return view.search.hitLine;
  std::uint64_t hexLine = 0;
  if (!TextLineToHexLine(viewer, view.search.hitLine, &hexLine)) return std::nullopt;
  return hexLine;
}

void DrawTextRows(viewer::Viewer& viewer, int firstRow, int rowCount, const engine::CellColors& textColors) {
  viewer::FileView& view = *viewer.view;
  if (!view.current) return;
  engine::LineSource& source = *view.current;
  console::Console& console = *viewer.console;

  const int textRows = viewer.Rows() - 2;
  firstRow = std::max(firstRow, 0);
  const int count = rowCount < 0 ? textRows - firstRow : std::min(rowCount, textRows - firstRow);
  if (count <= 0) return;

  RowStyle style;
  style.text = textColors;
  style.parserDefaults = view.parser ? view.parser->DefaultColors() : textColors;
  style.parsedColors = viewer.settings.GetInt("IgnoreParsedColors") == 0;
  style.junkFilter = viewer.junkFilter;
  style.column = static_cast<std::uint32_t>(view.column);
  style.cols = viewer.Columns();

  const std::optional<std::uint64_t> hitRow = HitRowLine(viewer, view);
  const bool invertHitRow = viewer.settings.GetInt("Highlight.Line") == 1;
  const bool paintTerms = !view.hex && viewer.settings.GetInt("Highlight.Terms") == 1;

  bool missing = false;
  for (int r = firstRow + count - 1; r >= firstRow; --r) {
    const int y = r + 1;
    const std::uint64_t line = view.topLine + static_cast<std::uint64_t>(r);
    {
      engine::LineSource::Guard hold(source);
      engine::LineRecord* record = nullptr;
      if (line >= source.GetLineCount() || !source.GetLine(line, &record) || !record) {
        record = nullptr;
        missing = true;
      }
      FillRowFromLine(console, y, record, style);
    }
    if (!hitRow || *hitRow != line) continue;
    if (invertHitRow) InvertRow(console, y, style.cols);
    if (paintTerms) PaintHitTerms(viewer, view, style);
  }
  // Rows that could not be drawn yet are drawn again on a later pass while the scan goes on.
  if (missing && !source.IsComplete()) viewer.queue.Post(viewer::CmdRedrawText);
}

}  // namespace

bool ClipColorRun(std::int32_t runStart, std::int32_t runLength, std::uint32_t column, int cols,
                  int* first, int* end) {
  std::int64_t start = std::int64_t{runStart} - std::int64_t{column};
  std::int64_t stop = start + runLength;
  if (start > cols - 1 || stop <= 0) return false;
  stop = std::min<std::int64_t>(stop, cols);
  if (start >= stop) return false;
  start = std::max<std::int64_t>(start, 0);
  *first = static_cast<int>(start);
  *end = static_cast<int>(stop);
  return true;
}

void DrawTextArea(viewer::Viewer& viewer, int firstRow, int rowCount) {
  console::Console* console = viewer.console;
  if (!console || !viewer.view) return;
  viewer::FileView& view = *viewer.view;

  const engine::CellColors textColors = TextColors(viewer);
  UseColors(*console, textColors);
  const bool autoRefresh = console->GetAutoRefresh();
  console->SetAutoRefresh(false);
  if (viewer.window) viewer.window->SetWideMode(view.parser && view.parser->IsWide());

  if (viewer.fileInfoShown)
    DrawFileInfoPage(viewer);
  else if (const int page = viewer.helpPage; page != 0)
    DrawHelpPage(viewer, page);
  else
    DrawTextRows(viewer, firstRow, rowCount, textColors);

  console->Refresh();
  console->SetAutoRefresh(autoRefresh);
}

void ApplyLineScroll(viewer::Viewer& viewer) {
  if (!viewer.scrollPending) return;
  const std::int32_t d = viewer.scrollDelta;
  viewer.scrollPending = false;
  viewer.scrollDelta = 0;
  if (viewer.helpPage != 0 || viewer.fileInfoShown) {
    // A page is not scrolled: it is drawn again.
    viewer.textDirty = true;
    viewer.infoDirty = true;
    return;
  }
  const int textRows = viewer.Rows() - 2;
  if (std::abs(d) > textRows) {
    viewer.textDirty = true;  // nothing of the old rows stays: draw them all
  } else if (d != 0 && viewer.console) {
    viewer.console->ScrollRect(0, d, 0, 1, viewer.console->RegionRight(), textRows);
    if (d < 0)
      DrawTextArea(viewer, textRows + d, -d);
    else
      DrawTextArea(viewer, 0, d);
    viewer.textDirty = false;
  }
  UpdateScrollBars(viewer);
}

}  // namespace orvane::viewer
