// Restarting a parse at a display line that continues a long line. The line database parses a
// chunk from its own seek point instead of from the long line's beginning; that is only right if
// a parser restarted there (with the continuation state the scan recorded for the line, when the
// kind has any) produces exactly the display lines the full parse produced from that line on:
// every kind, wrap width, word wrap on and off and tab size, over random and awkward inputs.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "parser_test_util.h"

namespace orvane::engine {
namespace {

// Everything a display line shows: the fields, the text and the colour of every character
// (runs may be split differently and still draw the same).
std::string Shown(const LineRecord& line, const CellColors& defaults) {
  std::string out = Describe(line) + " last=" + std::to_string(line.lastChar) + " colours=";
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(line.length); ++i) {
    const CellColors c = ColorAt(line, i, defaults);
    out += std::to_string(c.foreground) + "/" + std::to_string(c.background) + "/" +
           std::to_string(c.attribute) + ",";
  }
  return out;
}

// The runs of lines[k] (start:length:foreground), for a failure message.
std::string Runs(const std::vector<LineRecord>& lines, std::size_t k) {
  std::string out = " runs=";
  if (k >= lines.size()) return out;
  for (const ColorRun& r : lines[k].runs)
    out += std::to_string(r.start) + ":" + std::to_string(r.length) + ":" + std::to_string(r.colors.foreground) + ",";
  return out;
}

// The byte alphabets, per kind, that reach every state that can cross a display-line boundary:
// word breaks, tabs, line ends, bytes that produce no character, colour codes.
std::string RandomInput(std::size_t kind, std::mt19937& rng, std::size_t length) {
  static const std::vector<std::string> kPieces[] = {
      {"a", "bc", "defghij", " ", "  ", "\t", "\n", "\r", std::string(1, '\0'), "\r\n", "klmnopqrstuvw"},
      {"a", "bc", "defgh", " ", "\t", "\n", "\r", std::string(1, '\0'), "\r\n"},
      {std::string("a\0", 2), std::string("b\0c\0d\0", 6), std::string(" \0", 2), std::string("\t\0", 2),
       std::string("\n\0", 2), std::string("\r\0", 2), std::string("\0\0", 2), "\xFF\xFE", "\xAC\x20", "\x2D\x4E", "x"},
      {"a", "bcdef", " ", "\t", "\n", "\r", "\x02", "\x16", "\x1F", "\x0F", "\x03", "\x03" "4", "\x03" "12",
       "\x03" "4,", "\x03" "4,5", "\x03" "13,02", ",", "7", std::string(1, '\0')},
      {"a", "bcdef", " ", "\t", "\n", "\r", std::string(1, '\0'), "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80",
       "e\xCC\x81", "\xCC\x81", "\xE2\x80\x8D", "\xE6\x97", "\xFF", "\xEF\xB7\x90", "\x1B[31m", "\x1B[1;4m",
       "\x1B[7;42m", "\x1B[0m", "\x1B[38;5;200m", "\x1B[38;2;1;2;3m", "\x1B[39m", "\x1B]0;t\x07", "\x1B"},
  };
  const auto& pieces = kPieces[kind];
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::string out;
  while (out.size() < length) out += pieces[pick(rng)];
  return out;
}

// The bytes of a literal that holds NULs (all of it, without the terminating one).
template <std::size_t N>
std::string Utf16Le(const char (&bytes)[N]) {
  return std::string(bytes, N - 1);
}

// Inputs built to end display lines in awkward places: tabs straddling the wrap column, words
// exactly as long as the line, colour codes at the wrap column, CR and NUL right after a full line.
std::vector<std::string> AdversarialInputs(std::size_t kind) {
  if (kind == kUtf8Parser)
    return {"ab\xE6\x97\xA5\xE6\x97\xA5" "c\xE6\x97\xA5\tde\xCC\x81" "f\x1B[31mgh\x1B[1mij kl\x1B[7mmn\x1B[0mop\xF0\x9F\x98\x80q",
            "\x1B[32mabc def\x1B[4mghi\tjk\xE6\x97lm\x1B[38;5;9mno pq\x1B[48;2;9;9;9mrs tu\x1B[0mvw"};
  if (kind == kUnicodeParser)
    return {Utf16Le("a\0b\0c\0\t\0d\0\t\0\t\0e\0 \0f\0g\0h\0\r\0\0\0i\0\n\0"),
            Utf16Le("a\0b\0c\0d\0e\0f\0g\0 \0\t\0h\0")};
  return {"abc\tdef\t\tg hijklm\tn\t\to pq\t", "abcdefgh\r\0ij\r\nkl\t\tmnop qrstuvwx \t yz",
          "\x03" "4ab\x02" "cdefg\x03" "12,3hij k\x16lm\x1Fno\tp\x0Fqr st\x03uv wx\x03" "5,yz",
          "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\tb\tc",
          "\n\n\na \x03" "4bc"};  // at width 3 with word wrap, "bc" moves behind its colour code
}

struct Mismatch {
  std::size_t restartLine = 0;
  std::size_t line = 0;
  std::string expected, actual;
};

// Parses the whole input, then restarts at every continued line; returns the first difference.
bool FindMismatch(std::size_t kind, std::uint16_t width, bool wordWrap, std::uint32_t tab,
                  const std::string& input, Mismatch* found) {
  auto full = MakeParser(kind, width, wordWrap, tab);
  const std::vector<LineRecord> lines = ParseBytewise(*full, input);
  const CellColors defaults = full->DefaultColors();
  std::uint64_t offset = 0;
  for (std::size_t i = 0; i < lines.size(); offset += lines[i].byteLength, ++i) {
    // A line whose state no carry holds is never restarted (the line database walks back).
    if (!lines[i].continued || lines[i].carry == LineParser::kCarryUnknown) continue;
    auto restarted = MakeParser(kind, width, wordWrap, tab);
    restarted->Restart(lines[i].carry);
    const std::vector<LineRecord> again = ParseBytewise(*restarted, std::string_view(input).substr(offset));
    for (std::size_t j = 0; j < std::max(again.size(), lines.size() - i); ++j) {
      // Equal records show the same: the strings below are built only for a difference.
      if (j < again.size() && i + j < lines.size() && again[j] == lines[i + j]) continue;
      const std::string want = i + j < lines.size() ? Shown(lines[i + j], defaults) : "(none)";
      const std::string got = j < again.size() ? Shown(again[j], defaults) : "(none)";
      // The records must match too, runs included: a line's record may not depend on where
      // its chunk starts (colour codes at a restart point once added empty runs). The one
      // exception: the colour escapes in front of a wide character that word wrap moves to the
      // next line are read again by a restart there, which may split a run that the full parse
      // keeps whole; both draw the same (compared above).
      if (want == got && kind == kUtf8Parser) continue;
      *found = {i, i + j, want + Runs(lines, i + j), got + Runs(again, j)};
      return true;
    }
  }
  return false;
}

const char* const kKindNames[] = {"text", "binary", "unicode", "chat", "utf8"};

// One case per parser kind, so a sharded run spreads the kinds over its shards.
class ParserRestart : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ParserRestart, ContinuedLinesRestartToTheSameDisplayLines) {
  const std::size_t kind = GetParam();
  std::mt19937 rng(20261216u + static_cast<unsigned>(kind));
  std::vector<std::string> inputs = AdversarialInputs(kind);
  for (int n = 0; n < 24; ++n) inputs.push_back(RandomInput(kind, rng, 40 + n * 12));
  for (std::uint16_t width : {1, 2, 3, 5, 8, 13}) {
    for (bool wordWrap : {false, true}) {
      for (std::uint32_t tab : {1u, 3u, 8u}) {
        for (const std::string& input : inputs) {
          Mismatch m;
          if (FindMismatch(kind, width, wordWrap, tab, input, &m)) {
            ADD_FAILURE() << kKindNames[kind] << " width " << width << " wordWrap " << wordWrap << " tab "
                          << tab << ": restart at line " << m.restartLine << ", line " << m.line
                          << "\n  full parse: " << m.expected << "\n  restarted:  " << m.actual;
            break;  // one report per configuration is enough
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, ParserRestart,
                         ::testing::Values(kTextParser, kBinaryParser, kUnicodeParser, kMircParser, kUtf8Parser),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(kKindNames[info.param]);
                         });

}  // namespace
}  // namespace orvane::engine
