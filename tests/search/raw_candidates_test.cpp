// The search with raw-byte candidates against the plain line-by-line search: random and
// adversarial files, random patterns of every kind, all 8-bit parsers, both directions; every
// hit (line, highlight ranges, where the search goes on) must be the same. Plus the plan a
// pattern gives, and that lines without a candidate are never built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "engine/parser_registry.h"
#include "line_db_util.h"
#include "match_test_util.h"
#include "platform/clock.h"
#include "search/candidate_find.h"
#include "search/candidate_plan.h"
#include "search/case_tables.h"
#include "search/driver_lines.h"
#include "search/raw_scan.h"
#include "search/search_boolean.h"
#include "search/search_driver.h"
#include "search/search_literal.h"
#include "search/search_regex.h"
#include "support/temp_dir.h"

namespace orvane::search {
namespace {

using test::TempDir;

constexpr std::size_t kText = 0, kBinary = 1, kChat = 3, kUtf8 = 4;  // parser registry indices

// Every hit of repeated searches down from line 0, then up from the last line.
struct Trail {
  std::vector<std::uint64_t> lines, nexts;
  std::vector<MatchRanges> terms;
  std::vector<std::string> statuses;
  bool operator==(const Trail&) const = default;
};

Trail Follow(Db& d, const std::string& pattern, SearchType type, bool caseSensitive, bool raw,
             std::uint32_t perJob, bool utf8Input = false) {
  Trail trail;
  QuietHost host;
  host.settings.linesPerJob = perJob;
  // One step per search: an upward step passes over matches below the line it set out from,
  // so where a slice happens to end would change the outcome of either path.
  host.settings.sliceMs = 1000000;
  SearchState state;
  state.searchType = type;
  state.caseSensitive = caseSensitive;
  state.rawPrefilter = raw;
  state.utf8Input = utf8Input;
  SetSearchString(state, pattern, host);
  if (!host.statuses.empty()) return trail;  // did not compile
  for (int direction : {1, -1}) {
    state.direction = direction;
    state.nextSearchLine = direction > 0 ? 0 : d.db->GetLineCount();
    for (int hits = 0; hits < 12; ++hits) {
      state.searching = true;
      for (int steps = 0; steps < 100000 && state.searching; ++steps) SearchStep(state, *d.db, *d.file, host);
      if (!state.hitPresent) break;
      trail.lines.push_back(state.hitLine);
      trail.terms.push_back(state.hitTerms);
      trail.nexts.push_back(state.nextSearchLine);
      ClearHit(state);
    }
  }
  trail.statuses = host.statuses;
  return trail;
}

// ---- files ----

// Bytes that parsers turn into something else, case pairs (ASCII, Latin-1, one without an
// 8-bit partner), chat codes and their digits.
const std::uint8_t kBytes[] = {'a', 'A', 'b', 'B', 'k', 'K', 0xC4, 0xE4, 0xFF, 0xB5, ' ', '\t', '\r', 0,
                               2, 3, 15, 22, 31, '1', '2', ',', 'x', 'x', 'a', 'b'};

std::string RandomBytes(std::mt19937& rng, std::size_t n, std::size_t alphabet) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(kBytes[rng() % alphabet]));
  return s;
}

std::string RandomLines(std::mt19937& rng, int lines, std::size_t longest, bool crlf) {
  std::string s;
  for (int i = 0; i < lines; ++i) {
    s += RandomBytes(rng, rng() % (longest + 1), std::size(kBytes));
    s += crlf && rng() % 2 ? "\r\n" : "\n";
  }
  if (rng() % 2 && !s.empty()) s.pop_back();  // sometimes no line feed at the end
  return s;
}

// Filler lines past the reader's run boundaries, with pieces of text planted right across
// them and at the very start and end of the file.
std::string AcrossRuns(std::mt19937& rng) {
  std::string s = "xAbK";
  while (s.size() < 2 * RawReader::kRunBytes + 4000) s += "filler line " + std::to_string(s.size()) + "\n";
  for (std::size_t run = RawReader::kRunBytes; run < s.size(); run += RawReader::kRunBytes) {
    const std::string piece = RandomBytes(rng, 6, std::size(kBytes));
    s.replace(run - 1 - rng() % 5, piece.size(), piece);
  }
  return s + "bKx";
}

// Lines of bytes of every value (line feeds included), so that case pairs of every byte meet.
std::string EveryByte(std::mt19937& rng) {
  std::string s;
  for (int i = 0; i < 1500; ++i) s.push_back(static_cast<char>(rng() % 4 == 0 ? "aAzZ\xC0\xE0\xFF"[rng() % 7] : rng() % 256));
  return s;
}

// UTF-8 text: case pairs of Latin, Greek and Cyrillic, wide characters, an emoji, marks that
// compose or do not, invalid and cut sequences, colour escapes, next to plain ASCII.
std::string RandomUtf8Lines(std::mt19937& rng) {
  static const char* const kPieces[] = {
      "a", "A", "k", "K", " ", "\t", "\r", "\xC3\xA4", "\xC3\x84", "\xCE\xB1", "\xCE\x91", "\xD0\xBF", "\xD0\x9F",
      "\xE6\x97\xA5", "\xE6\x9C\xAC", "\xF0\x9F\x98\x80", "e\xCC\x81", "\xCC\x81", "\xE1\xBB\x87", "e\xCC\xA3\xCC\x82",
      "\xE2\x80\x8D", "\xE4", "\xE6\x97", "\x80", "\x1B[31m", "\x1B[0m", "\x1B]0;a\x07", "\x1B", "\xC8\xBA", "\xE2\xB1\xA5"};
  std::string s;
  for (int line = 0; line < 50; ++line) {
    for (std::size_t n = rng() % 14; n > 0; --n) s += kPieces[rng() % std::size(kPieces)];
    s += "\n";
  }
  return s;
}

struct FileCase {
  const char* name;
  std::function<std::string(std::mt19937&)> make;
  std::uint16_t maxLineLength;
  bool wordWrap;
};

const FileCase kFiles[] = {
    {"short lines", [](std::mt19937& r) { return RandomLines(r, 60, 12, false); }, 32766, false},
    {"CR LF mix", [](std::mt19937& r) { return RandomLines(r, 60, 12, true); }, 32766, false},
    {"broken lines", [](std::mt19937& r) { return RandomLines(r, 12, 60, true); }, 7, false},
    {"broken at words", [](std::mt19937& r) { return RandomLines(r, 12, 60, false); }, 9, true},
    {"one long line", [](std::mt19937& r) { return RandomBytes(r, 300, std::size(kBytes)); }, 10, false},
    {"across runs", AcrossRuns, 32766, false},
    {"every byte", EveryByte, 32766, false},
    {"utf-8", RandomUtf8Lines, 32766, false},
    {"utf-8 broken lines", RandomUtf8Lines, 5, false},
    {"utf-8 broken at words", RandomUtf8Lines, 6, true},
};

// ---- patterns ----

// A piece of the file (so that there are hits), sometimes changed a little.
std::string Piece(std::mt19937& rng, const std::string& file) {
  if (file.empty() || rng() % 8 == 0) return RandomBytes(rng, 1 + rng() % 3, std::size(kBytes));
  const std::size_t at = rng() % file.size();
  std::string p = file.substr(at, 1 + rng() % 5);
  if (rng() % 4 == 0) p[rng() % p.size()] ^= 0x20;  // the other case, or another byte
  return p;
}

std::string EscapeForRegex(const std::string& s) {
  std::string out;
  for (char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u == 0) continue;
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == 0) continue;
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string RandomPattern(std::mt19937& rng, const std::string& file, SearchType type) {
  if (type == kSearchLiteral) return rng() % 20 == 0 ? std::string() : Piece(rng, file);
  if (type == kSearchRegex) {
    static const char* const kForms[] = {"%", "%[0-9]+", "%.%", "x?%", "(%)+a", "^%", "%$", "%|b", "%*",
                                         "\\d%", "%{2}", "[%]", "%\\b", "a*", "", "(?i)%", "%\\x41"};
    std::string form = kForms[rng() % std::size(kForms)], out;
    for (char c : form) out += c == '%' ? EscapeForRegex(Piece(rng, file)) : std::string(1, c);
    return out;
  }
  static const char* const kForms[] = {"% and %", "% or %", "not %", "% xor %", "(% | %) & %", "% ? % : %",
                                       "% %", "%", "\"\"", "", "% != %", "% eqv %", "not (% and %)"};
  std::string form = kForms[rng() % std::size(kForms)], out;
  for (char c : form) out += c == '%' ? Quoted(Piece(rng, file)) : std::string(1, c);
  return out;
}

class RawCandidatesTest : public ::testing::Test {
 protected:
  RawCandidatesTest() { FillCaseTables(); }
  TempDir dir;
};

TEST_F(RawCandidatesTest, SameHitsAsThePlainSearch) {
  std::mt19937 rng(20261216);
  int compared = 0, withHits = 0;
  for (const FileCase& f : kFiles) {
    for (std::size_t parser : {kText, kBinary, kChat, kUtf8}) {
      const std::string content = f.make(rng);
      const std::string path = dir.Write(std::string(f.name) + std::to_string(parser), content);
      const std::uint32_t tabSize = 1 + rng() % 8;
      Db d = OpenDb(path, parser, f.maxLineLength, f.wordWrap, tabSize);
      // Few lines per run (and jobs of a few lines): many runs, job boundaries inside lines.
      d.db->SetAverageLineBytes(content.size() > 100000 ? 500.0 : 4e6);
      const int patterns = content.size() > 100000 ? 6 : 40;
      for (int k = 0; k < patterns; ++k) {
        const auto type = static_cast<SearchType>(k % 3);
        const bool caseSensitive = rng() % 2 == 0;
        const std::uint32_t perJob = 1 + rng() % 5;
        const std::string pattern = RandomPattern(rng, content, type);
        SCOPED_TRACE(std::string(f.name) + " parser " + std::to_string(parser) + " type " + std::to_string(type) +
                     (caseSensitive ? " sensitive" : " insensitive") + " per job " + std::to_string(perJob) +
                     " pattern " + testing::PrintToString(pattern));
        // Under the UTF-8 parser the pattern is typed as UTF-8 too (a piece of the file may cut
        // a sequence: its bytes are then read as Latin-1, as in the file).
        const bool utf8 = parser == kUtf8;
        const Trail plain = Follow(d, pattern, type, caseSensitive, false, perJob, utf8);
        const Trail raw = Follow(d, pattern, type, caseSensitive, true, perJob, utf8);
        ASSERT_EQ(raw.lines, plain.lines);
        ASSERT_EQ(raw.terms, plain.terms);
        ASSERT_EQ(raw.nexts, plain.nexts);
        ASSERT_EQ(raw.statuses, plain.statuses);
        ++compared;
        withHits += !plain.lines.empty();
      }
    }
  }
  EXPECT_GT(withHits, compared / 2);  // the patterns were found often enough to mean something
  EXPECT_LT(withHits, compared);
}

// Logical lines read in pieces (here of a few units, so that small files have long lines) give
// the hits, ranges and statuses of lines joined whole, on either path.
TEST_F(RawCandidatesTest, LongLinesReadInPiecesGiveTheSameHits) {
  struct PieceSize {
    ~PieceSize() { detail::SetLongLineUnits(detail::kLongLineUnits); }
  } restore;
  std::mt19937 rng(26);
  int compared = 0, withHits = 0;
  for (const FileCase& f : kFiles) {
    if (f.maxLineLength > 100) continue;  // only the files whose lines are broken into display lines
    for (std::size_t parser : {kText, kChat}) {
      const std::string content = f.make(rng);
      Db d = OpenDb(dir.Write(std::string(f.name) + std::to_string(parser), content), parser, f.maxLineLength,
                    f.wordWrap, 1 + rng() % 8);
      d.db->SetAverageLineBytes(4e6);
      for (int k = 0; k < 40; ++k) {
        const auto type = static_cast<SearchType>(k % 3);
        const bool caseSensitive = rng() % 2 == 0, raw = rng() % 2 == 0;
        const std::uint32_t perJob = 1 + rng() % 5;
        const std::string pattern = RandomPattern(rng, content, type);
        const std::size_t units = 1 + rng() % 12;
        SCOPED_TRACE(std::string(f.name) + " type " + std::to_string(type) + " pieces of " + std::to_string(units) +
                     " pattern " + testing::PrintToString(pattern));
        detail::SetLongLineUnits(detail::kLongLineUnits);
        const Trail whole = Follow(d, pattern, type, caseSensitive, raw, perJob);
        detail::SetLongLineUnits(units);
        const Trail pieces = Follow(d, pattern, type, caseSensitive, raw, perJob);
        ASSERT_EQ(pieces.lines, whole.lines);
        ASSERT_TRUE(pieces == whole);  // ranges, where the search goes on, statuses
        ++compared;
        withHits += !whole.lines.empty();
      }
    }
  }
  EXPECT_GT(withHits, compared / 2);
}

// Expressions without a required string, which run themselves over the raw bytes: blanks,
// line ends, carriage returns, lookahead, classes and case, over the same files.
TEST_F(RawCandidatesTest, ExpressionsWithoutARequiredStringGiveTheSameHits) {
  static const char* const kForms[] = {"(?:%|%)", "(?:%|%)\\d", "(?:%|%).(?:%|%)", "(?:%|%)$", "(?:%|%)\\s",
                                       "\\s(?:%|%)", "(?:%|%)(?!%)", "(?:%|%){2}", "[^a](?:%|%)",
                                       "(?:%|%)[ \t]", "(?:%|%)\\n", "(?:%|%)\\r?$", "(?i)(?:%|%)x?",
                                       "(?:%|%)\\W", "[0-9b](?:%|%)", "^(?:%|%)", "\\b(?:%|%)",
                                       // The raw reading searches for where these may start.
                                       "[a-f0-9][0-9 ](?:%|%)", "[d-f][^a-c\\s](?:%|%)"};
  std::mt19937 rng(20261217);
  int compared = 0, withHits = 0, raw = 0, ascii = 0;
  for (const FileCase& f : kFiles) {
    for (std::size_t parser : {kText, kBinary, kChat, kUtf8}) {
      const std::string content = f.make(rng);
      const std::string path = dir.Write(std::string(f.name) + "-x" + std::to_string(parser), content);
      // Under the UTF-8 parser the expression is typed as UTF-8, as in the first test.
      const bool utf8 = parser == kUtf8;
      Db d = OpenDb(path, parser, f.maxLineLength, f.wordWrap, 1 + rng() % 8);
      d.db->SetAverageLineBytes(content.size() > 100000 ? 500.0 : 4e6);
      for (int k = 0; k < (content.size() > 100000 ? 6 : 16); ++k) {
        const bool caseSensitive = rng() % 2 == 0;
        const std::uint32_t perJob = 1 + rng() % 5;
        std::string pattern;
        for (const char* c = kForms[rng() % std::size(kForms)]; *c; ++c)
          pattern += *c == '%' ? EscapeForRegex(Piece(rng, content)) : std::string(1, *c);
        SCOPED_TRACE(std::string(f.name) + " parser " + std::to_string(parser) +
                     (caseSensitive ? " sensitive" : " insensitive") + " per job " + std::to_string(perJob) +
                     " pattern " + testing::PrintToString(pattern));
        CSearchRegex m(caseSensitive);
        std::u16string wide(pattern.begin(), pattern.end());
        for (char16_t& u : wide) u &= 0xFF;
        // An expression holding a character past ASCII compiles in UTF mode, which the raw
        // reading leaves to the plain path.
        const bool asciiOnly = std::all_of(pattern.begin(), pattern.end(), [](char c) { return (c & 0x80) == 0; });
        ascii += asciiOnly;
        if (m.Compile(wide.c_str())) raw += PlanFor(m, d.db->GetParser()).regex != nullptr;
        const Trail plain = Follow(d, pattern, kSearchRegex, caseSensitive, false, perJob, utf8);
        const Trail fast = Follow(d, pattern, kSearchRegex, caseSensitive, true, perJob, utf8);
        ASSERT_EQ(fast.lines, plain.lines);
        ASSERT_TRUE(fast == plain) << "highlights, next search lines or statuses differ";
        withHits += !plain.lines.empty();
        ++compared;
      }
    }
  }
  EXPECT_GT(raw, ascii / 2);  // most of the ASCII ones did run over the raw bytes
  EXPECT_GT(withHits, compared / 4);
  EXPECT_LT(withHits, compared);
}

}  // namespace
}  // namespace orvane::search

namespace orvane::search {
namespace {

std::string NeedleText(const Needle& n) {
  std::string s;
  for (const NeedleByte& b : n) {
    s.push_back(static_cast<char>(b.a));
    if (b.b != b.a) s += "/" + std::string(1, static_cast<char>(b.b));
  }
  return s;
}

// What a pattern requires of a line's bytes, per matcher and parser kind; "-" for no plan.
TEST_F(RawCandidatesTest, PlanOfAPattern) {
  struct Case {
    SearchType type;
    bool caseSensitive;
    std::size_t parser;
    std::u16string pattern;
    std::vector<std::string> needles;  // empty: not usable
  };
  const Case cases[] = {
      {kSearchLiteral, true, kText, u"needle", {"needle"}},
      {kSearchLiteral, true, kText, u"ab cde", {"cde"}},          // a space may come from a tab
      {kSearchLiteral, true, kText, u"a\tbc", {"bc"}},            // a tab never stays one
      {kSearchLiteral, true, kBinary, u"a\tbc", {"a\tbc"}},       // ... except in binary files
      {kSearchLiteral, true, kBinary, u"ab cd", {"ab"}},          // where NUL becomes a space
      {kSearchLiteral, false, kText, u"K\u00e4", {"K/k\xe4/\xc4"}},
      {kSearchLiteral, false, kText, u"\u00ff", {"\xff"}},        // its partner is not a byte
      {kSearchLiteral, true, kText, u" ", {}},
      {kSearchLiteral, true, kText, u"", {}},
      {kSearchLiteral, true, 2, u"needle", {}},                  // UTF-16 text: plain path
      {kSearchBoolean, true, kText, u"foo or \"barbaz\"", {"foo", "barbaz"}},
      {kSearchBoolean, true, kText, u"foo and barbaz", {"barbaz"}},
      {kSearchBoolean, true, kText, u"foo barbaz", {"barbaz"}},    // side by side: both hold
      {kSearchBoolean, true, kText, u"x ? yy : zzz", {"yy", "zzz"}},
      {kSearchBoolean, true, kText, u"not foo", {}},
      {kSearchBoolean, true, kText, u"foo or not bar", {}},
      {kSearchBoolean, true, kText, u"foo xor bar", {"foo", "bar"}},  // false without its terms
      {kSearchBoolean, true, kText, u"not foo != bar", {}},
      {kSearchBoolean, true, kText, u"foo eqv bar", {}},
      {kSearchBoolean, true, kText, u"(foo xor \"b c\") or (xyz != bar)", {"foo", "b", "xyz", "bar"}},
      {kSearchBoolean, true, kText, u"foo or \"\"", {}},
      {kSearchBoolean, true, kText, u"", {}},
      {kSearchRegex, true, kText, u"ZEB[R]A-Q.UX-77[0-9]+", {"UX-77"}},
      {kSearchRegex, false, kText, u"ab?cde", {"c/Cd/De/E"}},
      {kSearchRegex, true, kText, u"a|bc", {}},
      {kSearchRegex, true, kText, u"x*", {}},
      {kSearchLiteral, true, kUtf8, u"caf\u00e9 au", {"caf"}},        // é may be a lone byte
      {kSearchLiteral, true, kUtf8, u"\u65e5\ufdd0\u672c\ufdd0", {"\xE6\x97\xA5\xE6\x9C\xAC"}},
      {kSearchLiteral, false, kUtf8, u"\u041f\u0440", {"\xD0\x9F/\xBF\xD1/\xD0\x80/\xA0"}},
      {kSearchLiteral, true, kUtf8, u"x\u1ec7yz", {"yz"}},            // may be composed in the line
      {kSearchLiteral, true, kUtf8, u"\U0001F600", {"\xF0\x9F\x98\x80"}},
      {kSearchRegex, true, kUtf8, u"\u65e5+", {}},                    // UTF mode: plain path
      {kSearchRegex, true, kUtf8, u"abc+", {"abc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.pattern));
    std::unique_ptr<SearchMatcher> m;
    if (c.type == kSearchLiteral) m = std::make_unique<CSearchLiteral>(c.caseSensitive);
    else if (c.type == kSearchBoolean) m = std::make_unique<CSearchBoolean>(c.caseSensitive);
    else m = std::make_unique<CSearchRegex>(c.caseSensitive);
    ASSERT_TRUE(m->Compile(c.pattern.c_str()));
    const CandidatePlan plan = PlanFor(*m, *engine::ParserRegistry::Create(c.parser, {}));
    std::vector<std::string> needles;
    for (const Needle& n : plan.needles) needles.push_back(NeedleText(n));
    EXPECT_EQ(plan.usable && !plan.regex, !c.needles.empty());
    EXPECT_EQ(needles, c.needles);
  }
}

// Expressions without a required string: whether they run over the raw bytes, and which
// bytes then make their line a candidate wherever they stand.
TEST_F(RawCandidatesTest, PlanOfAnExpressionWithoutARequiredString) {
  struct Case {
    std::size_t parser;
    const char16_t* pattern;
    const char* always;  // nullptr: no expression plan
  };
  const Case cases[] = {
      {kText, u"[QR][0-9][0-9][YZ][XY]", "\x00\r"},
      {kText, u"a|b c", "\x00\t\r"},       // a space may come from a tab
      {kText, u"a|b\\s", "\x00\t\r"},
      {kText, u"[^a]b|c", "\x00\t\r"},
      {kText, u"a(?!x)|b", "\x00\t\r"},   // the lookahead may test a blank a tab became
      {kText, u"[!-~]x|y", "\x00\r"},
      {kBinary, u"a.b|c", "\x00\r"},       // NUL becomes a space
      {kChat, u"a|b", "\x02\x03\r\x0f\x16\x1f"},
      {kText, u"^a|b", nullptr},           // a display line inside a line begins a text too
      {kText, u"\\ba|b", nullptr},
      {kText, u"a|(?<=x)b", nullptr},
      {kText, u"(*CR)a|b", nullptr},
      {kText, u"a\\z|b", nullptr},
      {kText, u"x*|y", nullptr},           // matches the empty string
      {kText, u"a\\s$|b", nullptr},        // the file goes on after a line's line feed
      {kText, u"a\\S$|b", "\x00\r"},
      {kText, u"[a-z]+er[0-9]", "\x00\r"},  // a required string of two bytes finds too many lines
      {2, u"a|b", nullptr},                // UTF-16 text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.pattern)));
    CSearchRegex m(true);
    ASSERT_TRUE(m.Compile(c.pattern));
    const CandidatePlan plan = PlanFor(m, *engine::ParserRegistry::Create(c.parser, {}));
    EXPECT_TRUE(plan.needles.empty());
    ASSERT_EQ(plan.regex != nullptr, c.always != nullptr);
    if (!plan.regex) continue;
    EXPECT_TRUE(plan.usable);
    std::string always;
    for (int b = 0; b < 256; ++b)
      if (plan.always[static_cast<std::size_t>(b)]) always.push_back(static_cast<char>(b));
    EXPECT_EQ(always, std::string(c.always, std::char_traits<char>::length(c.always + 1) + 1));
  }
}

// The strings read from a regular expression: only what every match must contain.
TEST_F(RawCandidatesTest, StringsEveryMatchOfARegularExpressionContains) {
  using Strings = std::vector<std::string>;
  struct Case {
    std::string expression;
    std::optional<Strings> strings;
  };
  const Case cases[] = {
      {"ZEB[R]A-Q.UX-77[0-9]+", Strings{"ZEB", "A-Q", "UX-77"}},
      {"abc*d", Strings{"ab", "d"}},
      {"ab+c", Strings{"ab", "c"}},
      {"ab+?c", Strings{"ab", "c"}},
      {"a{2,3}bc", Strings{"bc"}},
      {"(foo)?bar(x|y)+baz", Strings{"bar", "baz"}},
      {"x\\.y\\d+z$", Strings{"x.y", "z"}},
      {"[]a]bc[^]]d", Strings{"bc", "d"}},
      {"", Strings{}},
      {"a|b", std::nullopt},
      {"(?i)abc", std::nullopt},
      {"ab(*ACCEPT)cd", std::nullopt},
      {"(a(*ACCEPT))bcd", std::nullopt},
      {"\\x41bc", std::nullopt},
      {"a\\Q|\\E", std::nullopt},
      {"a{x", std::nullopt},
      {"[[:alpha:]]x", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(RegexRequiredStrings(c.expression), c.strings) << c.expression;
}

// Lines without a candidate are never built: with the blocks that hold them unreadable to the
// viewer's reader, the plain search fails on them and the raw one finds the line after them.
TEST_F(RawCandidatesTest, LinesWithoutACandidateAreNotBuilt) {
  std::string content;
  for (int i = 0; i < 3000; ++i) content += (i == 2990 ? "XNEED" : "L" + std::to_string(10000 + i).substr(1)) + "\n";
  Db d = OpenDb(dir.Write("f", content), kText, 32766, false, 8);
  d.file->SetReadFaultHook([](std::uint64_t block, engine::ReadStage) {
    return block >= 1 && block <= 3 ? engine::ReadFault{engine::ReadFault::Fail} : engine::ReadFault{};
  });
  d.file->ResetCache();
  d.db->DropAllChunks();
  const std::string failure = "runtime_error: GetLine returned false to GetLineRange";
  const Trail plain = Follow(d, "NEED", kSearchLiteral, true, false, 128);
  ASSERT_FALSE(plain.statuses.empty());
  EXPECT_EQ(plain.statuses[0], failure);  // downward: stopped in the unreadable blocks
  const Trail raw = Follow(d, "NEED", kSearchLiteral, true, true, 128);
  ASSERT_FALSE(raw.lines.empty());
  EXPECT_EQ(raw.lines[0], 2990u);
  EXPECT_EQ(raw.terms[0], (MatchRanges{{1, 4}}));
  ASSERT_FALSE(raw.statuses.empty());
  EXPECT_EQ(raw.statuses[0], "Could not find search text.");  // downward on from the hit
}

// The search reads the file by its name: a file that took the viewed file's name since it was
// opened is not read in its place.
TEST_F(RawCandidatesTest, AnotherFileUnderTheViewedFilesNameIsNotRead) {
  std::string content;
  for (int i = 0; i < 400; ++i) content += i == 250 ? "the NEEDLE is here\n" : "nothing to see here\n";
  const std::string path = dir.Write("viewed", content);
  Db d = OpenDb(path, kText, 32766, false, 8);
  if (std::rename(path.c_str(), (path + ".old").c_str()) != 0) GTEST_SKIP() << "the open file cannot be renamed here";
  dir.Write("viewed", std::string(content.size(), 'x'));
  const Trail raw = Follow(d, "NEEDLE", kSearchLiteral, true, true, 16);
  ASSERT_FALSE(raw.lines.empty());
  EXPECT_EQ(raw.lines[0], 250u);
}

// Under the UTF-8 parser an expression written in ASCII runs over the raw bytes too; a line
// with a character past ASCII stays a candidate, since one character there is several bytes.
TEST_F(RawCandidatesTest, Utf8LinesWithCharactersPastAsciiStayCandidates) {
  const std::string content = "plain line\ncaf\xC3\xA9x here\nna\xC3\xAFve\na\xC3\xB1" "b \xE6\x97\xA5\nlast\n";
  Db d = OpenDb(dir.Write("utf8-raw", content), kUtf8, 32766, false, 8);
  d.db->SetAverageLineBytes(4e6);  // as above: runs of a few lines
  // Classes, not letters: a required string would send the search through the needles.
  // \S touches no blank: for it only the bytes past ASCII make the line a candidate.
  for (const char* pattern : {"[c][a][f].[x]", "[a].[b]", "[n][a][^x][v][e]", "(?i)[C][A][F].[X]", "[c][a][f]\\S[x]",
                              "[n][a]\\S[v]"}) {
    SCOPED_TRACE(pattern);
    CSearchRegex m(true);
    const std::string source(pattern);
    ASSERT_TRUE(m.Compile(std::u16string(source.begin(), source.end()).c_str()));
    EXPECT_NE(PlanFor(m, d.db->GetParser()).regex, nullptr);  // the raw reading is used
    const Trail plain = Follow(d, pattern, kSearchRegex, true, false, 3, true);
    const Trail fast = Follow(d, pattern, kSearchRegex, true, true, 3, true);
    ASSERT_EQ(plain.lines.size(), 2u) << pattern;  // down and up
    ASSERT_TRUE(fast == plain);
  }
}

// Every vector unit finds the first candidate a byte-by-byte reading finds: needles with and
// without case partners, drop bytes before line feeds, candidates at the ends of the buffer,
// buffers of several steps of the two-block loops.
TEST_F(RawCandidatesTest, VectorUnitsFindWhatAPlainReadingFinds) {
  const std::uint8_t alphabet[] = {'a', 'A', 'b', 'B', '\r', 0, '\n', 'x', 0xC4, 0xE4, 27, 0x81};
  std::mt19937 rng(99);
  const auto pick = [&] { return alphabet[rng() % std::size(alphabet)]; };
  for (int round = 0; round < 3000; ++round) {
    CandidatePlan plan;
    plan.usable = true;
    for (std::size_t k = 0, needles = 1 + rng() % 3; k < needles; ++k) {
      Needle needle(1 + rng() % 6);
      for (NeedleByte& b : needle) {
        b.a = pick();
        b.b = rng() % 3 == 0 ? pick() : b.a;
      }
      plan.needles.push_back(needle);
    }
    // No drop byte, one, two or three (the one-needle loop is built for each count), with or
    // without drop bytes from 0x80 up (0xC4 and 0x81 are, 0xE4 is not), or more low ones than
    // the vector loops take.
    const std::uint32_t drops = rng() % 4;
    plan.drop[13] = drops > 0;
    plan.drop[0] = drops > 1;
    plan.drop[27] = drops > 2;
    if (rng() % 2) plan.drop[0xC4] = plan.drop[0x81] = true;
    if (rng() % 8 == 0)
      for (int c = 1; c <= 9; ++c) plan.drop[static_cast<std::size_t>(c)] = true;
    std::vector<std::uint8_t> data(rng() % 400);
    for (std::uint8_t& c : data) c = rng() % 4 == 0 ? pick() : static_cast<std::uint8_t>('0' + rng() % 10);
    const std::size_t n = data.size();
    const std::size_t limit = n - (n > 0 ? rng() % (n / 4 + 1) : 0);
    const std::size_t from = limit > 0 ? rng() % (limit / 2 + 1) : 0;
    const bool more = rng() % 2;
    std::size_t expected = limit;
    for (std::size_t p = from; p < limit && expected == limit; ++p) {
      if (plan.drop[data[p]] && (p + 1 < n ? data[p + 1] != 10 : more)) expected = p;
      for (const Needle& needle : plan.needles) {
        std::size_t j = 0;
        while (j < needle.size() && p + j < n && needle[j].Accepts(data[p + j])) ++j;
        if (j == needle.size()) expected = p;
      }
    }
    const CandidateFinder finder(plan);
    for (auto unit : {CandidateFinder::Unit::kPlain, CandidateFinder::Unit::kSse2, CandidateFinder::Unit::kAvx2})
      ASSERT_EQ(finder.Find(data.data(), n, from, limit, more, unit), expected)
          << "round " << round << " unit " << static_cast<int>(unit);
  }
}

// Case folding: for every byte of a pattern of that byte (three times for the regular
// expression, whose shorter strings leave the needles to the expression itself), every byte the
// matcher takes for it in a case-insensitive search is one its needle accepts (the literal and
// the Boolean matchers fold through the case table, the regular expression through its own,
// narrower one).
TEST_F(RawCandidatesTest, EveryByteAMatcherFoldsTogetherIsInTheNeedle) {
  const auto parser = engine::ParserRegistry::Create(kBinary, {});
  for (int b = 1; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    std::u16string literal(1, static_cast<char16_t>(b)), expression = literal;
    if (!(b >= '0' && b <= '9') && !(b >= 'a' && b <= 'z') && !(b >= 'A' && b <= 'Z') && b < 128)
      expression = u"\\" + literal;
    expression += expression + expression;
    CSearchLiteral lit(false);
    CSearchRegex re(false);
    ASSERT_TRUE(lit.Compile(literal.c_str()));
    ASSERT_TRUE(re.Compile(expression.c_str())) << b;
    for (SearchMatcher* m : {static_cast<SearchMatcher*>(&lit), static_cast<SearchMatcher*>(&re)}) {
      const std::size_t length = m == &re ? 3 : 1;
      const CandidatePlan plan = PlanFor(*m, *parser);
      if (!plan.usable || plan.regex) {  // no needle: the expression itself, or the plain path
        EXPECT_TRUE(b == 10 || b == 13 || b == 32) << b;  // only bytes a binary file changes
        continue;
      }
      ASSERT_EQ(plan.needles.size(), 1u);
      ASSERT_EQ(plan.needles[0].size(), length);
      for (int x = 0; x < 256; ++x) {
        const std::u16string text(length, static_cast<char16_t>(x));
        if (m->Match(text.c_str(), static_cast<int>(length), nullptr)) {
          EXPECT_TRUE(plan.needles[0][0].Accepts(static_cast<std::uint8_t>(x))) << b << " folds with " << x;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvane::search
