// View commands: hex mode and its word size keep the bytes at the top, the parser choice, and
// the toggles stored in the settings.
#include <gtest/gtest.h>

#include "engine/file_lines_db.h"
#include "engine/hex_line_source.h"
#include "viewer/commands.h"
#include "viewer/commands_test_util.h"
#include "viewer/viewer_fixture.h"

namespace orvane::viewer {
namespace {

using test_util::NumberedLines;

class ViewCommands : public ViewerFixture {};

TEST_F(ViewCommands, HexToggleKeepsTheTopByteBothWays) {
  ASSERT_TRUE(Open(NumberedLines(1000)));  // text line i starts at byte 10 * i
  WaitForScan();
  Settle();
  Post(viewer::CmdSetTopLine, 501);
  Settle();
  ASSERT_EQ(View().topLine, 501u);

  Post(viewer::CmdToggleHex);
  Settle();
  ASSERT_TRUE(View().hex);
  ASSERT_EQ(View().current, View().hexSource.get());
  const std::uint64_t bytesPerLine = View().hexSource->BytesPerLine();
  EXPECT_EQ(View().topLine, 5010 / bytesPerLine);  // the hex line holding byte 5010

  Post(viewer::CmdToggleHex);
  Settle();
  ASSERT_FALSE(View().hex);
  ASSERT_EQ(View().current, View().textSource.get());
  // The text line holding the hex line's first byte.
  EXPECT_EQ(View().topLine, (5010 / bytesPerLine) * bytesPerLine / 10);
}

TEST_F(ViewCommands, HexWordSizeKeepsTheTopByteAndIsStored) {
  ASSERT_TRUE(Open(NumberedLines(1000)));
  WaitForScan();
  Post(viewer::CmdToggleHex);
  Settle();
  Post(viewer::CmdSetTopLine, 300);
  Settle();
  for (const std::uint32_t log2 : {2u, 3u, 0u}) {
    // The first byte of the top line stays on the new top line.
    const std::uint64_t topByte = View().topLine * View().hexSource->BytesPerLine();
    Post(viewer::CmdSetHexWordSize, log2);
    Settle();
    EXPECT_EQ(viewer.settings.GetInt("HexWordSizeLog2"), static_cast<std::int32_t>(log2));
    const std::uint64_t bytesPerLine = View().hexSource->BytesPerLine();
    EXPECT_EQ(View().topLine, topByte / bytesPerLine) << "word size log2 " << log2;
  }
  Post(viewer::CmdSetHexWordSize, 7);  // no such word size
  Settle();
  EXPECT_EQ(viewer.settings.GetInt("HexWordSizeLog2"), 0);
}

TEST_F(ViewCommands, SelectParserRebuildsAndRetitlesButIgnoresMissingParsers) {
  ASSERT_TRUE(Open(NumberedLines(100)));
  WaitForScan();
  Settle();
  Post(viewer::CmdSetTopLine, 40);
  Settle();

  Post(viewer::CmdSelectParser, 5);  // only four parsers: nothing happens, not even a redraw
  ExecuteCommands(viewer);
  EXPECT_EQ(viewer.queue.Size(), 0u);
  EXPECT_FALSE(viewer.textDirty);
  EXPECT_FALSE(viewer.infoDirty);
  EXPECT_EQ(View().parserIndex, 0u);
  EXPECT_EQ(View().topLine, 40u);

  Post(viewer::CmdSelectParser, 1);
  Settle();
  EXPECT_EQ(View().parserIndex, 1u);
  EXPECT_EQ(View().topLine, 0u);  // a new text source starts at the top
  EXPECT_EQ(window.title, "file.txt - Orvane 1.0 (80x25, Binary)");
}

TEST_F(ViewCommands, WrapAndTabSizeAreStoredAndRebuildTheText) {
  ASSERT_TRUE(Open(test_util::LinesOfWidth(50, 200)));
  WaitForScan();
  Settle();
  const std::uint64_t unwrapped = View().textSource->GetLineCount();
  Post(viewer::CmdToggleWrap);
  Settle();
  EXPECT_TRUE(View().wrap);
  EXPECT_EQ(viewer.settings.GetInt("WrapText"), 1);
  EXPECT_GT(View().textSource->GetLineCount(), unwrapped);

  engine::CFileLinesDB* before = View().textSource.get();
  Post(viewer::CmdSetTabSize, 8);  // unchanged: the text source stays
  Settle();
  EXPECT_EQ(View().textSource.get(), before);
  Post(viewer::CmdSetTabSize, 4);
  Settle();
  EXPECT_EQ(View().textSource->GetTabSize(), 4u);
  EXPECT_EQ(viewer.settings.GetInt("TabSize"), 4);
}

}  // namespace
}  // namespace orvane::viewer
