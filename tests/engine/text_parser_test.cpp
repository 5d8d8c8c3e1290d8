// Line structure of the text parser and the shared machinery of every parser: line ends, the
// maximum length, word wrap, tab expansion, the end of the data, the queue and the two modes.
#include <gtest/gtest.h>

#include "engine/text_parser.h"
#include "parser_test_util.h"

namespace orvane::engine {
namespace {

// One row of the table: the bytes fed to the parser, the three options handed to MakeParser, and
// the Describe text expected of the lines that come out.
struct LineCase {
  const char* name;
  std::string_view input;
  std::uint16_t maxLineLength;
  bool wordWrap;
  std::uint32_t tabSize;
  // In these strings each record is braces holding its text and, after the colon, the bytes it
  // took, with a leading plus on a continued line; "a\r\nb\n" gives {a\n:3} because the CR is
  // counted but leaves no character.
  const char* expected;
};

using namespace std::string_view_literals;

// Worked rows: with length 3, "abcdefg\n" splits into abc, def and g plus LF, the last two
// continued; "tab_to_next_stop" pads abcdef to column 8 with two spaces, so the tab is one byte
// but two cells.
const LineCase kTextCases[] = {
    {"crlf_and_lf", "a\r\nb\n", 100, false, 8, "{a\\n:3} {b\\n:2}"},
    {"cr_after_lf_goes_to_next_line", "a\n\rb", 100, false, 8, "{a\\n:2} {b:2}"},
    {"no_final_lf_flushes_last_line", "ab\ncd", 100, false, 8, "{ab\\n:3} {cd:2}"},
    {"final_lf_adds_no_empty_line", "ab\n", 100, false, 8, "{ab\\n:3}"},
    {"empty_lines", "\n\n", 100, false, 8, "{\\n:1} {\\n:1}"},
    {"nothing", "", 100, false, 8, ""},
    {"nul_vanishes_but_is_counted", "a\0b\0\0\n"sv, 100, false, 8, "{ab\\n:6}"},
    {"trailing_cr_counted_without_a_character", "ab\r", 100, false, 8, "{ab:3}"},
    {"lone_trailing_cr_joins_the_last_line", "a\n\r", 100, false, 8, "{a\\n:3}"},
    {"trailing_nul_does_not_repeat_a_character", "a\n\0"sv, 100, false, 8, "{a\\n:3}"},
    {"full_line_then_lf", "abcd\n", 4, false, 8, "{abcd:4} +{\\n:1}"},
    {"long_line_split", "abcdefg\n", 3, false, 8, "{abc:3} +{def:3} +{g\\n:2}"},
    {"one_column", "ab\n", 1, false, 8, "{a:1} +{b:1} +{\\n:1}"},
    {"nul_counted_with_next_line_after_split", "abc\0d"sv, 3, false, 8, "{abc:3} +{d:2}"},
    {"tab_to_next_stop", "abcdef\tx\n", 100, false, 8, "{abcdef  x\\n:9}"},
    {"tab_at_stop_is_full_width", "\tx", 100, false, 4, "{    x:2}"},
    {"tab_cut_to_room_left", "abcdefgh\tx", 10, false, 8, "{abcdefgh  :9} +{x:1}"},
    {"tab_size_one", "a\tb", 100, false, 1, "{a b:3}"},
    {"word_wrap_at_spaces", "hello world again\n", 10, true, 8, "{hello :6} +{world :6} +{again\\n:6}"},
    {"word_wrap_breaks_long_word", "abcdefghijkl\n", 10, true, 8, "{abcdefghij:10} +{kl\\n:3}"},
    {"word_exactly_filling_line_stays", "abcd efgh x", 10, true, 8, "{abcd efgh :10} +{x:1}"},
    {"line_feed_belongs_to_the_word", "abcd efghi\n", 10, true, 8, "{abcd :5} +{efghi\\n:6}"},
    {"word_wrap_without_final_lf", "hello world", 10, true, 8, "{hello :6} +{world:5}"},
    {"word_wrap_tab_expands_in_word_mode", "ab\tc\n", 10, true, 4, "{ab  c\\n:5}"},
    // The pending word already reaches the end of the room: the tab still separates it.
    {"word_wrap_tab_after_word_at_edge", "hello word\tx", 10, true, 8, "{hello :6} +{word x:6}"},
    {"word_wrap_trailing_cr", "ab\r", 10, true, 8, "{ab:3}"},
};

// Each kTextCases row becomes one instance of this fixture, named by the lambda in the
// instantiation below.
class TextLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(TextLines, MatchInBothModes) {
  const LineCase& c = GetParam();
  auto parser = MakeParser(kTextParser, c.maxLineLength, c.wordWrap, c.tabSize);
  const auto lines = ParseBytewise(*parser, c.input);
  EXPECT_EQ(Describe(lines), c.expected);

  // Counting mode gives the same structure without text or runs.
  auto counting = MakeParser(kTextParser, c.maxLineLength, c.wordWrap, c.tabSize);
  // Counting is switched on before any byte arrives, because changing the mode later drops what is
  // queued, as the last test shows.
  counting->SetCounting(true);
  const auto counted = ParseBytewise(*counting, c.input);
  // ASSERT rather than EXPECT, so that the loop below never indexes past the shorter vector.
  ASSERT_EQ(counted.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_FALSE(counted[i].HasText());
    EXPECT_TRUE(counted[i].runs.empty());
    EXPECT_EQ(counted[i].byteLength, lines[i].byteLength) << i;
    EXPECT_EQ(counted[i].length, lines[i].length) << i;
    EXPECT_EQ(counted[i].continued, lines[i].continued) << i;
    EXPECT_EQ(counted[i].lastChar, lines[i].lastChar) << i;
  }
}

// The lambda names each instance after its row, so a failure reads as
// Cases/TextLines.MatchInBothModes/tab_cut_to_room_left.
INSTANTIATE_TEST_SUITE_P(Cases, TextLines, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// "ab\n\xE9" makes two lines: the first ends in LF, so its lastChar is 10 and a NUL sits at index
// length; the second is the lone byte with no line end.
TEST(TextParser, RecordsCarryTerminatedTextAndLastChar) {
  auto parser = MakeParser(kTextParser);
  const auto lines = ParseBytewise(*parser, "ab\n\xE9");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].lastChar, 10);
  EXPECT_EQ(lines[0].text[lines[0].length], 0);
  // Bytes are zero-extended, never sign-extended or converted.
  EXPECT_EQ(lines[1].text[0], 0xE9);
  EXPECT_EQ(lines[1].lastChar, 0xE9);
  EXPECT_FALSE(parser->IsWide());
}

// Zero for both the length and the tab size is raised to 1, so "\ta" becomes a one-space line and
// a continued line holding a, one byte each.
TEST(TextParser, OutOfRangeOptionsAreClamped) {
  auto parser = MakeParser(kTextParser, 0, false, 0);
  EXPECT_EQ(parser->MaxLineLength(), 1);
  EXPECT_EQ(parser->TabSize(), 1u);
  EXPECT_EQ(Describe(ParseBytewise(*parser, "\ta")), "{ :1} +{a:1}");
  // Values far above the range fall to the parser's own limits, kLongestLine and kLargestTab.
  EXPECT_EQ(MakeParser(kTextParser, 40000, false, 100)->MaxLineLength(), LineParser::kLongestLine);
  EXPECT_EQ(MakeParser(kTextParser, 40000, false, 100)->TabSize(), LineParser::kLargestTab);
}

// PopLine(false) hands the oldest record to the caller, PopLine(true) drops it and returns null;
// on an empty queue both return null.
TEST(LineParserQueue, PopHandsOverOrReleasesOldestFirst) {
  auto parser = MakeParser(kTextParser);
  EXPECT_EQ(parser->FrontLine(), nullptr);
  EXPECT_EQ(parser->PopLine(true), nullptr);
  for (char c : std::string_view("one\ntwo\nthree\n")) parser->PutByte(static_cast<std::uint8_t>(c));
  EXPECT_EQ(parser->LineCount(), 3u);
  ASSERT_NE(parser->FrontLine(), nullptr);
  EXPECT_EQ(Describe(*parser->FrontLine()), "{one\\n:4}");

  std::unique_ptr<LineRecord> taken = parser->PopLine(false);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(parser->PopLine(true), nullptr);  // "two" released
  EXPECT_EQ(parser->LineCount(), 1u);
  // The taken record outlives the parser's further work.
  parser->Reset(0);
  EXPECT_EQ(parser->LineCount(), 0u);
  EXPECT_EQ(Describe(*taken), "{one\\n:4}");
}

TEST(LineParserQueue, KeepsOrderWhenDrainedPartially) {
  // Slots are recycled; lines left in the queue while more arrive keep their order.
  auto parser = MakeParser(kTextParser);
  std::vector<std::string> seen;
  // One record is popped at every third line while a new one arrives each time, so 16 are popped
  // and 34 remain to be drained.
  for (int i = 0; i < 50; ++i) {
    const std::string line = std::to_string(i) + "\n";
    for (char c : line) parser->PutByte(static_cast<std::uint8_t>(c));
    if (i % 3 == 2) {
      seen.push_back(Describe(*parser->FrontLine()));
      parser->PopLine(true);
    }
  }
  for (LineRecord& r : Drain(*parser)) seen.push_back(Describe(r));
  ASSERT_EQ(seen.size(), 50u);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(seen[static_cast<std::size_t>(i)], "{" + std::to_string(i) + "\\n:" +
                                                     std::to_string(std::to_string(i).size() + 1) + "}");
}

TEST(LineParserModes, ResetDiscardsStateAndSetsContinued) {
  auto parser = MakeParser(kTextParser, 10, true);
  for (char c : std::string_view("done\npartial wor")) parser->PutByte(static_cast<std::uint8_t>(c));
  // Both the finished line and the half-built "partial wor" are dropped; the argument becomes the
  // continued flag of the next line only: x gets a plus, y does not.
  parser->Reset(1);
  EXPECT_EQ(parser->LineCount(), 0u);
  EXPECT_EQ(Describe(ParseBytewise(*parser, "x\ny")), "+{x\\n:2} {y:1}");
}

TEST(LineParserModes, SwitchingModeResetsAndCloneStartsStoring) {
  auto parser = MakeParser(kTextParser, 20, true, 4);
  for (char c : std::string_view("abc\nde")) parser->PutByte(static_cast<std::uint8_t>(c));
  parser->SetCounting(true);
  EXPECT_TRUE(parser->IsCounting());
  EXPECT_EQ(parser->LineCount(), 0u);
  // Setting the mode it already has keeps the pending x, so Flush still turns it into one line.
  parser->SetCounting(true);  // no change, no reset
  parser->PutByte('x');
  parser->SetCounting(true);
  parser->Flush();
  EXPECT_EQ(parser->LineCount(), 1u);

  // The clone takes the index, options and colours but neither the queue nor counting mode, so it
  // stores text.
  auto clone = parser->Clone();
  EXPECT_FALSE(clone->IsCounting());
  EXPECT_EQ(clone->GetIndex(), parser->GetIndex());
  EXPECT_EQ(clone->MaxLineLength(), 20);
  EXPECT_TRUE(clone->WordWrap());
  EXPECT_EQ(clone->TabSize(), 4u);
  EXPECT_EQ(clone->DefaultColors(), parser->DefaultColors());
  EXPECT_EQ(clone->LineCount(), 0u);
  // The tab size of 4 is carried over: the tab after a pads with three spaces, yet the record
  // spans the three input bytes.
  EXPECT_EQ(Describe(ParseBytewise(*clone, "a\tb")), "{a   b:3}");
}

}  // namespace
}  // namespace orvane::engine
