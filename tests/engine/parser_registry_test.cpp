// The parser table and choosing a parser from the start of a file.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/parser_registry.h"

namespace orvane::engine {
namespace {

using namespace std::string_literals;

// Views the string's bytes as unsigned without copying, so the span is valid only while s lives; a
// temporary passed in (as in the Choose calls below) lives until the end of the full expression.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The start of a file as the detectors see it: padded with 0 to 512 bytes.
std::array<std::uint8_t, ParserRegistry::kDetectBytes> Head(const std::string& s) {
  // The {} zero-fills every byte, so a 6-byte input leaves bytes 6 to 511 at 0; std::min stops the
  // copy at kDetectBytes when the input is longer.
  std::array<std::uint8_t, ParserRegistry::kDetectBytes> head{};
  std::copy_n(s.begin(), std::min(s.size(), head.size()), head.begin());
  return head;
}

// Builds little-endian UTF-16 from ASCII: two mark bytes, then each char followed by a zero byte,
// so "hi" becomes 6 bytes.
std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE"s;
  // The braces pick the initializer-list constructor and make two chars; parentheses would instead
  // make c copies of NUL.
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

// Index i must name entry i and create a parser that reports i; only indices 2 and 4 are wide, and
// a new parser is not counting. Any index past the table, even the largest size_t, names "n/a" and
// creates null.
TEST(ParserRegistry, EntriesInMenuOrder) {
  ASSERT_EQ(ParserRegistry::Count(), 5u);
  const char* const names[] = {"Text", "Binary", "Unicode Text", "mIRC log file", "UTF-8 Text"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(ParserRegistry::Name(i), names[i]);
    auto parser = ParserRegistry::Create(i, {});
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->GetIndex(), i);
    EXPECT_EQ(parser->IsWide(), i == 2 || i == 4);
    EXPECT_FALSE(parser->IsCounting());
  }
  EXPECT_EQ(ParserRegistry::Name(5), "n/a");
  EXPECT_EQ(ParserRegistry::Name(~std::size_t{0}), "n/a");
  EXPECT_EQ(ParserRegistry::Create(5, {}), nullptr);
}

// One detector call; score is the exact int it must return for head once Head has padded it.
struct DetectCase {
  const char* name;
  int (*detector)(ParserRegistry::DetectBuffer);
  std::string head;
  int score;
};

const std::string kHigh(300, '\xC8');

// Exact scores pin the edges: a signature at offset 6 counts but one at offset 7 does not,
// "MZRIFF" earns one bonus (5, not 10), the binary score stops at 100, and multibyte sequences cut
// by the end of the head or file still score as UTF-8.
const DetectCase kDetectCases[] = {
    {"line_ends_crlf", &DetectLineEnds, "ab\r\ncd", 4},
    {"line_ends_lfcr", &DetectLineEnds, "ab\n\rcd", 4},
    {"line_ends_lf_only", &DetectLineEnds, "ab\ncd\n", 3},
    {"line_ends_lflf_is_no_pair", &DetectLineEnds, "ab\n\ncd", 3},
    {"line_ends_none", &DetectLineEnds, "abcd", 1},
    {"binary_text_scores_zero", &DetectBinary, "hello world", 0},
    {"binary_zip_bonus", &DetectBinary, "PK\x03\x04", 5},
    {"binary_mz_high_bytes", &DetectBinary, "MZ" + kHigh, 300 - 212 + 5},
    {"binary_id3_needs_version_byte", &DetectBinary, "ID3\x03", 5},
    {"binary_id3_other_byte", &DetectBinary, "ID3\x04", 0},
    {"binary_signature_within_ten_bytes", &DetectBinary, "xxxxxx%PDF", 5},
    {"binary_signature_past_ten_bytes", &DetectBinary, "xxxxxxx%PDF", 0},
    {"binary_one_bonus_only", &DetectBinary, "MZRIFF", 5},
    {"binary_clamped", &DetectBinary, "MZ" + std::string(510, '\xFF'), 100},
    {"bom_ascii", &DetectByteOrderMark, Utf16("hello"), 6},
    {"bom_non_ascii", &DetectByteOrderMark, "\xFF\xFE\x41\x04\x42\x04"s, 3},
    {"bom_missing", &DetectByteOrderMark, "\xFE\xFF\0h"s, 0},
    {"chat_session_start", &DetectChatLog, "junk\r\nSession Start: Mon Jan 01", 7},
    {"chat_now_talking", &DetectChatLog, "Now talking in #x", 7},
    {"chat_colour_code_start", &DetectChatLog, "\x03" "4hi", 3},
    {"chat_both", &DetectChatLog, "\x03" "4 Session Start: x", 10},
    {"chat_text_after_nul_ignored", &DetectChatLog, "ab\0Session Start: x"s, 0},
    {"utf8_mark_beats_everything", &DetectUtf8, "\xEF\xBB\xBF" + kHigh, 102},
    {"utf8_plain_ascii_is_not_claimed", &DetectUtf8, "hello\n", 0},
    {"utf8_multibyte", &DetectUtf8, "caf\xC3\xA9\n", 11},
    {"utf8_escape", &DetectUtf8, "\x1B[31mred\x1B[0m\n", 11},
    {"utf8_escape_without_bracket", &DetectUtf8, "\x1B(B\n", 0},
    {"utf8_cjk_outscores_binary", &DetectUtf8, std::string(100, 'x') + [] {
       // 100 ASCII bytes, then 100 copies of one three-byte sequence: 400 bytes, so Head keeps the
       // first 512 without cutting any.
       std::string s;
       for (int i = 0; i < 100; ++i) s += "\xE6\x97\xA5";
       return s;
     }(), 300 - 212 + 1},
    {"utf8_cut_at_the_end_of_the_head", &DetectUtf8, std::string(510, 'x') + "\xE6\x97", 11},
    {"utf8_cut_by_the_end_of_a_short_file", &DetectUtf8, "ab\xE6\x97", 11},
    {"utf8_stray_continuation", &DetectUtf8, "caf\xC3\xA9 \xA9", 0},
    {"utf8_overlong", &DetectUtf8, "\xC0\xAF \xC3\xA9", 0},
    {"utf8_surrogate", &DetectUtf8, "\xED\xA0\x80 \xC3\xA9", 0},
    {"utf8_latin1", &DetectUtf8, "caf\xE9 ", 0},
    {"utf8_nul_inside", &DetectUtf8, "\xC3\xA9\0x"s, 0},
};

class Detectors : public ::testing::TestWithParam<DetectCase> {};

// The detector gets the padded array, not the raw string, so bytes past a short input read as 0,
// as in a real short file's head.
TEST_P(Detectors, Score) {
  const DetectCase& c = GetParam();
  const auto head = Head(c.head);
  EXPECT_EQ(c.detector(head), c.score);
}

// The name lambda turns each case name into a test name, so names must stay unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Detectors, ::testing::ValuesIn(kDetectCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParserRegistry, DetectorsNeverReadPastTheirBuffer) {
  // Signatures and strings cut by the end of the 512 bytes are not found.
  std::string head(510, 'x');
  // The head is exactly 512 bytes and ends in "Se", so the search string straddles the end and
  // must not match.
  head += "Se";
  EXPECT_EQ(DetectChatLog(Head(head + "ssion Start: ")), 0);
  // Head cuts this 513-byte input to 511 'x' and a lone '\r', so no CR LF pair is seen; the score
  // is 3, the same as the LF-only case.
  EXPECT_EQ(DetectLineEnds(Head(std::string(511, 'x') + "\r\n")), 3);
}

struct ChooseCase {
  const char* name;
  std::string head;
  std::size_t index;
};

// The long case passes all 2512 bytes, so Choose must itself look at only the first 512, which are
// all 'a'.
const ChooseCase kChooseCases[] = {
    {"crlf_text", "line one\r\nline two\r\n", 0},
    {"empty_file", "", 0},
    {"utf16_with_mark", Utf16("hello\r\nworld\r\n"), 2},
    {"chat_log", "Session Start: Mon Jan 01 10:00:00 2024\r\nSession Ident: #x\r\n", 3},
    {"executable", "MZ" + kHigh, 1},
    {"long_input_uses_first_512_bytes", std::string(512, 'a') + std::string(2000, '\xFF'), 0},
    {"utf8_text", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\r\n", 4},
    {"utf8_colour_log", "\x1B[32mPASS\x1B[0m test\n", 4},
    {"utf8_beats_chat_log", "Session Start: \xC3\xA9\n", 4},
    {"utf8_mark_beats_chat_log", "\xEF\xBB\xBFSession Start: x\n", 4},
    {"latin1_stays_text", "caf\xE9\r\n", 0},
    {"utf16_mark_stays_unicode", Utf16("h\xC3\xA9"), 2},
};

class Choose : public ::testing::TestWithParam<ChooseCase> {};

// Choose takes the unpadded bytes from Bytes, not Head, so it must do its own cutting and padding;
// an empty input still gives 0.
TEST_P(Choose, PicksHighestScoreEarliestOnTies) {
  EXPECT_EQ(ParserRegistry::Choose(Bytes(GetParam().head)), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(Cases, Choose, ::testing::ValuesIn(kChooseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Where text goes out through a UTF-8 locale, a plain ASCII head that would be "Text" is read as
// UTF-8; every other choice stays.
TEST(ParserRegistry, AsciiHeadAsUtf8) {
  // With true, plain ASCII and empty input move to 4, while the chat log (3), the lone non-UTF-8
  // byte (0) and UTF-16 with its mark (2) keep their choice; false leaves ASCII at 0.
  EXPECT_EQ(ParserRegistry::Choose(Bytes("plain\r\nascii\n"), true), 4u);
  EXPECT_EQ(ParserRegistry::Choose(Bytes(""), true), 4u);
  EXPECT_EQ(ParserRegistry::Choose(Bytes("Session Start: x\n"), true), 3u);
  EXPECT_EQ(ParserRegistry::Choose(Bytes("caf\xE9\n"), true), 0u);
  EXPECT_EQ(ParserRegistry::Choose(Bytes(Utf16("abc")), true), 2u);
  EXPECT_EQ(ParserRegistry::Choose(Bytes("plain\n"), false), 0u);
}

}  // namespace
}  // namespace orvane::engine
