// The parser table and choosing a parser from the start of a file.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/parser_registry.h"

namespace orvane::engine {
namespace {

using namespace std::string_literals;

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The start of a file as the detectors see it: padded with 0 to 512 bytes.
std::array<std::uint8_t, ParserRegistry::kDetectBytes> Head(const std::string& s) {
  std::array<std::uint8_t, ParserRegistry::kDetectBytes> head{};
  std::copy_n(s.begin(), std::min(s.size(), head.size()), head.begin());
  return head;
}

std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE"s;
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

TEST(ParserRegistry, EntriesInMenuOrder) {
  ASSERT_EQ(ParserRegistry::Count(), 4u);
  const char* const names[] = {"Text", "Binary", "Unicode Text", "mIRC log file"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ParserRegistry::Name(i), names[i]);
    auto parser = ParserRegistry::Create(i, {});
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->GetIndex(), i);
    EXPECT_EQ(parser->IsWide(), i == 2);
    EXPECT_FALSE(parser->IsCounting());
  }
  EXPECT_EQ(ParserRegistry::Name(4), "n/a");
  EXPECT_EQ(ParserRegistry::Name(~std::size_t{0}), "n/a");
  EXPECT_EQ(ParserRegistry::Create(4, {}), nullptr);
}

struct DetectCase {
  const char* name;
  int (*detector)(ParserRegistry::DetectBuffer);
  std::string head;
  int score;
};

const std::string kHigh(300, '\xC8');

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
};

class Detectors : public ::testing::TestWithParam<DetectCase> {};

TEST_P(Detectors, Score) {
  const DetectCase& c = GetParam();
  const auto head = Head(c.head);
  EXPECT_EQ(c.detector(head), c.score);
}

INSTANTIATE_TEST_SUITE_P(Cases, Detectors, ::testing::ValuesIn(kDetectCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParserRegistry, DetectorsNeverReadPastTheirBuffer) {
  // Signatures and strings cut by the end of the 512 bytes are not found.
  std::string head(510, 'x');
  head += "Se";
  EXPECT_EQ(DetectChatLog(Head(head + "ssion Start: ")), 0);
  EXPECT_EQ(DetectLineEnds(Head(std::string(511, 'x') + "\r\n")), 3);
}

struct ChooseCase {
  const char* name;
  std::string head;
  std::size_t index;
};

const ChooseCase kChooseCases[] = {
    {"crlf_text", "line one\r\nline two\r\n", 0},
    {"empty_file", "", 0},
    {"utf16_with_mark", Utf16("hello\r\nworld\r\n"), 2},
    {"chat_log", "Session Start: Mon Jan 01 10:00:00 2024\r\nSession Ident: #x\r\n", 3},
    {"executable", "MZ" + kHigh, 1},
    {"long_input_uses_first_512_bytes", std::string(512, 'a') + std::string(2000, '\xFF'), 0},
};

class Choose : public ::testing::TestWithParam<ChooseCase> {};

TEST_P(Choose, PicksHighestScoreEarliestOnTies) {
  EXPECT_EQ(ParserRegistry::Choose(Bytes(GetParam().head)), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(Cases, Choose, ::testing::ValuesIn(kChooseCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::engine
