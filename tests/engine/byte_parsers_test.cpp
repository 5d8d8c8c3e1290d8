// The binary, UTF-16 and chat-log parsers: what each makes of its bytes, and the chat colours.
#include <gtest/gtest.h>

#include "engine/mirc_parser.h"
#include "parser_test_util.h"

namespace orvane::engine {
namespace {

using namespace std::string_view_literals;

struct KindCase {
  const char* name;
  std::size_t kind;
  std::string_view input;
  std::uint16_t maxLineLength;
  bool wordWrap;
  std::uint32_t tabSize;
  const char* expected;
};

const KindCase kKindCases[] = {
    {"binary_nul_is_space_tab_kept", kBinaryParser, "a\0b\tc\r\n"sv, 100, false, 8, "{a b\\tc\\n:7}"},
    {"binary_wraps_anywhere", kBinaryParser, "ab cdefg", 3, true, 8, "{ab :3} +{cde:3} +{fg:2}"},
    {"binary_wrap_keeps_line_feeds", kBinaryParser, "ab\ncd\n", 10, true, 8, "{ab\\n:3} {cd\\n:3}"},
    {"unicode_mark_counted_with_first_char", kUnicodeParser, "\xFF\xFE" "A\0\r\0\n\0"sv, 100, false, 8,
     "{A\\n:8}"},
    {"unicode_odd_trailing_byte_counted", kUnicodeParser, "A\0B"sv, 100, false, 8, "{A:3}"},
    {"unicode_nul_unit_vanishes", kUnicodeParser, "A\0\0\0B\0"sv, 100, false, 8, "{AB:6}"},
    {"unicode_tab_expanded", kUnicodeParser, "\t\0A\0"sv, 100, false, 4, "{    A:4}"},
    {"unicode_high_units_and_unpaired_surrogates", kUnicodeParser, "\xAC\x20=\xD8\0\xDE"sv, 100, false, 8,
     "{\\u20AC\\uD83D\\uDE00:6}"},
    {"unicode_wraps", kUnicodeParser, "a\0b\0c\0"sv, 2, false, 8, "{ab:4} +{c:2}"},
    {"unicode_wide_takes_two_cells", kUnicodeParser, "a\0\x2D\x4E" "b\0\xD0\xFD"sv, 2, false, 8,
     "{a:2} +{\\u4E2D\\uFDD0:2} +{b\\uFFFD:4}"},
    {"mirc_codes_produce_nothing", kMircParser, "\x02" "b\x16r\x1Fu\x0Fp\x03" "4,12c\r\n", 100, false, 8,
     "{brupc\\n:16}"},
    {"mirc_nul_and_tab_are_characters", kMircParser, "a\0\tb"sv, 100, false, 8, "{a\\0\\tb:4}"},
    {"mirc_unfinished_code_counted", kMircParser, "ab\x03" "4", 100, false, 8, "{ab:4}"},
};

class KindLines : public ::testing::TestWithParam<KindCase> {};

// Builds a parser of the case's kind with its width, wrap and tab settings, then compares
// Describe's rendering of the parsed lines with the expected string; the number after each colon
// counts the line's input bytes, e.g. the 16 bytes of the first chat case, formatting codes
// included.
TEST_P(KindLines, Match) {
  const KindCase& c = GetParam();
  auto parser = MakeParser(c.kind, c.maxLineLength, c.wordWrap, c.tabSize);
  EXPECT_EQ(Describe(ParseBytewise(*parser, c.input)), c.expected);
}

// The case name becomes the gtest test name, so each name must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, KindLines, ::testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// If Reset(0) kept the pending 'A', it would pair with the 'B' to form one unit, and "B\0" would
// not come out as B with its own 2 bytes.
TEST(UnicodeParser, IsWideAndResetRestartsPairing) {
  auto parser = MakeParser(kUnicodeParser);
  EXPECT_TRUE(parser->IsWide());
  parser->PutByte('A');  // half a unit
  parser->Reset(0);
  EXPECT_EQ(Describe(ParseBytewise(*parser, "B\0"sv)), "{B:2}");
}

// Chat colours: the colours of one character after a formatting prefix.
struct ColorCase {
  const char* name;
  std::string_view input;
  std::size_t line;        // which line holds the character
  std::int32_t column;     // which character of it
  char expectedChar;
  ColorRef foreground;
  ColorRef background;
  // Set to 1 by underline and back to 0 by a second underline or the plain code.
  std::uint32_t attribute;
};

// Palette entries as PaletteColor returns them: 4 is kRed, 2 is kNavy, 12 is kBlue12; the cases
// also use 1 (0x000000) and 15 (0xD2D2D2).
constexpr ColorRef kRed = 0x0000FF, kNavy = 0x7F0000, kBlue12 = 0xFC0000, kBlack = 0x000000;
constexpr ColorRef kFg = kTestForeground, kBg = kTestBackground;

// Codes are split into separate literals, as in "\x03" "4", because a hex escape swallows the hex
// digits that follow it: "\x034" would be one escape, not the code then '4'. The colour number
// takes at most two digits, so in "\x03" "123" the 12 is the colour and '3' is text; in "\x03"
// "1,157" the foreground is 1, the background 15, and '7' is text. Bold doubles a dark channel, so
// navy 0x7F0000 becomes 0xFE0000.
const ColorCase kColorCases[] = {
    {"fg_and_bg", "\x03" "4,2x", 0, 0, 'x', kRed, kNavy, 0},
    {"fg_only", "\x03" "4x", 0, 0, 'x', kRed, kBg, 0},
    {"code_without_digit_resets", "\x03" "4a\x03" "x", 0, 1, 'x', kFg, kBg, 0},
    {"two_digit_numbers", "\x03" "04,12x", 0, 0, 'x', kRed, kBlue12, 0},
    {"comma_without_bg_consumed", "\x03" "4,x", 0, 0, 'x', kRed, kBg, 0},
    {"third_digit_is_text", "\x03" "123", 0, 0, '3', kBlue12, kBg, 0},
    {"number_out_of_palette_is_black", "\x03" "99x", 0, 0, 'x', kBlack, kBg, 0},
    {"two_bg_digits_then_digit_text", "\x03" "1,157", 0, 0, '7', 0x000000, 0xD2D2D2, 0},
    {"line_feed_resets", "\x03" "4,2\x02\x1F" "a\nx", 1, 0, 'x', kFg, kBg, 0},
    {"bold_brightens", "\x02x", 0, 0, 'x', 0xFFFFFF, kBg, 0},
    {"bold_doubles_dark_channels", "\x03" "2\x02x", 0, 0, 'x', 0xFE0000, kBg, 0},
    {"reverse_swaps", "\x16x", 0, 0, 'x', kBg, kFg, 0},
    {"underline_sets_attribute", "\x1Fx", 0, 0, 'x', kFg, kBg, 1},
    {"toggle_twice_is_off", "\x1F\x1Fx", 0, 0, 'x', kFg, kBg, 0},
    {"plain_resets_all", "\x03" "4\x02\x16\x1F\x0Fx", 0, 0, 'x', kFg, kBg, 0},
    {"colour_code_ignores_toggles", "\x1F\x03" "4x", 0, 0, 'x', kRed, kBg, 0},
    // The open run carries over lines split at the maximum length.
    {"colour_continues_on_wrapped_line", "\x03" "4abcdefg", 1, 2, 'g', kRed, kBg, 0},
};

class ChatColors : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ChatColors, Apply) {
  const ColorCase& c = GetParam();
  auto parser = MakeParser(kMircParser, 4);
  const auto lines = ParseBytewise(*parser, c.input);
  ASSERT_LT(c.line, lines.size());
  const LineRecord& line = lines[c.line];
  // Checks the column against the line length before it is used to index text.
  ASSERT_LT(static_cast<std::uint32_t>(c.column), line.length);
  EXPECT_EQ(line.text[static_cast<std::size_t>(c.column)], static_cast<std::uint8_t>(c.expectedChar));
  const CellColors got = ColorAt(line, c.column, parser->DefaultColors());
  EXPECT_EQ(got.foreground, c.foreground);
  EXPECT_EQ(got.background, c.background);
  EXPECT_EQ(got.attribute, c.attribute);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChatColors, ::testing::ValuesIn(kColorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MircParser, WrappedLinesKeepEveryCharacterColoured) {
  // With width 3 the formatting bytes count toward a line's bytes but not its characters: a, \x03,
  // '4', b, c make the 5 bytes of "abc", and \x0F is inside the 4 bytes of "ghi".
  auto parser = MakeParser(kMircParser, 3);
  const auto lines = ParseBytewise(*parser, "a\x03" "4bcdefgh\x0Fij\n");
  ASSERT_EQ(Describe(lines), "{abc:5} +{def:3} +{ghi:4} +{j\\n:2}");
  // Characters b through h are red; \x0F returns i, j and the line feed to the default colour.
  const std::string colour = "-rr rrr rr- --";  // per character of the four lines, '-' default
  std::size_t k = 0;
  for (const LineRecord& line : lines) {
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(line.length); ++i, ++k) {
      const CellColors got = ColorAt(line, i, parser->DefaultColors());
      EXPECT_EQ(got.foreground, colour[k] == 'r' ? kRed : kFg) << "character " << k;
    }
    ++k;  // the separator in `colour`
  }
}

TEST(MircParser, CountingModeRecordsNoRunsAndResetClearsFormatting) {
  auto parser = MakeParser(kMircParser);
  parser->SetCounting(true);
  // Counting mode still measures each line: "\x03" "4,2ab\n" is 7 bytes, but no colour runs are
  // stored.
  const auto counted = ParseBytewise(*parser, "\x03" "4,2ab\ncd");
  ASSERT_EQ(counted.size(), 2u);
  EXPECT_TRUE(counted[0].runs.empty());
  EXPECT_EQ(counted[0].byteLength, 7u);

  auto storing = MakeParser(kMircParser);
  for (char c : std::string_view("\x02\x03" "4,")) storing->PutByte(static_cast<std::uint8_t>(c));
  storing->Reset(0);
  // Had Reset kept the pending "\x03" "4,", the '5' would be read as a background number rather
  // than text.
  const auto lines = ParseBytewise(*storing, "5x");  // not a colour number any more
  ASSERT_EQ(Describe(lines), "{5x:2}");
  // The whole result equals the defaults, so the bold from \x02 was cleared as well, not just the
  // colour.
  EXPECT_EQ(ColorAt(lines[0], 1, storing->DefaultColors()), storing->DefaultColors());
}

TEST(MircParser, Palette) {
  EXPECT_EQ(MircParser::PaletteColor(0), 0xFFFFFFu);
  EXPECT_EQ(MircParser::PaletteColor(7), 0x007FFCu);
  EXPECT_EQ(MircParser::PaletteColor(15), 0xD2D2D2u);
  // Indices outside 0..15 give 0, the same value as black.
  EXPECT_EQ(MircParser::PaletteColor(16), 0u);
  EXPECT_EQ(MircParser::PaletteColor(-1), 0u);
}

}  // namespace
}  // namespace orvane::engine
