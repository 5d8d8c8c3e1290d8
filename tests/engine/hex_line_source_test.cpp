/*
 * Tests a hex-dump view of a file opened as a block file. Each line is an address, the bytes as
 * hex words and the same bytes as text, and its layout is derived from the screen width and the
 * word size. The tests check the bytes per line, the line width, the line count, the mapping
 * between lines and offsets, lines past the end, the line cache, and the wider address used for
 * files of 4 GiB and more.
 */
#include "engine/hex_line_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "line_db_support.h"
#include "support/temp_dir.h"

namespace orvane::engine {
namespace {

using test::TempDir;

// Copies the record's characters so that whole lines can be compared with EXPECT_EQ.
std::u16string Chars(const LineRecord& record) {
  return std::u16string(record.Chars().begin(), record.Chars().end());
}

// Maps each byte to the UTF-16 unit of the same value, without decoding, so 0xE9 becomes U+00E9;
// this matches how the source shows high bytes in its text column.
std::u16string Widen(const std::string& s) {
  std::u16string out;
  for (unsigned char c : s) out.push_back(c);
  return out;
}

TEST(HexLineSourceTest, LayoutOfLines) {
  struct Case {
    const char* name;
    std::string bytes;
    std::uint16_t width;
    std::uint32_t wordSize;
    std::uint64_t line;
    std::uint32_t bytesPerLine;
    std::uint16_t lineWidth;
    std::string expected;  // bytes >= 0x80 as written (the text holds their values)
  };
  std::string seventeen;
  for (int i = 0; i < 17; ++i) seventeen.push_back(static_cast<char>('A' + i));
  // For the first case the width of 79 is the 8-digit address, two spaces, 17 bytes as "xx " less
  // the last space (50), two spaces and 17 text characters: 10 + 50 + 2 + 17.
  const Case cases[] = {
      {"17 bytes, width 80, bytes", seventeen, 80, 1, 0, 17, 79,
       "00000000  41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 51  ABCDEFGHIJKLMNOPQ"},
      {"dwords read as little-endian numbers", std::string("\x01\x02\x03\x04\x05", 5), 80, 4, 0, 20,
       76,
       "00000000  04030201" + std::string(38, ' ') + std::string("\x01\x02\x03\x04\x05") +
           std::string(15, ' ')},
      {"second line, NUL and high bytes", std::string(17, 'x') + std::string("\0\xE9", 2), 80, 1, 1,
       17, 79,
       "00000011  00 e9" + std::string(15 * 3, ' ') + "  " + " \xE9" + std::string(15, ' ')},
      {"words of 2 with a partial last word", "abc", 30, 2, 0, 4, 25,
       "00000000  6261" + std::string(7, ' ') + "abc "},
  };
  // Each case gets its own directory and file, so a failure stays tied to its SCOPED_TRACE name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto file = OpenTestFile(dir.Write("h", c.bytes));
    HexLineSource hex(file.get(), c.width, 1024, c.wordSize, true);
    EXPECT_EQ(hex.BytesPerLine(), c.bytesPerLine);
    EXPECT_EQ(hex.LineWidth(), c.lineWidth);
    EXPECT_TRUE(hex.IsComplete());
    // The line count is the size rounded up to whole lines. For example, 5 bytes at 20 per line is
    // one line, and 19 bytes at 17 per line is two.
    EXPECT_EQ(hex.GetLineCount(), (c.bytes.size() + c.bytesPerLine - 1) / c.bytesPerLine);
    LineRecord* record = nullptr;
    ASSERT_TRUE(hex.GetLine(c.line, &record));
    EXPECT_EQ(Chars(*record), Widen(c.expected));
    EXPECT_EQ(record->length, c.lineWidth);
    EXPECT_EQ(record->byteLength, c.bytesPerLine);
    // The text is kept NUL-terminated just past its length.
    EXPECT_EQ(record->Text()[record->length], 0);
  }
}

TEST(HexLineSourceTest, SizesWidthsAndCache) {
  TempDir dir;
  auto empty = OpenTestFile(dir.Write("e", ""));
  HexLineSource none(empty.get(), 80, 4, 1, true);
  EXPECT_EQ(none.GetLineCount(), 0u);

  auto file = OpenTestFile(dir.Write("f", std::string(100, 'a')));
  // Too narrow for a single word: one word per line all the same.
  HexLineSource narrow(file.get(), 5, 4, 8, true);
  EXPECT_EQ(narrow.BytesPerLine(), 8u);
  EXPECT_EQ(narrow.GetLineCount(), 13u);
  EXPECT_EQ(narrow.LineWidth(), 8 + 3 + 25);
  EXPECT_EQ(narrow.WordSizeLog2(), 3);
  EXPECT_EQ(narrow.OffsetToLine(99), 12u);
  EXPECT_EQ(narrow.LineToOffset(12), 96u);

  // A line past the end (as after the file shrank) shows the address and blanks.
  LineRecord* record = nullptr;
  ASSERT_TRUE(narrow.GetLine(20, &record));
  EXPECT_EQ(Chars(*record), Widen("000000a0" + std::string(28, ' ')));

  // The cache keeps at most its capacity; a cached line is returned as the same record.
  for (std::uint64_t l = 0; l < 6; ++l) ASSERT_TRUE(narrow.GetLine(l, &record));
  EXPECT_EQ(narrow.CachedLineCount(), 4u);
  LineRecord* again = nullptr;
  ASSERT_TRUE(narrow.GetLine(5, &again));
  EXPECT_EQ(again, record);
  EXPECT_EQ(narrow.HexCacheBytes(), 48u * 4 + 4u * (36u * 16 + 4));
}

TEST(HexLineSourceTest, FilesOf4GiBAndMoreUseSixteenAddressDigits) {
  TempDir dir;
  const std::string path = dir.Write("sparse", "");
  // One byte past 2^32 makes the last address need more than eight hex digits.
  std::filesystem::resize_file(path, (std::uint64_t{1} << 32) + 1);  // sparse on the test disks
  auto file = OpenTestFile(path);
  HexLineSource hex(file.get(), 80, 16, 1, true);
  EXPECT_EQ(hex.BytesPerLine(), 15u);  // (80 - 16 - 3) / 4
  EXPECT_EQ(hex.LineWidth(), 79);
  LineRecord* record = nullptr;
  const std::uint64_t last = hex.GetLineCount() - 1;
  ASSERT_TRUE(hex.GetLine(last, &record));
  EXPECT_EQ(Chars(*record).substr(0, 20), Widen("00000000ffffffff  00"));
}

}  // namespace
}  // namespace orvane::engine
