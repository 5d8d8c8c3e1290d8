/*
 * Tests how the viewer sets up its engine for a file. The parser is chosen from the file's content
 * unless detection is off. Rebuild keeps or replaces the text and hex sources and restores the top
 * line. Text and hex line numbers are translated both ways through byte offsets. A failed open
 * leaves no view and shows the reason. Rebuild is called directly, and its effects are read back
 * from the source pointers, the top line and the command queue.
 */
#include "viewer/engine_config.h"

#include <gtest/gtest.h>

#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "engine/hex_line_source.h"
#include "viewer/viewer_fixture.h"

namespace orvane::viewer {
namespace {

class EngineConfig : public ViewerFixture {};

TEST_F(EngineConfig, DetectionPicksTheParserByContent) {
  struct Case {
    std::string content;
    std::uint32_t parser;
  };
  // "MZ" followed by 600 bytes in the range 0x80 to 0xE3.
  std::string binary = "MZ";
  for (int i = 0; i < 600; ++i) binary.push_back(static_cast<char>(0x80 + i % 100));
  const Case cases[] = {
      {std::string("\xFF\xFE" "a\0b\0\n\0", 8), 2},  // UTF-16 with a byte-order mark
      {"one\r\ntwo\r\nthree\r\n", 0},
      {binary, 1},
  };
  for (const auto& c : cases) {
    // Each case builds a fresh Viewer with its own settings hive, window and 80x25 grid, and ends
    // its view, so no parser choice carries over to the next case.
    viewer::Viewer viewer;
    viewer.settings.SetRegistryLocation(platform::SettingsRoot{}, "");
    viewer.settings.SetString("HivePath", dir.File("hive"));
    viewer.window = &window;
    console::Console grid(nullptr, 80, 25);
    viewer::ViewerStart s;
    s.fileArgument = dir.Write("detect.bin", c.content);
    s.console = &grid;
    s.viewer = &viewer;
    ASSERT_TRUE(viewer::BeginFileView(viewer, s, false));
    EXPECT_EQ(viewer.view->parserIndex, c.parser) << c.content.substr(0, 8);
    viewer::EndFileView(viewer);
  }
}

TEST_F(EngineConfig, DetectionOffUsesTheFirstParser) {
  Set("DetectParsers", 0);
  // UTF-16 content with detection off still opens with parser 0, and the title names it Text.
  ASSERT_TRUE(Open(std::string("\xFF\xFE" "a\0\n\0", 6)));
  EXPECT_EQ(View().parserIndex, 0u);
  EXPECT_EQ(window.title, "file.txt - Orvane 1.0 (80x25, Text)");
}

TEST_F(EngineConfig, RebuildKeepsTheTextSourceUnlessItsShapeChanges) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\n";
  ASSERT_TRUE(Open(text));
  WaitForScan();
  engine::CFileLinesDB* before = View().textSource.get();
  View().topLine = 42;
  Rebuild(viewer, false, false);  // nothing changed: the scanned structure stays
  EXPECT_EQ(View().textSource.get(), before);
  EXPECT_EQ(View().topLine, 42u);
  View().wrap = true;  // the wrap width changes: a new text source from the top
  Rebuild(viewer, false, false);
  // The wrap width follows the 80-column grid, so the longest display line is 80.
  EXPECT_EQ(View().textSource->GetMaxLineLength(), 80u);
  EXPECT_EQ(View().topLine, 0u);
  EXPECT_EQ(View().current, View().textSource.get());
}

// Changing the word size changes the bytes per line. Rebuild does not set the top line itself; it
// posts a CmdSetTopLine for the hex line that holds the old top byte, at 100 * old bytes per line
// / new bytes per line.
TEST_F(EngineConfig, HexRebuildKeepsTheTopByte) {
  ASSERT_TRUE(Open(std::string(100000, 'x')));
  View().hex = true;
  Rebuild(viewer, false, false);
  ASSERT_EQ(View().current, View().hexSource.get());
  const std::uint32_t bytesBefore = View().hexSource->BytesPerLine();
  View().topLine = 100;
  Set("HexWordSizeLog2", 2);
  Rebuild(viewer, false, false);
  viewer::ViewerCommand first;
  ASSERT_TRUE(viewer.queue.Pop(&first));
  ASSERT_EQ(first.code, viewer::CmdSetTopLine);
  EXPECT_EQ(first.Value64(), 100u * bytesBefore / View().hexSource->BytesPerLine());
  EXPECT_EQ(View().hexSource->WordSizeLog2(), 2);
}

TEST_F(EngineConfig, LinesTranslateBetweenModes) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += std::string(static_cast<std::size_t>(10 + i), 'a') + "\n";
  ASSERT_TRUE(Open(text));
  WaitForScan();
  std::uint64_t offset = 0;
  ASSERT_TRUE(View().textSource->LineToOffset(30, &offset));
  std::uint64_t hexLine = 0, back = 0;
  ASSERT_TRUE(TextLineToHexLine(viewer, 30, &hexLine));
  EXPECT_EQ(hexLine, offset / View().hexSource->BytesPerLine());
  ASSERT_TRUE(HexLineToTextLine(viewer, hexLine, &back));
  std::uint64_t start = 0, next = 0;
  ASSERT_TRUE(View().textSource->LineToOffset(back, &start));
  ASSERT_TRUE(View().textSource->LineToOffset(back + 1, &next));
  const std::uint64_t hexByte = hexLine * View().hexSource->BytesPerLine();
  EXPECT_LE(start, hexByte);
  EXPECT_LT(hexByte, next);
  EXPECT_FALSE(TextLineToHexLine(viewer, 999, &hexLine));
}

// The last window call is the error message, matched up to "Reason: ", because the reason text
// comes from the platform.
TEST_F(EngineConfig, MissingFileReportsTheReasonAndLeavesNoView) {
  EXPECT_FALSE(OpenPath(dir.File("absent.log")));
  EXPECT_EQ(viewer.view, nullptr);
  const auto calls = window.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().rfind("ShowMessage Orvane File Open Error: Could not open file: " +
                                   dir.File("absent.log") + "\n\nReason: ",
                               0),
            0u)
      << calls.back();
}

}  // namespace
}  // namespace orvane::viewer
