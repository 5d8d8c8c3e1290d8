// PutBytes against the one-byte-at-a-time reference: for every parser, both modes, with and
// without word wrap, over random and adversarial inputs cut at random points, the lines must be
// identical (text, runs, byte lengths, lengths, continued flags, last characters). Counting mode
// must give the storing mode's structure.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>

#include "engine/line_code.h"
#include "parser_test_util.h"

namespace orvane::engine {
namespace {

// Random bytes drawn mostly from the ones that steer the parsers.
std::string RandomControls(std::mt19937& rng, std::size_t n) {
  static const std::string kAlphabet = std::string("\0\t\n\r \r\n\x02\x03\x0F\x16\x1F,0123456789ab\xFE\xFF\x80", 28);
  std::string s(n, ' ');
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::uniform_int_distribution<int> any(0, 255);
  for (char& c : s) c = rng() % 8 == 0 ? static_cast<char>(any(rng)) : kAlphabet[pick(rng)];
  return s;
}

// Runs of ordinary bytes of lengths around the line length, separated by control bytes.
std::string RandomRuns(std::mt19937& rng, std::size_t n, std::size_t maxLineLength) {
  static const char kSeparators[] = {'\n', '\t', '\r', '\0', ' '};
  std::uniform_int_distribution<std::size_t> len(0, std::min<std::size_t>(2 * maxLineLength + 2, 3000));
  std::string s;
  while (s.size() < n) {
    s.append(len(rng), static_cast<char>('a' + rng() % 26));
    s += kSeparators[rng() % sizeof kSeparators];
  }
  return s;
}

// Lines of exactly the maximum length and around it, tabs at every column up to the edge, CR LF
// pairs, NULs before line feeds, a final CR.
std::string Adversarial(std::size_t maxLineLength) {
  std::string s;
  const std::size_t m = std::min<std::size_t>(maxLineLength, 200);
  for (std::size_t n : {m - 1, m, m + 1, 2 * m})
    for (const char* end : {"\n", "\r\n", "\0\n", " \n"}) s += std::string(n, 'x') + std::string(end, end[0] ? std::char_traits<char>::length(end) : 2);
  for (std::size_t col = 0; col <= m + 1; ++col) s += std::string(col, 'y') + "\tz\n";
  for (std::size_t col = 0; col <= m + 1; ++col) s += std::string(col, 'w') + " \t\t" + std::string(col % 7, 'v') + "\r\n";
  // Runs of NUL and CR long enough to fill whole 64-byte blocks, around text, tabs and spaces.
  for (std::size_t n : {63, 64, 65, 130, 200}) {
    s += "zz" + std::string(n, '\0') + "y\t" + std::string(n, '\r') + std::string(n % 7, '\0') + " x\n";
    s += std::string(m, 'v') + std::string(n, '\0') + std::string(n, '\r') + "\n";
  }
  s += std::string(3 * m + 5, 'q') + "\r";
  return s;
}

// UTF-8 pieces: ASCII runs, multi-byte and wide characters, marks, invalid and cut sequences,
// colour and other escapes (an OSC left open, for the line feed or escape after it to end),
// next to the bytes every parser cares about.
std::string RandomUtf8(std::mt19937& rng, std::size_t n) {
  static const char* const kPieces[] = {
      "abc", "defghijklmnop", " ", "\t", "\n", "\r\n", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80",
      "e\xCC\x81", "\xCC\x81", "\xE2\x80\x8D", "\xEF\xB8\x8F", "\xEF\xBB\xBF", "\xE6\x97", "\xF0\x9F", "\xC0\xAF",
      "\xE0\x80\xAF", "\xED\xA0\x80", "\xFF", "\x80", "\xEF\xB7\x90", "\x1B[31m", "\x1B[1;4;7m", "\x1B[0m", "\x1B[m", "\x1B[38;5;200m",
      "\x1B[48;2;1;2;3m", "\x1B[9", "\x1B]0;title\x07", "\x1B]0;open", "\x1B]8;;x\x1B\\", "\x1B", "\x1B(B", "\x1B[?25l", "\x1B[2K"};
  std::string s;
  while (s.size() < n) {
    if (rng() % 16 == 0) s += std::string(rng() % 200, static_cast<char>('a' + rng() % 26));
    else if (rng() % 64 == 0) s += std::string(64 + rng() % 100, rng() % 2 ? '\0' : '\r');
    else s += kPieces[rng() % std::size(kPieces)];
  }
  return s;
}

void FeedBulk(LineParser& parser, const std::string& input, std::mt19937& rng, std::vector<LineRecord>& out) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(input.data());
  std::size_t at = 0;
  while (at < input.size()) {
    // Pieces from 0 bytes to a few KiB; mostly small so that every split point gets exercised.
    const std::size_t piece = std::min<std::size_t>(input.size() - at, rng() % 4 == 0 ? rng() % 4096 : rng() % 17);
    parser.PutBytes(data + at, piece);
    at += piece;
    // Drain now and then, in the ways the line database and the scanner do.
    switch (rng() % 4) {
      case 0:
        while (const LineRecord* r = parser.FrontLine()) {
          out.push_back(*r);
          parser.PopLine(true);
        }
        break;
      case 1:
        while (auto r = parser.PopLine(false)) out.push_back(std::move(*r));
        break;
      default:
        break;
    }
  }
  parser.Flush();
  for (LineRecord& r : Drain(parser)) out.push_back(std::move(r));
  // Bytes at the end that made no character, when their line had already been taken.
  if (const std::uint64_t trailing = parser.TakeTrailingBytes(); trailing > 0) {
    if (out.empty()) ADD_FAILURE() << "trailing bytes without a line";
    else out.back().byteLength += trailing;
  }
}

// What the segmented scan keeps of the lines (byte length, continued and carry per line) and
// the widest line.
struct CodedLine {
  std::uint64_t byteLength = 0;
  bool continued = false;
  std::uint16_t carry = 0;
  friend bool operator==(const CodedLine&, const CodedLine&) = default;
};
struct CodedLines {
  std::vector<CodedLine> lines;
  std::uint32_t widest = 0;
};

CodedLines Coded(const std::vector<LineRecord>& lines) {
  CodedLines coded;
  for (const LineRecord& r : lines) {
    coded.lines.push_back({r.byteLength, r.continued != 0, r.carry});
    coded.widest = std::max(coded.widest, r.length);
  }
  return coded;
}

// Counting mode through PutBytesCoded, in pieces of random sizes (mostly long enough for whole
// 64-byte blocks; without rng in one piece), as the segmented scan feeds and finishes a segment.
CodedLines FeedCoded(LineParser& parser, std::string_view input, std::mt19937* rng) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(input.data());
  LineCode code;
  CodedLines coded;
  for (std::size_t at = 0; at < input.size();) {
    const std::size_t piece =
        !rng ? input.size() : std::min<std::size_t>(input.size() - at, (*rng)() % 4 == 0 ? (*rng)() % 17 : (*rng)() % 5000);
    parser.PutBytesCoded(data + at, piece, code, &coded.widest);
    at += piece;
  }
  parser.Flush();
  parser.DrainCoded(code, &coded.widest);
  for (const LineCode::Word* p = code.begin(); p < code.end();) {
    CodedLine line;
    line.byteLength = LineCode::Take(p, &line.continued, &line.carry);
    coded.lines.push_back(line);
    if (p > code.end()) ADD_FAILURE() << "the last line's words run past the end";
  }
  if (const std::uint64_t trailing = parser.TakeTrailingBytes(); trailing > 0) {
    if (coded.lines.empty()) ADD_FAILURE() << "trailing bytes without a line";
    else coded.lines.back().byteLength += trailing;
  }
  return coded;
}

// The first difference between coded lines and those of the reference parse, or "".
std::string CodedDifference(const CodedLines& got, const std::vector<LineRecord>& reference) {
  const CodedLines expected = Coded(reference);
  for (std::size_t i = 0; i < std::min(got.lines.size(), expected.lines.size()); ++i) {
    const CodedLine& g = got.lines[i];
    if (!(g == expected.lines[i]))
      return "line " + std::to_string(i) + ": " + std::to_string(g.byteLength) + (g.continued ? " continued" : "") +
             ", carry " + std::to_string(g.carry) + " vs " + Describe(reference[i]) + ", carry " +
             std::to_string(reference[i].carry);
  }
  if (got.lines.size() != expected.lines.size())
    return std::to_string(got.lines.size()) + " lines vs " + std::to_string(expected.lines.size());
  if (got.widest != expected.widest)
    return "widest " + std::to_string(got.widest) + " vs " + std::to_string(expected.widest);
  return "";
}

std::vector<LineRecord> Structure(std::vector<LineRecord> lines) {
  for (LineRecord& r : lines) {
    r.text.reset();
    r.runs.clear();
    r.marks.clear();
  }
  return lines;
}

using Config = std::tuple<std::size_t /*kind*/, bool /*wordWrap*/, std::uint16_t /*maxLineLength*/,
                          std::uint32_t /*tabSize*/>;

class BulkFeed : public ::testing::TestWithParam<Config> {};

TEST_P(BulkFeed, SameLinesAsBytewise) {
  const auto [kind, wordWrap, maxLineLength, tabSize] = GetParam();
  std::mt19937 rng(static_cast<std::uint32_t>(kind * 1000003 + maxLineLength * 31 + tabSize * 7 + wordWrap));
  std::vector<std::string> inputs = {Adversarial(maxLineLength)};
  for (int i = 0; i < 3; ++i) inputs.push_back(RandomControls(rng, 1 + rng() % 3000));
  for (int i = 0; i < 3; ++i) inputs.push_back(RandomRuns(rng, 1 + rng() % 6000, maxLineLength));
  if (maxLineLength >= 80) inputs.push_back(std::string(70000, 'L') + "\n" + std::string(32766, 'M') + "\n");
  if (kind == kUtf8Parser) {
    for (int i = 0; i < 4; ++i) inputs.push_back(RandomUtf8(rng, 1 + rng() % 4000));
    // A colour set early in a short line, a long line after it: the long line's continued
    // lines carry the default colours, whichever way the short line's line feed was counted.
    std::string colours;
    for (int i = 0; i < 20; ++i) colours += "\x1B[31mabcd\n" + std::string(100, 'e') + "\n";
    inputs.push_back(colours);
  }

  for (std::size_t n = 0; n < inputs.size(); ++n) {
    const std::string& input = inputs[n];
    std::vector<LineRecord> storing;
    for (bool counting : {false, true}) {
      SCOPED_TRACE(testing::Message() << "input " << n << (counting ? " counting" : " storing"));
      auto reference = MakeParser(kind, maxLineLength, wordWrap, tabSize);
      reference->SetCounting(counting);
      const auto expected = ParseBytewise(*reference, input);

      auto bulk = MakeParser(kind, maxLineLength, wordWrap, tabSize);
      bulk->SetCounting(counting);
      std::vector<LineRecord> got;
      FeedBulk(*bulk, input, rng, got);
      ASSERT_EQ(got.size(), expected.size());
      for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_TRUE(got[i] == expected[i] && got[i].carry == expected[i].carry)
            << "line " << i << ": " << Describe(got[i]) << " vs " << Describe(expected[i]) << ", carry " << got[i].carry
            << " vs " << expected[i].carry;

      if (!counting) {
        storing = expected;
        continue;
      }
      ASSERT_TRUE(Structure(storing) == expected);
      auto coding = MakeParser(kind, maxLineLength, wordWrap, tabSize);
      coding->SetCounting(true);
      ASSERT_EQ(CodedDifference(FeedCoded(*coding, input, &rng), expected), "");
    }
  }
}

// The text parser codes the usual line straight from its control bytes and hands the others to
// the parse: the lines and the widest line are the reference parse's at every switch between
// the two. Each input holds one line of interest after a short one that shifts it against the
// 64-byte blocks, so that the widest line is its own.
TEST(CodedTextLines, MatchTheParseAtEverySwitchPoint) {
  for (const std::uint16_t most : {64, 100, 32766}) {
    for (const std::uint32_t tab : {1u, 5u, 8u}) {
      std::vector<std::string> shapes;
      // A control byte (or a high one) at every position of a block.
      for (const char c : {'\t', '\r', '\0', '\x01', '\x0B', '\xFF'}) {
        for (std::size_t k = 0; k < 64; ++k) {
          std::string line(64 + k % 5, 'a');
          line[k] = c;
          shapes.push_back(line + "\n");
        }
      }
      // Around the maximum length: plain, CR LF, a CR first, NULs last, tabs reaching it.
      for (std::size_t n = most - std::min<std::size_t>(most, 10); n <= most + 2u; ++n) {
        const std::string m(n, 'm');
        for (const std::string& line : {m + "\n", m + "\r\n", "\r" + m + "\n", m + std::string(3, '\0') + "\n",
                                        m + "\tx\n", m.substr(0, n - std::min<std::size_t>(n, 3)) + "\t\n"})
          shapes.push_back(line);
      }
      // Few cells in more bytes than one word holds; a NUL region; a block of empty lines.
      std::string pairs;
      for (int i = 0; i < 20000; ++i) pairs += std::string("\0a", 2);
      shapes.push_back(pairs + "\n");
      shapes.push_back("ab" + std::string(300, '\0') + "c\tdefghijklmnopqrstuvwxyz0123456789\n");
      shapes.push_back(std::string(130, '\n'));
      for (std::size_t n = 0; n < shapes.size(); ++n) {
        for (const std::size_t shift : {0, 1, 40}) {
          const std::string input = std::string(shift, 'p') + "\n" + shapes[n] + "ok\n";
          auto reference = MakeParser(kTextParser, most, false, tab);
          reference->SetCounting(true);
          auto coding = MakeParser(kTextParser, most, false, tab);
          coding->SetCounting(true);
          ASSERT_EQ(CodedDifference(FeedCoded(*coding, input, nullptr), ParseBytewise(*reference, input)), "")
              << "length " << most << ", tab " << tab << ", shape " << n << ", shift " << shift;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllParsers, BulkFeed,
                         ::testing::Combine(::testing::Values(kTextParser, kBinaryParser, kUnicodeParser, kMircParser, kUtf8Parser),
                                            ::testing::Bool(),
                                            ::testing::Values<std::uint16_t>(1, 2, 3, 7, 8, 80, 32766),
                                            ::testing::Values<std::uint32_t>(1, 4, 8)));

}  // namespace
}  // namespace orvane::engine
