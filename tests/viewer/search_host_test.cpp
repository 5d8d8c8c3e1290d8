// The viewer's search host: a search run by the file view's loop moves the view to the hit (in
// text and hex mode), and its messages reach the status line.
#include <gtest/gtest.h>

#include "engine/hex_line_source.h"
#include "viewer/commands_test_util.h"
#include "viewer/search_host.h"
#include "viewer/viewer_fixture.h"

namespace orvane::viewer {
namespace {

using test_util::NumberedLines;

class SearchHostTest : public ViewerFixture {
 protected:
  void Search(const std::string& text) {
    SetViewerSearchString(viewer, text);
    View().search.searching = true;
    Settle();
  }
};

TEST_F(SearchHostTest, HitIsCentredOnlyWhenOutsideTheTextArea) {
  ASSERT_TRUE(Open(NumberedLines(1000)));  // 80 x 25: 23 text rows
  WaitForScan();
  Settle();
  Search("line 0010");  // visible: no scroll
  EXPECT_EQ(View().search.hitLine, 10u);
  EXPECT_EQ(View().topLine, 0u);
  Search("line 0600");
  EXPECT_EQ(View().search.hitLine, 600u);
  EXPECT_EQ(View().topLine, 600u - 12 + 1);
  EXPECT_TRUE(viewer.statusMessage.empty());
  Search("line 0005");  // only above the search's start: not found
  EXPECT_EQ(viewer.statusMessage, "Could not find search text.");
  EXPECT_EQ(View().search.hitLine, 600u);  // the previous hit stays
}

TEST_F(SearchHostTest, InHexModeTheHexLineOfTheHitIsShown) {
  ASSERT_TRUE(Open(NumberedLines(1000)));  // text line i starts at byte 10 * i
  WaitForScan();
  Post(viewer::CmdToggleHex);
  Settle();
  ASSERT_TRUE(View().hex);
  const std::uint64_t bytesPerLine = View().hexSource->BytesPerLine();
  Search("line 0900");
  EXPECT_EQ(View().search.hitLine, 900u);  // the hit stays a text line
  const std::uint64_t hexLine = 9000 / bytesPerLine;
  EXPECT_EQ(View().topLine, hexLine - 12 + 1);
}

TEST_F(SearchHostTest, SettingsAreReadFromTheViewer) {
  ASSERT_TRUE(Open("a\n"));
  Set("SearchLinesPerJob", 7);
  Set("Prefetching", 0);
  Set("SeekGranularityLog2", 12);
  Set("AnimatedSearch", 1);
  viewer.remoteDesktop = false;  // a session under some systems (Wine among them) counts as remote
  ViewerSearchHost host(viewer);
  search::SearchStepSettings s = host.ReadSearchSettings();
  EXPECT_EQ(s.linesPerJob, 7u);
  EXPECT_FALSE(s.prefetching);
  EXPECT_EQ(s.seekGranularityLog2, 12u);
  EXPECT_TRUE(s.animated);
  EXPECT_EQ(s.sliceMs, 10u);
  viewer.remoteDesktop = true;
  EXPECT_EQ(host.ReadSearchSettings().sliceMs, 100u);
}

TEST_F(SearchHostTest, SearchStringThatDoesNotCompileShowsTheError) {
  ASSERT_TRUE(Open("a\n"));
  WaitForScan();
  View().search.searchType = search::kSearchRegex;
  View().search.searching = true;
  SetViewerSearchString(viewer, "(");
  Settle();
  EXPECT_FALSE(View().search.searching);
  EXPECT_FALSE(viewer.statusMessage.empty());
  EXPECT_EQ(viewer.statusMessage, View().search.matcher->ErrorText());
}

// The keys read in a pass act before the search goes on: Esc cancels a running search without
// another step running first (in a long line, a step with no key left waiting could run to the
// line's end).
TEST_F(SearchHostTest, EscCancelsBeforeAnotherStepRuns) {
  ASSERT_TRUE(Open(NumberedLines(1000)));
  WaitForScan();
  Settle();
  SetViewerSearchString(viewer, "line 0900");
  View().search.searching = true;
  Keys("\x1b\x1b");
  Pass();  // the key is read: no step now
  EXPECT_FALSE(View().search.hitPresent);
  Settle();
  EXPECT_FALSE(View().search.searching);
  EXPECT_FALSE(View().search.hitPresent);
  EXPECT_EQ(View().search.nextSearchLine, 0u);
}

}  // namespace
}  // namespace orvane::viewer
