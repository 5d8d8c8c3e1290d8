// Regular expressions over long logical lines matched in pieces, against the same lines joined
// whole: every start, narrowed or not, and whole searches down and up. Pieces of a few units
// put matches, greedy runs and lookaheads across piece boundaries. Plus expressions that run
// past PCRE2's limits, which end the search with a message on either way.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "line_db_util.h"
#include "match_test_util.h"
#include "search/case_tables.h"
#include "search/driver_lines.h"
#include "search/search_driver.h"
#include "search/search_regex.h"
#include "support/temp_dir.h"

namespace orvane::search {
namespace long_regex_test {

// The 8-bit text parser with display lines of `width` units.
Db OpenLines(const std::string& path, std::uint16_t width) { return OpenDb(path, 0, width, false, 8); }

// What a series of searches found: hit lines, their ranges, where each search went on, and the
// statuses; down from line 0, then up from the end.
struct Found {
  std::vector<std::uint64_t> lines, nexts;
  std::vector<MatchRanges> terms;
  std::vector<std::string> statuses;
  bool operator==(const Found&) const = default;
};

Found Searches(Db& d, const std::string& pattern, bool caseSensitive) {
  Found found;
  QuietHost host;
  host.settings.linesPerJob = 3;
  host.settings.sliceMs = 1000000;
  SearchState state;
  state.searchType = kSearchRegex;
  state.caseSensitive = caseSensitive;
  state.rawPrefilter = false;
  SetSearchString(state, pattern, host);
  for (int direction : {1, -1}) {
    state.direction = direction;
    state.nextSearchLine = direction > 0 ? 0 : d.db->GetLineCount();
    for (int hits = 0; hits < 40; ++hits) {
      state.searching = true;
      for (int steps = 0; steps < 100000 && state.searching; ++steps) SearchStep(state, *d.db, *d.file, host);
      if (!state.hitPresent) break;
      found.lines.push_back(state.hitLine);
      found.terms.push_back(state.hitTerms);
      found.nexts.push_back(state.nextSearchLine);
      ClearHit(state);
    }
  }
  found.statuses = host.statuses;
  return found;
}

struct UnitsForTest {
  explicit UnitsForTest(std::size_t units) { detail::SetLongLineUnits(units); }
  ~UnitsForTest() { detail::SetLongLineUnits(detail::kLongLineUnits); }
};

class LongRegexTest : public ::testing::Test {
 protected:
  LongRegexTest() { FillCaseTables(); }
  test::TempDir dir;
};

TEST_F(LongRegexTest, PiecesGiveWhatTheJoinedLineGives) {
  // Greedy and lazy runs (some spanning most of the line), lookahead at a piece's end, $ before
  // the line feed, groups that may be unset, alternatives of different lengths, an empty match.
  static const char* const kPatterns[] = {
      "ab",     "a[bc]+d", "b.*?a", "a.*b",       "k.*",     "(ab|ba)(?=x)", "x$",  "x\\n", "k\\d*",
      "(a)(b)?c", "a{3,}", "[^a]b", "ab|b",       "(?i)kx",  "x(?!a)",       "c*",  "d+$", "(a|b)+k",
  };
  std::mt19937 rng(26);
  int compared = 0, withHits = 0;
  for (int file = 0; file < 6; ++file) {
    // One logical line of a few hundred units (display lines of 10), then a short line.
    std::string text;
    const std::size_t length = 150 + rng() % 400;
    for (std::size_t i = 0; i < length; ++i) text += "abcdkx1"[rng() % 7];
    text += "\nabk x\n";
    Db d = OpenLines(dir.Write("f" + std::to_string(file), text), 10);
    const std::uint64_t count = d.db->GetLineCount();
    for (const char* pattern : kPatterns) {
      const bool caseSensitive = rng() % 2 == 0;
      CSearchRegex probe(caseSensitive);
      const std::u16string wide(pattern, pattern + std::char_traits<char>::length(pattern));
      ASSERT_TRUE(probe.Compile(wide.c_str()));
      ASSERT_TRUE(probe.MatchesInPieces()) << pattern;
      // The line read whole, once for every piece size below.
      const Found whole = Searches(d, pattern, caseSensitive);
      for (std::size_t units : {1, 4, 13, 90}) {
        SCOPED_TRACE(std::string("pattern ") + pattern + ", pieces of " + std::to_string(units) + ", file " +
                     std::to_string(file));
        Found pieces;
        {
          const UnitsForTest small(units);
          pieces = Searches(d, pattern, caseSensitive);
        }
        ASSERT_EQ(pieces.lines, whole.lines);
        ASSERT_EQ(pieces.terms, whole.terms);
        ASSERT_EQ(pieces.nexts, whole.nexts);
        ASSERT_EQ(pieces.statuses, whole.statuses);
        withHits += !whole.lines.empty();
        ++compared;
        // Every start alone, narrowed (to the end and to a cap) or not.
        for (std::uint64_t first = 0; first < count; first += 1 + rng() % 5) {
          for (const bool narrow : {true, false}) {
            const std::uint64_t cap = rng() % 2 ? detail::kNoCap : first + rng() % 8;
            MatchRanges a, b;
            const LogicalLineTest w = detail::TestLogicalLineCapped(probe, *d.db, first, count, narrow, cap, &a);
            const UnitsForTest small(units);
            const LogicalLineTest p = detail::TestLogicalLineCapped(probe, *d.db, first, count, narrow, cap, &b);
            ASSERT_EQ(p.matched, w.matched) << "from line " << first;
            ASSERT_EQ(p.next, w.next) << "from line " << first;
            if (!w.matched) continue;
            ASSERT_EQ(p.hit, w.hit) << "from line " << first << (narrow ? " narrowed" : "");
            ASSERT_EQ(b, a) << "from line " << first << (narrow ? " narrowed" : "");
          }
        }
      }
    }
  }
  EXPECT_GT(withHits, compared / 2);
}

// Nested repetition that backtracks without end on a run of a's not followed by what it needs:
// the search stops with a message, on a long line read in pieces as on a short line joined
// whole, instead of running on (or taking the line as not matching).
TEST_F(LongRegexTest, AnExpressionPastTheLimitsEndsTheSearchWithAMessage) {
  const std::string runOfA(5000, 'a');
  const struct {
    const char* name;
    std::string text;
    std::uint16_t width;
  } kCases[] = {
      {"long line in pieces", "top\n" + runOfA + "!\n", 100},
      {"line joined whole", "top\n" + runOfA.substr(0, 40) + "!\n", 32766},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const UnitsForTest small(200);
    Db d = OpenLines(dir.Write(c.name, c.text), c.width);
    QuietHost host;
    host.settings.sliceMs = 1000000;
    SearchState state;
    state.searchType = kSearchRegex;
    state.rawPrefilter = false;
    SetSearchString(state, "(a+)+$", host);
    state.searching = true;
    for (int steps = 0; steps < 100 && state.searching; ++steps) SearchStep(state, *d.db, *d.file, host);
    EXPECT_FALSE(state.searching);
    EXPECT_FALSE(state.hitPresent);
    EXPECT_EQ(host.statuses, std::vector<std::string>{kTooComplexText});
  }
}

}  // namespace long_regex_test
}  // namespace orvane::search
