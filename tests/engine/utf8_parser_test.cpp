// The UTF-8 parser: what each byte sequence becomes (characters, cells, invalid bytes shown as
// Latin-1), and the colours of the terminal escapes.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/unicode_width.h"
#include "engine/utf8_parser.h"
#include "parser_test_util.h"

namespace orvane::engine {
namespace {

using namespace std::string_view_literals;

// One row: input bytes, line length, word wrap, and the Describe text of the lines.
struct Utf8Case {
  const char* name;
  std::string_view input;
  std::uint16_t maxLineLength;
  bool wordWrap;
  const char* expected;  // Describe(); \uFDD0 is the right half of a wide character
};

// Characters beyond the BMP appear as surrogate pairs, invalid sequences show each byte as its
// Latin-1 character, and byte counts include hidden escapes: "csi_and_osc_hidden" takes 33 bytes
// for four cells, 7+1+10+1+8+1+4+1.
const Utf8Case kUtf8Cases[] = {
    {"ascii_and_tab", "a\tb\r\n", 100, false, "{a       b\\n:5}"},
    {"two_three_four_bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 100, false, "{\\xE9\\u20AC\\uD83D\\uDE00:9}"},
    {"wide_takes_two_cells", "\xE6\x97\xA5\xE6\x9C\xAC", 100, false, "{\\u65E5\\uFDD0\\u672C\\uFDD0:6}"},
    {"mark_composes", "e\xCC\x81x", 100, false, "{\\xE9x:4}"},
    {"two_marks_compose_in_turn", "e\xCC\xA3\xCC\x82", 100, false, "{\\u1EC7:5}"},
    {"mark_without_composition_takes_no_cell", "q\xCC\x83x", 100, false, "{qx:4}"},
    {"joiner_and_selector_take_no_cell", "\xE2\x9D\xA4\xEF\xB8\x8F\xE2\x80\x8Dx", 100, false, "{\\u2764x:10}"},
    {"mark_at_line_start_has_no_base", "\xCC\x81x", 100, false, "{x:3}"},
    {"byte_order_mark_hidden", "\xEF\xBB\xBFhi", 100, false, "{hi:5}"},
    {"latin1_byte", "caf\xE9!", 100, false, "{caf\\xE9!:5}"},
    {"stray_continuation", "\x80\xBF", 100, false, "{\\x80\\xBF:2}"},
    {"overlong", "\xC0\xAF\xE0\x80\xAF", 100, false, "{\\xC0\\xAF\\xE0\\x80\\xAF:5}"},
    {"surrogate_encoded", "\xED\xA0\x80", 100, false, "{\\xED\\xA0\\x80:3}"},
    {"past_last_code_point", "\xF4\x90\x80\x80", 100, false, "{\\xF4\\x90\\x80\\x80:4}"},
    {"cut_by_ascii", "\xE6\x97z", 100, false, "{\\xE6\\x97z:3}"},
    {"cut_then_valid", "\xE6\xE6\x97\xA5", 100, false, "{\\xE6\\u65E5\\uFDD0:4}"},
    {"cut_by_the_end", "a\xF0\x9F\x98", 100, false, "{a\\xF0\\x9F\\x98:4}"},
    {"filler_in_file_shown_as_bytes", "\xEF\xB7\x90", 100, false, "{\\xEF\\xB7\\x90:3}"},
    {"csi_and_osc_hidden", "\x1B[1;31mA\x1B]0;title\x07" "B\x1B]8;;u\x1B\\C\x1B[2KD", 100, false, "{ABCD:33}"},
    {"other_escapes_hidden", "\x1B(Bx\x1B" "7y", 100, false, "{xy:7}"},
    {"broken_csi_hands_byte_back", "\x1B[3\xC3\xA9", 100, false, "{\\xE9:5}"},
    {"line_feed_ends_escape", "a\x1B]0;t\nb", 100, false, "{a\\n:7} {b:1}"},
    {"wide_never_split", "abc\xE6\x97\xA5", 4, false, "{abc:3} +{\\u65E5\\uFDD0:3}"},
    {"emoji_never_split", "abc\xF0\x9F\x98\x80", 4, false, "{abc:3} +{\\uD83D\\uDE00:4}"},
    {"wide_word_wrap", "ab \xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5", 5, true, "{ab :3} +{\\u65E5\\uFDD0\\u65E5\\uFDD0:6} +{\\u65E5\\uFDD0:3}"},
    {"wide_in_one_cell_line", "\xE6\x97\xA5", 1, false, "{\\u65E5:3} +{\\uFDD0:0}"},
};

class Utf8Lines : public ::testing::TestWithParam<Utf8Case> {};

// Only storing mode is checked for these rows.
TEST_P(Utf8Lines, Match) {
  const Utf8Case& c = GetParam();
  auto parser = MakeParser(kUtf8Parser, c.maxLineLength, c.wordWrap);
  EXPECT_EQ(Describe(ParseBytewise(*parser, c.input)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Lines, ::testing::ValuesIn(kUtf8Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Marks without a precomposed form: kept per line over their base's cell (both cells of a pair
// are one), moved with a word that word wrap moves, never given a cell of their own.
std::string DescribeMarks(const std::vector<LineRecord>& lines) {
  // Prints, per line, each marked cell's index followed by its nonzero units; a line with no marks
  // prints {}.
  std::string out;
  for (const LineRecord& line : lines) {
    out += '{';
    for (const CellMarks& m : line.marks) {
      out += std::to_string(m.index) + ':';
      // Units of zero are skipped, so only the marks a cell actually holds are printed, each
      // ending in a comma.
      for (std::uint16_t u : m.units)
        if (u) {
          char hex[8];
          // %04X pads to four hex digits, so U+0303 prints as 0303.
          std::snprintf(hex, sizeof hex, "%04X,", u);
          out += hex;
        }
    }
    out += '}';
  }
  return out;
}

// "a mark beyond the BMP" is kept as its pair D834, DD67; "no more than a cell holds" drops the
// fourth of four marks; in "moves with a wrapped word" the mark on q moves from index 2 to index 0
// of the continued line.
TEST(Utf8Marks, DrawnOverTheCellOfTheirBase) {
  struct Case {
    const char* what;
    std::string_view input;
    std::uint16_t maxLineLength;
    bool wordWrap;
    const char* text;   // Describe()
    const char* marks;  // DescribeMarks()
  } cases[] = {
      {"one mark", "aq\xCC\x83x", 100, false, "{aqx:5}", "{1:0303,}"},
      {"marks stack on one cell", "q\xCC\x83\xCC\x84", 100, false, "{q:5}", "{0:0303,0304,}"},
      {"a composable mark composes, the next is kept", "e\xCC\x81\xCC\x83", 100, false, "{\\xE9:5}", "{0:0303,}"},
      {"over a wide character", "\xE6\x97\xA5\xCC\x83x", 100, false, "{\\u65E5\\uFDD0x:6}", "{0:0303,}"},
      {"over a surrogate pair", "\xF0\x9F\x98\x80\xE2\x83\x9D", 100, false, "{\\uD83D\\uDE00:7}", "{0:20DD,}"},
      {"a mark beyond the BMP", "q\xF0\x9D\x85\xA7", 100, false, "{q:5}", "{0:D834,DD67,}"},
      {"no more than a cell holds", "q\xCC\x80\xCC\x83\xCC\x84\xCC\x85", 100, false, "{q:9}", "{0:0300,0303,0304,}"},
      {"colour codes between base and mark", "q\x1B[31m\xCC\x83", 100, false, "{q:8}", "{0:0303,}"},
      {"joiners and selectors are not kept", "\xE2\x9D\xA4\xEF\xB8\x8F\xE2\x80\x8D" "a\xE2\x80\x8B", 100, false, "{\\u2764a:13}", "{}"},
      {"no base at the line's start", "\xCC\x83x\nq\xCC\x83", 100, false, "{x\\n:4} {q:3}", "{}{0:0303,}"},
      {"each line its own", "q\xCC\x83\nab", 100, false, "{q\\n:4} {ab:2}", "{0:0303,}{}"},
      {"moves with a wrapped word", "ab q\xCC\x83r", 4, true, "{ab :3} +{qr:4}", "{}{0:0303,}"},
      {"stays with a word that fits", "a q\xCC\x83 b", 100, true, "{a q b:7}", "{2:0303,}"},
  };
  for (const Case& c : cases) {
    auto parser = MakeParser(kUtf8Parser, c.maxLineLength, c.wordWrap);
    const auto lines = ParseBytewise(*parser, c.input);
    EXPECT_EQ(Describe(lines), c.text) << c.what;
    EXPECT_EQ(DescribeMarks(lines), c.marks) << c.what;
  }
}

// Short names for the test's default colours, which rows expect wherever no escape has changed a
// colour.
constexpr ColorRef kFg = kTestForeground, kBg = kTestBackground;

// In these rows attribute is 0, or 1 for underline.
struct SgrCase {
  const char* name;
  std::string_view input;  // the colours of the character 'x'
  ColorRef foreground, background;
  std::uint32_t attribute;
};

// ColorRef keeps red in the low byte, as true_colour shows: 38;2;1;2;3 gives 0x030201; palette 196
// is 0x0000FF and grey 232 is 0x080808; bold after 31 turns 0x0000CD into 0x0000FF.
const SgrCase kSgrCases[] = {
    {"red", "\x1B[31mx", 0x0000CD, kBg, 0},
    {"bright_green_on_blue", "\x1B[92;44mx", 0x00FF00, 0xEE0000, 0},
    {"palette_256", "\x1B[38;5;196mx", 0x0000FF, kBg, 0},
    {"palette_grey", "\x1B[48;5;232mx", kFg, 0x080808, 0},
    {"true_colour", "\x1B[38;2;1;2;3;48;2;4;5;6mx", 0x030201, 0x060504, 0},
    {"bold_brightens", "\x1B[1mx", BrightColor(kFg), kBg, 0},
    {"bold_red", "\x1B[31;1mx", 0x0000FF, kBg, 0},
    {"underline", "\x1B[4mx", kFg, kBg, 1},
    {"reverse", "\x1B[7mx", kBg, kFg, 0},
    {"reset_with_zero", "\x1B[31;4m\x1B[0mx", kFg, kBg, 0},
    {"reset_empty", "\x1B[31m\x1B[mx", kFg, kBg, 0},
    {"default_colours", "\x1B[31;42m\x1B[39;49mx", kFg, kBg, 0},
    {"off_switches", "\x1B[1;4;7m\x1B[22;24;27mx", kFg, kBg, 0},
    {"private_csi_is_no_sgr", "\x1B[?31mx", kFg, kBg, 0},
    {"line_feed_resets", "\x1B[31;4m\nx", kFg, kBg, 0},
};

class SgrColors : public ::testing::TestWithParam<SgrCase> {};

TEST_P(SgrColors, Apply) {
  const SgrCase& c = GetParam();
  auto parser = MakeParser(kUtf8Parser);
  const auto lines = ParseBytewise(*parser, c.input);
  ASSERT_FALSE(lines.empty());
  // The last line is used, so that line_feed_resets reads the x after the LF.
  const LineRecord& line = lines.back();
  // A length of 1 proves the escapes left no cell of their own.
  ASSERT_EQ(line.length, 1u);
  EXPECT_EQ(line.text[0], 'x');
  // Cell 0 is resolved against the parser's default colours, so resetting rows expect kFg on kBg.
  const CellColors got = ColorAt(line, 0, parser->DefaultColors());
  EXPECT_EQ(got.foreground, c.foreground);
  EXPECT_EQ(got.background, c.background);
  EXPECT_EQ(got.attribute, c.attribute);
}

INSTANTIATE_TEST_SUITE_P(Cases, SgrColors, ::testing::ValuesIn(kSgrCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The width rules the search applies to what the user types, and the copy's reverse.
TEST(CellUnits, LaidOutAsTheParserLaysOutLines) {
  EXPECT_EQ(ToCellUnits(u"a\u65E5b"), u"a\u65E5\uFDD0b");
  EXPECT_EQ(ToCellUnits(u"e\u0301q\u0303\u200D"), u"\u00E9q");
  EXPECT_EQ(ToCellUnits(u"\U0001F600"), u"\U0001F600");
  EXPECT_EQ(FromCellUnits(u"a\u65E5\uFDD0b"), u"a\u65E5b");
  // The two predicates classify single code points: full-width A is wide and e-acute is not; the
  // selector FE0F has zero width and a does not.
  EXPECT_TRUE(IsWideCodePoint(0xFF21));   // full-width A
  EXPECT_FALSE(IsWideCodePoint(0x00E9));
  EXPECT_TRUE(IsZeroWidthCodePoint(0xFE0F));
  EXPECT_FALSE(IsZeroWidthCodePoint('a'));
}

}  // namespace
}  // namespace orvane::engine
