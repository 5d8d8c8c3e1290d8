// The search driver's line tests, shared by its plain jobs and by the jobs that first look for
// candidates in the raw bytes (fast_jobs.h). Viewer thread, under the text source's lock.
#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "search/search_driver.h"

namespace orvane::search {
class CSearchRegex;
}

namespace orvane::search::detail {

inline constexpr std::uint64_t kNoCap = std::numeric_limits<std::uint64_t>::max();

// A logical line of more units than LongLineUnits() is long: it is tested piece by piece
// (pieces of about that many units) when its matcher allows, and the search may give way in
// it. Tests set a small size to take that path with small files.
inline constexpr std::size_t kLongLineUnits = std::size_t{1} << 20;
std::size_t LongLineUnits();
void SetLongLineUnits(std::size_t units);

// Thrown by the line tests of a step, between pieces of a long line, when the host has keys
// waiting: the step ends with nextSearchLine where its current job began, so the job is done
// again by a later step (unless the keys cancel the search).
struct StepGivesWay {};

// While it lives, the line tests of this thread ask host whether to give way (SearchStep holds
// one for its step). Viewer thread only.
class GiveWayProbe {
 public:
  explicit GiveWayProbe(SearchHost& host);
  ~GiveWayProbe();
  GiveWayProbe(const GiveWayProbe&) = delete;
  GiveWayProbe& operator=(const GiveWayProbe&) = delete;
  // Throws StepGivesWay when a probe is alive and its host has keys waiting.
  static void Check();
  // The number of the step running on this thread (a new one for each probe); 0 outside a
  // step. What a step learnt about a line holds only while it lasts.
  static std::uint64_t Step();
};

// How a logical line from `first` (below limit) looked as far as it was walked: its last display
// line and its units up to there. long_ when it has more than LongLineUnits() units (with
// stopWhenLong, last is then where the walk stopped, not the end of the line).
struct LineWalk {
  std::uint64_t last = 0;
  std::uint64_t units = 0;
  bool long_ = false;
};
// Walks the display lines from first to the end of their logical line (the first that ends
// with a line feed, or limit - 1); with stopWhenLong, only until it proves long. Gives way
// (GiveWayProbe::Check) every LongLineUnits() units.
LineWalk WalkLogicalLine(engine::CFileLinesDB& source, std::uint64_t first, std::uint64_t limit, bool stopWhenLong);

// TestLogicalLineCapped for a long logical line whose matcher decides by PiecePatterns: the
// text is read once in pieces of about LongLineUnits() units, each pattern's last occurrence
// is noted, and the hit line and its ranges follow from those; only a piece is held at a time.
LogicalLineTest TestLongLine(SearchMatcher& matcher, const std::vector<const KmpPattern*>& patterns,
                             engine::CFileLinesDB& source, std::uint64_t first, std::uint64_t limit,
                             bool narrow, std::uint64_t cap, MatchRanges* ranges);

// TestLongLine for a regular expression that matches in pieces (CSearchRegex::MatchesInPieces):
// the line is read once in pieces of about LongLineUnits() units and matched with hard partial
// matching. Held is the text from the earliest match still undecided, which grows (doubling)
// only while one is: a match that spans N units holds up to about 2N bytes, however long the
// line. Throws SearchTooComplex when a match runs past PCRE2's limits.
LogicalLineTest TestLongRegexLine(CSearchRegex& matcher, engine::CFileLinesDB& source, std::uint64_t first,
                                  std::uint64_t limit, bool narrow, std::uint64_t cap, MatchRanges* ranges);

// TestLogicalLine with the narrowing stopped at display line `cap` (an upward search must not
// report a line below the one it started from).
LogicalLineTest TestLogicalLineCapped(SearchMatcher& matcher, engine::CFileLinesDB& source,
                                      std::uint64_t first, std::uint64_t limit, bool narrow,
                                      std::uint64_t cap, MatchRanges* ranges);

// Whether a highlight range begins in display lines hit..start, i.e. at or above the line an
// upward search set out from. Without ranges (an expression true by absent terms) there is
// nothing to place, and the match counts.
bool MatchBeginsByLine(engine::CFileLinesDB& source, std::uint64_t hit, std::uint64_t start,
                       const MatchRanges& ranges);

// Where a job's search ended: found, and then the hit line.
struct JobResult {
  bool found = false;
  std::uint64_t hit = 0;
};

// The upward test of display line i as a start: a match, narrowed no further than `start`,
// that does not lie only below `start`.
bool UpwardStartMatches(SearchMatcher& matcher, engine::CFileLinesDB& source, std::uint64_t i,
                        std::uint64_t limit, std::uint64_t start, MatchRanges* ranges,
                        std::uint64_t* hit);

}  // namespace orvane::search::detail
