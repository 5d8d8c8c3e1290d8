// The help pages and the file-information page, written over the text rows through the
// console's own text writing (which starts a new row at every line feed and scrolls the grid
// when a page is taller than the window; the bars are redrawn afterwards in that case).
#include "viewer/pages.h"

#include <cstdint>
#include <string>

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

// Below this many rows a page can reach the bars (or scroll the grid over the top one).
constexpr int kRowsForPageWithBars = 25;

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
  UseColors(*console, TextColors(viewer));
  console->ClearRect(console->RegionLeft(), 1, console->RegionRight(), viewer.Rows() - 2);
  console->GotoXY(0, 1);
  console->WriteString(BannerLine().c_str());
  console->Printf(" (Page %d of %d)%63s\n", page, HelpPageCount(viewer), "");
  console->WriteString(HelpPageText(page).c_str());
  console->GotoXY(0, 0);
  if (viewer.Rows() < kRowsForPageWithBars) DrawBars(viewer);
}

void DrawFileInfoPage(viewer::Viewer& viewer) {
  console::Console* console = viewer.console;
  viewer::FileView* view = viewer.view.get();
  if (!console || !view) return;
  BlankTextRows(viewer);
  console->GotoXY(0, 1);

  const bool scanning = view->textSource && !view->textSource->IsComplete();
  const std::uint64_t size = view->file ? view->file->GetSize() : 0;
  const std::uint64_t textLines = view->textSource ? view->textSource->GetLineCount() : 0;
  const std::uint64_t hexLines = view->hexSource ? view->hexSource->GetLineCount() : 0;
  const double average = view->textSource ? view->textSource->GetAverageLineBytes() : 0.0;
  const MemoryFigures m = GatherMemory(*view, scanning);

  console->WriteString(BannerLine().c_str());
  console->WriteString("\n");
  console->WriteString(" File Information\n");
  console->WriteString(" ----------------\n");
  console->Printf(" Filename: %s\n", view->fileName.c_str());
  console->Printf(" Size:     %s bytes / %s KB / %s MB\n", FormatThousands(size).c_str(),
                  FormatThousands(size / 1024).c_str(), FormatThousands(size / 1048576).c_str());
  console->Printf("           %s%s text lines / %s hex lines\n", FormatThousands(textLines).c_str(),
                  scanning ? "+" : "", FormatThousands(hexLines).c_str());
  console->Printf("           %.2lf average characters per line\n", average);
  console->WriteString("\n");
  console->WriteString(" Memory Usage (approximate)\n");
  console->WriteString(" --------------------------\n");
  console->Printf(" Seek point cache:          %s bytes for %s seek points\n",
                  FormatThousands(m.seekPointBytes).c_str(), FormatThousands(m.seekPoints).c_str());
  console->Printf(" Text cache:                %s bytes for %s text chunks\n",
                  FormatThousands(m.textCacheBytes).c_str(), FormatThousands(m.textChunks).c_str());
  console->Printf(" Hex mode line cache size:  %s bytes for %s lines of text\n",
                  FormatThousands(m.hexCacheBytes).c_str(), FormatThousands(m.hexLines).c_str());
  console->Printf(" File I/O cache:            %s bytes (%s byte block size)\n",
                  FormatThousands(m.ioCacheBytes).c_str(), FormatThousands(m.blockSize).c_str());
  console->Printf(" Total (approx.):           %s bytes\n", FormatThousands(m.Total()).c_str());

  console->GotoXY(0, 0);
  if (scanning) {
    // Rewritten on every pass while the counts grow, paced by this pause.
    viewer.queue.Post(viewer::CmdRedrawText);
    platform::SleepMs(viewer.remoteDesktop ? 100 : 10);
  }
  if (viewer.Rows() < kRowsForPageWithBars) DrawBars(viewer);
}

}  // namespace orvane::viewer
