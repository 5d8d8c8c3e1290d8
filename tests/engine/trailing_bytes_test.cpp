// Bytes at the end of the data that make no character (the CR of an LF CR line end, NULs, an
// unfinished colour code, an odd UTF-16 byte) belong to the last line: they never make an extra
// empty line, whether that line is still queued in the parser or was already taken (the
// scanner publishes lines block by block), and the line database's scanner and chunk loader
// agree on them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/line_db_support.h"
#include "parser_test_util.h"
#include "support/temp_dir.h"

namespace orvane::engine {
namespace {

using namespace std::string_view_literals;

struct TrailCase {
  const char* name;
  std::size_t kind;
  std::string_view input;
  std::uint16_t maxLineLength;
  bool wordWrap;
  const char* expected;
};

const TrailCase kTrailCases[] = {
    {"text_lf_cr", kTextParser, "a\n\rb\n\r"sv, 100, false, "{a\\n:2} {b\\n:4}"},
    {"text_cr_lf_same_lines", kTextParser, "a\r\nb\r\n"sv, 100, false, "{a\\n:3} {b\\n:3}"},
    {"text_nuls", kTextParser, "abc\n\0\0"sv, 100, false, "{abc\\n:6}"},
    {"text_full_line", kTextParser, "abc\r\0"sv, 3, false, "{abc:5}"},
    {"text_word_wrap", kTextParser, "ab cd\n\r\0"sv, 10, true, "{ab cd\\n:8}"},
    {"binary_lf_cr", kBinaryParser, "a\n\r\r"sv, 100, false, "{a\\n:4}"},
    {"unicode_lf_cr", kUnicodeParser, "a\0\n\0\r\0"sv, 100, false, "{a\\n:6}"},
    {"unicode_odd_byte", kUnicodeParser, "a\0\n\0x"sv, 100, false, "{a\\n:5}"},
    {"unicode_nul_unit_and_mark", kUnicodeParser, "a\0\n\0\0\0\xFF\xFE"sv, 100, false, "{a\\n:8}"},
    {"mirc_unfinished_code", kMircParser, "a\n\x03" "12,"sv, 100, false, "{a\\n:6}"},
    {"mirc_codes_and_cr", kMircParser, "a\n\x02\x1F\r"sv, 100, false, "{a\\n:5}"},
    {"utf8_escape_and_mark", kUtf8Parser, "a\n\x1B[31m\xEF\xBB\xBF\r"sv, 100, false, "{a\\n:11}"},
    {"utf8_unfinished_escape", kUtf8Parser, "a\n\x1B]0;ti"sv, 100, false, "{a\\n:8}"},
    {"utf8_cut_sequence_shows", kUtf8Parser, "a\n\xE6\x97"sv, 100, false, "{a\\n:2} {\\xE6\\x97:2}"},
};

void PrintTo(const TrailCase& c, std::ostream* os) { *os << c.name; }

class TrailingBytes : public ::testing::TestWithParam<TrailCase> {
 protected:
  std::unique_ptr<LineParser> Make() const {
    const TrailCase& c = GetParam();
    return MakeParser(c.kind, c.maxLineLength, c.wordWrap);
  }
};

TEST_P(TrailingBytes, JoinTheLastLine) {
  auto parser = Make();
  EXPECT_EQ(Describe(ParseBytewise(*parser, GetParam().input)), GetParam().expected);
}

// The scanner's way of feeding: lines are taken after every piece, so the last line may be gone
// before the data ends; split at every point, both modes give the bytewise parse's lines.
TEST_P(TrailingBytes, SameWhenTheLastLineWasTakenEarlier) {
  const std::string_view input = GetParam().input;
  const auto* data = reinterpret_cast<const std::uint8_t*>(input.data());
  for (bool counting : {false, true}) {
    auto reference = Make();
    reference->SetCounting(counting);
    const std::vector<LineRecord> expected = ParseBytewise(*reference, input);
    for (std::size_t k = 0; k <= input.size(); ++k) {
      auto parser = Make();
      parser->SetCounting(counting);
      std::vector<LineRecord> got;
      auto take = [&] {
        for (LineRecord r; parser->TakeLine(r);) got.push_back(std::move(r));
      };
      parser->PutBytes(data, k);
      take();
      parser->PutBytes(data + k, input.size() - k);
      take();
      parser->Flush();
      take();
      const std::uint64_t trailing = parser->TakeTrailingBytes();
      if (!got.empty()) got.back().byteLength += trailing;
      EXPECT_TRUE(got == expected) << (counting ? "counting" : "storing") << ", split at " << k << ": "
                                   << Describe(got) << " vs " << Describe(expected);
    }
  }
}

// Data of nothing but such bytes still has its one line.
TEST(TrailingBytesAlone, MakeOneLine) {
  const std::pair<std::size_t, std::string_view> cases[] = {
      {kTextParser, "\0\0\r"sv}, {kBinaryParser, "\r\r"sv}, {kUnicodeParser, "\0\0x"sv}, {kMircParser, "\x03" "1"sv}};
  for (const auto& [kind, input] : cases) {
    auto parser = MakeParser(kind);
    EXPECT_EQ(Describe(ParseBytewise(*parser, input)), "{:" + std::to_string(input.size()) + "}") << kind;
  }
}

// Short lines of filler that end exactly `bytes` into the file, in the case's encoding.
std::string Filler(const TrailCase& c, std::size_t bytes) {
  const bool wide = c.kind == kUnicodeParser;
  const std::size_t unit = wide ? 2 : 1;
  const std::size_t longest = std::min<std::size_t>(c.maxLineLength - 1, 40);  // characters, LF included
  std::string s;
  for (std::size_t units = bytes / unit; units > 0;) {
    const std::size_t n = std::min(units, longest);
    for (std::size_t i = 0; i < n; ++i) {
      s += i + 1 < n ? 'x' : '\n';
      if (wide) s += '\0';
    }
    units -= n;
  }
  return s;
}

// The file is a filler line and the case, placed so that a block boundary falls before each of
// the case's bytes in turn (between units only, for UTF-16): the scanner and the chunk loader
// must give the same lines as the bytewise parse, covering the file exactly.
TEST_P(TrailingBytes, ScannerAndChunkLoaderAgreeAtEveryBlockBoundary) {
  const TrailCase& c = GetParam();
  constexpr std::size_t kBlock = 4096;
  test::TempDir dir;
  for (std::size_t k = 0; k <= c.input.size(); ++k) {
    if (c.kind == kUnicodeParser && k % 2 != 0) continue;
    const std::string filler = Filler(c, kBlock - k);
    const std::string bytes = filler + std::string(c.input);
    const std::string path = dir.Write("f" + std::to_string(k), bytes);
    auto prototype = Make();
    const std::size_t fillerLines = ParseBytewise(*Make(), filler).size();
    for (std::uint32_t chunkShift : {0u, 3u}) {
      SCOPED_TRACE(testing::Message() << "boundary before byte " << k << ", chunk shift " << chunkShift);
      auto file = OpenTestFile(path, 12);
      CFileLinesDB db(file.get(), *prototype, c.maxLineLength, chunkShift, 2, 8);
      WaitComplete(db);
      ASSERT_FALSE(db.ScanFailed());
      const std::uint64_t count = db.GetLineCount();
      std::vector<LineRecord> lines;
      std::uint64_t end = 0;
      for (std::uint64_t i = 0; i < count; ++i) {
        LineRecord* record = nullptr;
        ASSERT_TRUE(db.GetLine(i, &record));
        std::uint64_t offset = 0;
        ASSERT_TRUE(db.LineToOffset(i, &offset));
        EXPECT_EQ(offset, end) << "line " << i;
        end = offset + record->byteLength;
        if (i >= fillerLines) lines.push_back(*record);
      }
      EXPECT_EQ(Describe(lines), c.expected);
      EXPECT_EQ(end, bytes.size());
      // The scanner's own end: its average is the file size over the line count.
      EXPECT_DOUBLE_EQ(db.GetAverageLineBytes(), static_cast<double>(bytes.size()) / static_cast<double>(count));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TrailingBytes, ::testing::ValuesIn(kTrailCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::engine
