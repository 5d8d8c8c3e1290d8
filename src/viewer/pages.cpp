// The help pages and the file-information page, written over the text rows line by line. A
// line longer than the grid is wide is cut at its edge and a page taller than the text area is
// cut above the bottom bar: a page never wraps, never scrolls the grid and never touches the
// bars, whatever the size of the window.
#include "viewer/pages.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "viewer/viewer.h"
#include "console/console.h"
#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "engine/hex_line_source.h"
#include "platform/clock.h"
#include "viewer/info_bars.h"
#include "viewer/screen_cells.h"

namespace orvane::viewer {

namespace {

// The engine's memory as the file-information page reports it.
struct MemoryFigures {
  std::uint64_t seekPointBytes = 0, seekPoints = 0;
  std::uint64_t textCacheBytes = 0, textChunks = 0;
  std::uint64_t hexCacheBytes = 0, hexLines = 0;
  std::uint64_t ioCacheBytes = 0, blockSize = 0;
  std::uint64_t Total() const { return seekPointBytes + textCacheBytes + hexCacheBytes + ioCacheBytes; }
};

MemoryFigures GatherMemory(viewer::FileView& view, bool scanning) {
  MemoryFigures m;
  if (view.textSource) {
    m.seekPointBytes = view.textSource->SeekPointBytes();
    m.seekPoints = view.textSource->SeekPointCount();
    m.textCacheBytes = view.textSource->TextCacheBytes();
    m.textChunks = view.textSource->CachedChunkCount();
  }
  if (view.hexSource) {
    m.hexCacheBytes = view.hexSource->HexCacheBytes();
    m.hexLines = view.hexSource->CachedLineCount();
  }
  if (view.file) {
    m.ioCacheBytes = view.file->MemoryUsage();
    // The scanner reads through its own clone of the reader, with the same cache capacity;
    // counted as if that cache were full.
    if (scanning) m.ioCacheBytes += view.file->FullCacheMemoryUsage();
    m.blockSize = view.file->BlockSize();
  }
  return m;
}

// printf into a string.
[[gnu::format(printf, 1, 2)]] std::string PageFormat(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return std::string(buffer, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// Writes the page's lines ("\n" ends each) from row 1 on, each cut at the grid's right edge,
// and stops above the bottom bar.
void WritePage(viewer::Viewer& viewer, std::string_view page, const engine::CellColors& colors) {
  console::Console& console = *viewer.console;
  const int lastRow = viewer.Rows() - 2;
  int y = 1;
  while (!page.empty() && y <= lastRow) {
    const std::size_t end = page.find('\n');
    PutText(console, 0, y++, console.RegionRight(), page.substr(0, end), colors);
    page.remove_prefix(end == std::string_view::npos ? page.size() : end + 1);
  }
}

void BlankTextRows(viewer::Viewer& viewer) {
  const engine::CellColors colors = TextColors(viewer);
  UseColors(*viewer.console, colors);
  for (int y = 1; y <= viewer.Rows() - 2; ++y)
    FillRow(*viewer.console, y, viewer.console->RegionLeft(), viewer.console->RegionRight(), colors);
}

}  // namespace

std::string BannerLine() { return std::string(" Orvane 1.0 (") + __DATE__ + " " + __TIME__ + ")\n"; }

int HelpPageCount(const viewer::Viewer& viewer) { return viewer.pagerKeys ? kPagerKeysPage : kHelpPageCount; }

void DrawHelpPage(viewer::Viewer& viewer, int page) {
  console::Console* console = viewer.console;
  if (!console) return;
  const engine::CellColors colors = TextColors(viewer);
  UseColors(*console, colors);
  console->ClearRect(console->RegionLeft(), 1, console->RegionRight(), viewer.Rows() - 2);
  WritePage(viewer,
            BannerLine() + PageFormat(" (Page %d of %d)%63s\n", page, HelpPageCount(viewer), "") + HelpPageText(page),
            colors);
  console->GotoXY(0, 0);
}

void DrawFileInfoPage(viewer::Viewer& viewer) {
  console::Console* console = viewer.console;
  viewer::FileView* view = viewer.view.get();
  if (!console || !view) return;
  BlankTextRows(viewer);

  const bool scanning = view->textSource && !view->textSource->IsComplete();
  const std::uint64_t size = view->file ? view->file->GetSize() : 0;
  const std::uint64_t textLines = view->textSource ? view->textSource->GetLineCount() : 0;
  const std::uint64_t hexLines = view->hexSource ? view->hexSource->GetLineCount() : 0;
  const double average = view->textSource ? view->textSource->GetAverageLineBytes() : 0.0;
  const MemoryFigures m = GatherMemory(*view, scanning);

  std::string text = BannerLine();
  text += "\n";
  text += " File Information\n";
  text += " ----------------\n";
  text += " Filename: " + view->fileName + "\n";
  text += PageFormat(" Size:     %s bytes / %s KB / %s MB\n", FormatThousands(size).c_str(),
                     FormatThousands(size / 1024).c_str(), FormatThousands(size / 1048576).c_str());
  text += PageFormat("           %s%s text lines / %s hex lines\n", FormatThousands(textLines).c_str(),
                     scanning ? "+" : "", FormatThousands(hexLines).c_str());
  text += PageFormat("           %.2lf average characters per line\n", average);
  text += "\n";
  text += " Memory Usage (approximate)\n";
  text += " --------------------------\n";
  text += PageFormat(" Seek point cache:          %s bytes for %s seek points\n",
                     FormatThousands(m.seekPointBytes).c_str(), FormatThousands(m.seekPoints).c_str());
  text += PageFormat(" Text cache:                %s bytes for %s text chunks\n",
                     FormatThousands(m.textCacheBytes).c_str(), FormatThousands(m.textChunks).c_str());
  text += PageFormat(" Hex mode line cache size:  %s bytes for %s lines of text\n",
                     FormatThousands(m.hexCacheBytes).c_str(), FormatThousands(m.hexLines).c_str());
  text += PageFormat(" File I/O cache:            %s bytes (%s byte block size)\n",
                     FormatThousands(m.ioCacheBytes).c_str(), FormatThousands(m.blockSize).c_str());
  text += PageFormat(" Total (approx.):           %s bytes\n", FormatThousands(m.Total()).c_str());

  WritePage(viewer, text, TextColors(viewer));
  console->GotoXY(0, 0);
  if (scanning) {
    // Rewritten on every pass while the counts grow, paced by this pause.
    viewer.queue.Post(viewer::CmdRedrawText);
    platform::SleepMs(viewer.remoteDesktop ? 100 : 10);
  }
}

}  // namespace orvane::viewer
