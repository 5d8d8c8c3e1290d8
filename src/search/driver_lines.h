// The search driver's line tests, shared by its plain jobs and by the jobs that first look for
// candidates in the raw bytes (fast_jobs.h). Viewer thread, under the text source's lock.
#pragma once
#include <cstdint>
#include <limits>

#include "search/search_driver.h"

namespace orvane::search::detail {

inline constexpr std::uint64_t kNoCap = std::numeric_limits<std::uint64_t>::max();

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
