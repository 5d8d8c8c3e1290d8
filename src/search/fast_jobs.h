// Search jobs that look for candidates in the file's raw bytes before building any line.
//
// A plain job builds and tests every logical line in its range (see search_driver.cpp). These
// jobs run many whole jobs' worth of lines at once, with exactly the same outcome: the bytes
// between the first line's offset and the last line's are scanned for candidates (see
// candidate_plan.h), and only the logical lines that hold one are built and tested, with every
// start a plain job would test in them (the line's first display line, or the job's first line
// when that lies inside it; job boundaries inside it; each display line upward) in the plain
// order. Lines without a candidate cannot match, so the first hit is the plain path's.
//
// Offsets come from the line database: a line's offset from its chunk's seek point (parsing
// that chunk), and a candidate's line by searching the seek points, then walking the lines of
// one chunk. Whatever cannot be had (an unreadable chunk, a failed read of the file, a file that
// no longer agrees with the index) makes a job return nothing before it changes any state, and
// the driver runs a plain job instead, which reports the failure as it always has.
//
// Threads: the viewer thread, inside a search step (the text source's lock held).
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/file_lines_db.h"
#include "search/driver_lines.h"
#include "search/raw_scan.h"
#include "search/search_state.h"

namespace orvane::search::detail {

class CandidateJobs {
 public:
  // Bytes of the file one call of Down or Up covers, about (whole jobs of lines): the first
  // run of a step covers kFirstRunBytes, later ones twice or half as many as the one before
  // as it took little or much of the slice.
  static constexpr std::uint64_t kFirstRunBytes = std::uint64_t{1} << 20;
  static constexpr std::uint64_t kLeastRunBytes = std::uint64_t{64} << 10;
  static constexpr std::uint64_t kMostRunBytes = std::uint64_t{16} << 20;

  // Null when this step cannot use candidates: the prefilter is off, the parser kind has no
  // byte map, the pattern requires no faithful string, or the file cannot be opened by name.
  // sliceMs: the step's time slice.
  static std::unique_ptr<CandidateJobs> ForStep(SearchState& state, engine::CFileLinesDB& source,
                                                std::uint32_t sliceMs);

  // Whole downward jobs of perJob lines from state.nextSearchLine, ending before the last
  // known line. Nothing when they cannot be run (the last job is always plain); else, as a
  // plain job: whether the step is over, with state.nextSearchLine, *result and *atEnd set.
  std::optional<bool> Down(SearchState& state, std::uint64_t perJob, std::uint64_t limit,
                           MatchRanges* ranges, JobResult* result, bool* atEnd);
  // The same upward, down to but not including the job that reaches line 0.
  std::optional<bool> Up(SearchState& state, std::uint64_t perJob, std::uint64_t limit,
                         std::uint64_t start, MatchRanges* ranges, JobResult* result, bool* atEnd);

 private:
  CandidateJobs(SearchMatcher& matcher, engine::CFileLinesDB& source, RawReader& reader,
                const CandidatePlan& plan, std::uint32_t sliceMs)
      : matcher_(matcher), source_(source), scan_(reader, plan), sliceMs_(std::max<std::uint32_t>(sliceMs, 1)) {}

  // The display line that starts at byte offset `offset`; false when no line below limit does.
  bool LineAt(std::uint64_t offset, std::uint64_t limit, std::uint64_t* line);
  // Lines in about runBytes_ of the file.
  std::uint64_t LinesPerRun() const;
  // Sizes the next run by the time this one took since `since` (a TickCount).
  void Timed(std::uint32_t since);
  // How many jobs of perJob lines from line `from` in the direction (+1, -1) to run at once: at
  // most `most`, about LinesPerRun() lines, preferably ending on a chunk's first line, whose
  // offset is known without parsing the chunk.
  std::uint64_t AlignedJobs(std::uint64_t from, std::uint64_t perJob, std::uint64_t most, int direction) const;
  // Downward over lines [from, g) at bytes [a, b): tests every start a plain job would in the
  // logical lines that hold a candidate. False when something could not be had.
  bool DownRange(std::uint64_t from, std::uint64_t g, std::uint64_t perJob, std::uint64_t a,
                 std::uint64_t b, std::uint64_t limit, MatchRanges* ranges, JobResult* out);
  // The starts of the logical line beginning at byte c (display line `line`, or found from c):
  // that line, then the job boundaries inside it below g.
  bool TestDown(std::uint64_t c, std::uint64_t a, std::uint64_t from, std::uint64_t g,
                std::uint64_t perJob, std::uint64_t limit, MatchRanges* ranges, JobResult* out);

  SearchMatcher& matcher_;
  engine::CFileLinesDB& source_;
  RawScan scan_;
  std::vector<engine::SeekPoint> seeks_;  // taken once per step, when first needed
  bool haveSeeks_ = false;
  std::uint64_t hintLine_ = ~std::uint64_t{0};  // the last line LineAt found, and its offset
  std::uint64_t hintOffset_ = 0;
  std::uint32_t sliceMs_;
  std::uint64_t runBytes_ = kFirstRunBytes;
};

}  // namespace orvane::search::detail
