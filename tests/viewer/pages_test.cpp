// GCC 12 reports a false "may be used uninitialized" inside <regex> and <functional> when
// they are instantiated in sanitizer builds; the warning is off for this test file only.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "viewer/pages.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "engine/hex_line_source.h"
#include "viewer/info_bars.h"
#include "viewer/screen_cells.h"
#include "viewer/text_area.h"
#include "viewer/viewer_fixture.h"

namespace orvane::viewer {
namespace {

// `getline` drops each newline, and a trailing newline adds no empty last element: "a\nb\n" gives
// {"a", "b"}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(HelpPages, BannerNamesTheProgramAndItsBuild) {
  // The banner is a leading blank, name and version, then a build stamp of the form month
  // abbreviation, blank-padded day, year and hh:mm:ss in parentheses, ending in a newline.
  EXPECT_TRUE(std::regex_match(BannerLine(), std::regex(R"( Orvane 1\.0 \([A-Z][a-z]{2} [ 0-9][0-9] \d{4} \d\d:\d\d:\d\d\)\n)")))
      << BannerLine();
}

TEST(HelpPages, EveryLineIsPaddedTo79Characters) {
  // Expected line counts of pages 1 to 4, indexed by page-1. The loop runs to `kPagerKeysPage`, so
  // this array needs that many entries.
  const std::size_t lineCounts[] = {19, 10, 21, 15};
  for (int page = 1; page <= kPagerKeysPage; ++page) {
    const std::string text = HelpPageText(page);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const auto lines = Lines(text);
    EXPECT_EQ(lines.size(), lineCounts[page - 1]) << page;
    for (const auto& line : lines) EXPECT_EQ(line.size(), 79u) << page << ": " << line;
  }
  // Pages outside 1 to 4 give empty text.
  EXPECT_EQ(HelpPageText(0), "");
  EXPECT_EQ(HelpPageText(5), "");

  const auto first = Lines(HelpPageText(1));
  EXPECT_EQ(first[5].substr(0, 43), "  \\   Search for text (case insensitive)   ");
  // The hexadecimal view line appears twice.
  EXPECT_EQ(first[11].substr(0, 30), "  h   Toggle hexadecimal view ");
  EXPECT_EQ(first[14].substr(0, 30), "  h   Toggle hexadecimal view ");
  // Blank lines are padded to 79 spaces as well, not left empty.
  EXPECT_EQ(first[17], std::string(79, ' '));
  const auto third = Lines(HelpPageText(3));
  EXPECT_EQ(third[20].substr(0, 73), R"(     bob and "jill doe" or (taco and (grande or cheese)) or "taco grande")");
}

class Pages : public ViewerFixture {
 protected:
  // Parser detection is turned off before opening, and the scan is awaited so line counts are
  // final before anything is drawn.
  void OpenScanned(std::string_view content, int cols = 80, int rows = 25) {
    Set("DetectParsers", 0);
    ASSERT_TRUE(Open(content, cols, rows));
    WaitForScan();
  }
  // Discards every queued command, so a later `Contains` sees only what the next draw posts.
  void DrainQueue() {
    viewer::ViewerCommand command;
    while (viewer.queue.Pop(&command)) {
    }
  }
  // The figures of a file-information row, in order, without their commas.
  static std::vector<std::uint64_t> Figures(const std::string& row) {
    std::vector<std::uint64_t> out;
    std::string digits;
    for (char c : row + " ") {
      if (c >= '0' && c <= '9') {
        digits += c;
      } else if (c != ',' && !digits.empty()) {
        out.push_back(std::stoull(digits));
        digits.clear();
      } else if (c != ',') {
        digits.clear();
      }
    }
    return out;
  }
};

TEST_F(Pages, HelpPageReplacesTheTextUnderItsHeader) {
  OpenScanned("text line\n");
  viewer.helpPage = 2;
  DrawTextArea(viewer, 0, -1);
  // The banner's trailing newline is not on the grid, and `Row` trims trailing blanks, hence the
  // appended "\n".
  EXPECT_EQ(Row(1) + "\n", BannerLine());
  EXPECT_EQ(Row(2), " (Page 2 of 3)");
  EXPECT_EQ(Row(3), " Copy and paste help:");
  EXPECT_EQ(Row(12), "                                         Press F1 for the next page of help ->");
  EXPECT_EQ(Row(13), "");
  EXPECT_EQ(Row(0), "");  // the bars are not drawn again in a window this tall
}

// In a window narrower than the page or lower than it, the page is cut at the grid's edges: no
// line wraps, the grid never scrolls and the bars stay. Closing the page draws both bars again.
TEST_F(Pages, PagesAreCutAtTheGridAndClosingThemRedrawsTheBars) {
  // 60 x 24 is narrower than the 79-column page; 80 x 12 is lower than page 1's 19 lines; 45 x 20
  // cuts the file information.
  struct Case {
    int cols, rows;
    std::int32_t toggle;
  };
  for (const Case& c : {Case{60, 24, viewer::CmdToggleHelp}, Case{80, 12, viewer::CmdToggleHelp},
                        Case{45, 20, viewer::CmdToggleFileInfo}}) {
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
    OpenScanned("text line\n", c.cols, c.rows);
    Settle();
    // Both bars and the scroll count are taken before the toggle, so the checks below catch any
    // scroll or repaint of the bars.
    const std::string topBar = Row(0), bottomBar = Row(c.rows - 1);
    const unsigned scrolls = console->ScrollCount();
    Post(c.toggle);
    Settle();
    EXPECT_EQ(console->ScrollCount(), scrolls);
    EXPECT_EQ(Row(0), topBar);
    EXPECT_EQ(Row(c.rows - 1), bottomBar);
    // The banner is cut to the grid width without its newline: at 45 columns only its first 45
    // characters show.
    EXPECT_EQ(Row(1), BannerLine().substr(0, std::min<std::size_t>(c.cols, BannerLine().size() - 1)));
    if (c.toggle == viewer::CmdToggleHelp) {
      const auto page = Lines(HelpPageText(1));
      // Page line y-3 is expected at row y, stopping above the bottom bar; rows past the page's
      // end are expected empty.
      for (int y = 3; y <= c.rows - 2; ++y) {
        const auto line = static_cast<std::size_t>(y - 3);
        std::string expected = line < page.size() ? page[line].substr(0, static_cast<std::size_t>(c.cols)) : "";
        // On an all-blank line `find_last_not_of` gives npos, and npos+1 wraps to 0, so the whole
        // line is erased and "" is expected, matching `Row`'s trimming.
        expected.erase(expected.find_last_not_of(' ') + 1);
        EXPECT_EQ(Row(y), expected) << "row " << y;
      }
    } else {
      EXPECT_EQ(Row(5), (" Filename: " + filePath).substr(0, static_cast<std::size_t>(c.cols)));
    }
    // Whatever a page may have left in the top bar goes when it closes.
    PutText(*console, 0, 0, c.cols - 1, "e ASCII junk", TextColors(viewer));
    Post(c.toggle);
    Settle();
    EXPECT_EQ(Row(0), topBar);
    EXPECT_EQ(Row(1), "text line");
  }
}

TEST_F(Pages, F1StepsThroughTheTerminalsFourthPageWhenItHasOne) {
  OpenScanned("text line\n");
  // Each pass starts from page 0, since the previous loop ended there. The cap of 10 keeps a cycle
  // that never returns to 0 from hanging the test.
  for (const bool pager : {false, true}) {
    viewer.pagerKeys = pager;
    std::vector<int> pages;
    do {
      Post(CmdNextHelpPage);
      Pass();
      pages.push_back(viewer.helpPage);
    } while (viewer.helpPage != 0 && pages.size() < 10);
    // With pager keys a fourth page comes before the return to 0.
    EXPECT_EQ(pages, pager ? (std::vector<int>{1, 2, 3, 4, 0}) : (std::vector<int>{1, 2, 3, 0}));
  }
  viewer.helpPage = 4;
  DrawTextArea(viewer, 0, -1);
  EXPECT_EQ(Row(2), " (Page 4 of 4)");
  EXPECT_EQ(Row(3), " Keys of the terminal program");
}

TEST_F(Pages, FileInformationWinsOverHelpAndShowsSizesAndMemory) {
  std::string content;
  while (content.size() < 1048575 - 64) content += "0123456789012345678901234567890123456789012345678901234567890\n";
  content += std::string(1048575 - content.size() - 1, 'x') + "\n";
  ASSERT_EQ(content.size(), 1048575u);
  OpenScanned(content);
  // Both pages are requested; the rows below expect the file information.
  viewer.helpPage = 1;
  viewer.fileInfoShown = true;
  // Emptied so the final check tells whether this draw asked for another redraw.
  DrainQueue();
  DrawTextArea(viewer, 0, -1);

  EXPECT_EQ(Row(1) + "\n", BannerLine());
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Row(3), " File Information");
  EXPECT_EQ(Row(4), " ----------------");
  EXPECT_EQ(Row(5), " Filename: " + filePath);
  EXPECT_EQ(Row(6), " Size:     1,048,575 bytes / 1,023 KB / 0 MB");
  const std::string lines = FormatThousands(View().textSource->GetLineCount());
  const std::string hexLines = FormatThousands(View().hexSource->GetLineCount());
  EXPECT_EQ(Row(7), "           " + lines + " text lines / " + hexLines + " hex lines");
  EXPECT_TRUE(std::regex_match(Row(8), std::regex(R"(           \d+\.\d\d average characters per line)"))) << Row(8);
  EXPECT_EQ(Row(10), " Memory Usage (approximate)");
  EXPECT_EQ(Row(11), " --------------------------");
  EXPECT_EQ(Row(12).substr(0, 28), " Seek point cache:          ");
  EXPECT_EQ(Row(13).substr(0, 28), " Text cache:                ");
  EXPECT_EQ(Row(14).substr(0, 28), " Hex mode line cache size:  ");
  EXPECT_EQ(Row(15).substr(0, 28), " File I/O cache:            ");
  EXPECT_EQ(Row(16).substr(0, 28), " Total (approx.):           ");
  EXPECT_EQ(Row(17), "");

  const auto seek = Figures(Row(12));
  ASSERT_EQ(seek.size(), 2u);
  // The first seek-cache figure is expected to be 16 times the second.
  EXPECT_EQ(seek[0], 16 * seek[1]);
  const auto io = Figures(Row(15));
  ASSERT_EQ(io.size(), 2u);
  EXPECT_EQ(io[0], View().file->MemoryUsage());  // no scanner copy once the scan is done
  EXPECT_EQ(io[1], View().file->BlockSize());
  // The total row must be the sum of the first figures of the four cache rows.
  const std::uint64_t total = seek[0] + Figures(Row(13))[0] + Figures(Row(14))[0] + io[0];
  EXPECT_EQ(Figures(Row(16)), std::vector<std::uint64_t>{total});
  EXPECT_FALSE(viewer.queue.Contains(viewer::CmdRedrawText));
}

TEST_F(Pages, FileInformationFollowsARunningScan) {
  ASSERT_TRUE(OpenWhileScanning());
  ASSERT_FALSE(View().textSource->IsComplete());
  viewer.fileInfoShown = true;
  DrainQueue();
  DrawTextArea(viewer, 0, -1);
  // While scanning, the text-line count carries a '+' to mark it as not final.
  EXPECT_TRUE(std::regex_match(Row(7), std::regex(R"( +[0-9,]+\+ text lines / [0-9,]+ hex lines)"))) << Row(7);
  // A draw during a scan queues another redraw, so the figures keep following the scan; after it
  // ends, none is queued.
  EXPECT_TRUE(viewer.queue.Contains(viewer::CmdRedrawText));
  const auto io = Figures(Row(15));
  ASSERT_EQ(io.size(), 2u);
  // While scanning the I/O figure is at least the full cache usage, since the scanner's copy is
  // counted too.
  EXPECT_GE(io[0], View().file->FullCacheMemoryUsage());  // the scanner's copy is counted

  WaitForScan();
  DrainQueue();
  DrawTextArea(viewer, 0, -1);
  EXPECT_EQ(Row(7).find('+'), std::string::npos) << Row(7);
  EXPECT_FALSE(viewer.queue.Contains(viewer::CmdRedrawText));
}

}  // namespace
}  // namespace orvane::viewer
