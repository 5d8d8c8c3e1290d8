#include "search/fast_jobs.h"

#include <algorithm>

#include "engine/block_file.h"
#include "engine/line_access.h"
#include "platform/clock.h"
#include "search/candidate_plan.h"

namespace orvane::search::detail {

std::unique_ptr<CandidateJobs> CandidateJobs::ForStep(SearchState& state, engine::CFileLinesDB& source,
                                                      std::uint32_t sliceMs) {
  if (!state.rawPrefilter || !state.matcher || !source.File()) return nullptr;
  const CandidatePlan plan = PlanFor(*state.matcher, source.GetParser());
  if (!plan.usable || plan.Longest() >= RawReader::kRunBytes / 4) return nullptr;
  if (!state.rawReader) state.rawReader = std::make_shared<RawReader>();
  engine::BlockFile& file = *source.File();
  if (!state.rawReader->Open(file.FileName(), file.GetHandle())) return nullptr;
  return std::unique_ptr<CandidateJobs>(new CandidateJobs(*state.matcher, source, *state.rawReader, plan, sliceMs));
}

std::uint64_t CandidateJobs::LinesPerRun() const {
  const double average = source_.GetAverageLineBytes();
  return static_cast<std::uint64_t>(static_cast<double>(runBytes_) / std::max(average, 16.0));
}

void CandidateJobs::Timed(std::uint32_t since) {
  // Runs that build many candidate lines take longer than their bytes suggest; the next run is
  // sized so that the step still ends close to its slice.
  const std::uint32_t took = platform::TickCount() - since;
  if (took * 4 <= sliceMs_ && runBytes_ < kMostRunBytes)
    runBytes_ *= 2;
  else if (took * 2 > sliceMs_ && runBytes_ > kLeastRunBytes)
    runBytes_ /= 2;
}

std::uint64_t CandidateJobs::AlignedJobs(std::uint64_t from, std::uint64_t perJob, std::uint64_t most,
                                         int direction) const {
  const std::uint64_t wanted = std::min(most, std::max<std::uint64_t>(1, LinesPerRun() / perJob));
  const std::uint64_t chunkLines = std::uint64_t{1} << source_.GetChunkShift();
  for (std::uint64_t jobs = wanted; jobs > 0 && wanted - jobs < chunkLines; --jobs) {
    const std::uint64_t end = direction > 0 ? from + jobs * perJob : from - jobs * perJob;
    if (end % chunkLines == 0) return jobs;
  }
  return wanted;
}

bool CandidateJobs::LineAt(std::uint64_t offset, std::uint64_t limit, std::uint64_t* line) {
  if (!haveSeeks_) {
    seeks_ = source_.GetSeekPoints();
    haveSeeks_ = true;
  }
  if (limit == 0) return false;
  const std::uint32_t shift = source_.GetChunkShift();
  const std::size_t chunks = static_cast<std::size_t>(
      std::min<std::uint64_t>(seeks_.size(), ((limit - 1) >> shift) + 1));
  // The last chunk that starts at or before the offset, then its lines one by one.
  const auto after = std::upper_bound(seeks_.begin(), seeks_.begin() + static_cast<std::ptrdiff_t>(chunks), offset,
                                      [](std::uint64_t v, const engine::SeekPoint& s) { return v < s.offset; });
  if (after == seeks_.begin()) return false;
  const auto k = static_cast<std::uint64_t>(after - seeks_.begin() - 1);
  std::uint64_t l = k << shift;
  std::uint64_t at = seeks_[static_cast<std::size_t>(k)].offset;
  // Candidates come in file order: walk on from the last one when it lies in between.
  if (hintLine_ >= l && hintLine_ < limit && hintOffset_ <= offset) {
    l = hintLine_;
    at = hintOffset_;
  }
  while (at < offset && l < limit) {
    const std::uint64_t bytes = source_.LineByteLength(l, nullptr);
    if (bytes == 0) return false;
    at += bytes;
    ++l;
  }
  if (at != offset || l >= limit) return false;
  hintLine_ = l;
  hintOffset_ = at;
  *line = l;
  return true;
}

bool CandidateJobs::TestDown(std::uint64_t c, std::uint64_t a, std::uint64_t from, std::uint64_t g,
                             std::uint64_t perJob, std::uint64_t limit, MatchRanges* ranges,
                             JobResult* out) {
  std::uint64_t first = from;
  if (c != a && !LineAt(c, limit, &first)) return false;
  const LogicalLineTest t = TestLogicalLineCapped(matcher_, source_, first, limit, true, kNoCap, ranges);
  if (t.matched) {
    *out = {true, t.hit};
    return true;
  }
  // A job that begins inside this logical line tests the rest of it from there again.
  for (std::uint64_t x = from + ((first - from) / perJob + 1) * perJob; x < t.next && x < g; x += perJob) {
    const LogicalLineTest rest = TestLogicalLineCapped(matcher_, source_, x, limit, true, kNoCap, ranges);
    if (rest.matched) {
      *out = {true, rest.hit};
      return true;
    }
  }
  return true;
}

bool CandidateJobs::DownRange(std::uint64_t from, std::uint64_t g, std::uint64_t perJob, std::uint64_t a,
                              std::uint64_t b, std::uint64_t limit, MatchRanges* ranges, JobResult* out) {
  // pos is always where a logical line begins (or line `from`, which the first job starts at).
  std::uint64_t pos = a, at = 0, c = 0;
  while (pos < b) {
    if (!scan_.NextCandidate(pos, b, &at)) {
      if (scan_.Failed()) return false;
      break;
    }
    if (!scan_.LineStartBefore(pos, at, &c)) return false;
    if (!TestDown(c, a, from, g, perJob, limit, ranges, out)) return false;
    if (out->found) return true;
    if (!scan_.LineEndAfter(at, &pos)) return false;
  }
  if (pos >= b || b == 0) return true;  // the last line tested ran on to b or past it
  // The logical line that holds byte b - 1 runs on past b: its starts below g see its bytes
  // up to its line feed.
  std::uint8_t last = 0;
  if (!scan_.ByteAt(b - 1, &last)) return false;
  if (last == 10) return true;
  std::uint64_t end = 0;
  if (!scan_.LineStartBefore(pos, b, &c) || !scan_.LineEndAfter(b, &end)) return false;
  if (!scan_.NextCandidate(b, end, &at)) return !scan_.Failed();
  return TestDown(c, a, from, g, perJob, limit, ranges, out);
}

std::optional<bool> CandidateJobs::Down(SearchState& state, std::uint64_t perJob, std::uint64_t limit,
                                        MatchRanges* ranges, JobResult* result, bool* atEnd) {
  const std::uint64_t from = state.nextSearchLine;
  if (from >= limit || limit - from <= perJob) return std::nullopt;
  const std::uint64_t jobs = AlignedJobs(from, perJob, (limit - from - 1) / perJob, +1);
  std::uint64_t g = from + jobs * perJob;  // below limit: not the last job
  // While the scan runs, a search that caught up with it goes on from the last known line,
  // which puts every later job end inside a chunk, whose offsets cost a parse of that chunk
  // through the block reader per run. The run ends at the chunk's first line instead (the job
  // that ends there is cut short, as the job at a catch-up is), and the runs after it align.
  const std::uint64_t chunkLines = std::uint64_t{1} << source_.GetChunkShift();
  if (!source_.IsComplete() && g % chunkLines != 0 && g / chunkLines * chunkLines > from)
    g = g / chunkLines * chunkLines;
  std::uint64_t a = 0, b = 0;
  if (!source_.LineToOffset(from, &a) || !source_.LineToOffset(g, &b)) return std::nullopt;
  JobResult found;
  const std::uint32_t t0 = platform::TickCount();
  if (!DownRange(from, g, perJob, a, b, limit, ranges, &found)) return std::nullopt;
  Timed(t0);
  *result = found;
  *atEnd = false;
  state.nextSearchLine = found.found ? found.hit + 1 : g;
  return found.found;
}

std::optional<bool> CandidateJobs::Up(SearchState& state, std::uint64_t perJob, std::uint64_t limit,
                                      std::uint64_t start, MatchRanges* ranges, JobResult* result,
                                      bool* atEnd) {
  if (limit == 0) return std::nullopt;
  const std::uint64_t e = std::min<std::uint64_t>(state.nextSearchLine, limit - 1) + 1;
  if (e <= perJob) return std::nullopt;
  const std::uint64_t jobs = AlignedJobs(e, perJob, (e - 1) / perJob, -1);
  const std::uint64_t g = e - jobs * perJob;  // above 0: not the last job
  // The starts are display lines g..e-1; the last of them sees its logical line to its end.
  std::uint64_t a = 0, eAt = 0;
  if (!source_.LineToOffset(g, &a)) return std::nullopt;
  if (e < limit) {
    if (!source_.LineToOffset(e, &eAt)) return std::nullopt;
  } else {
    const std::uint64_t bytes = source_.LineByteLength(limit - 1, nullptr);
    if (bytes == 0 || !source_.LineToOffset(limit - 1, &eAt)) return std::nullopt;
    eAt += bytes;
  }
  // Below the last known line, the logical line of e - 1 runs on to its line feed.
  std::uint64_t end = eAt;
  std::uint8_t last = 0;
  if (!scan_.ByteAt(eAt - 1, &last)) return std::nullopt;
  if (e < limit && last != 10 && !scan_.LineEndAfter(eAt, &end)) return std::nullopt;

  // The logical lines with a candidate, in file order; then tested from the bottom up.
  const std::uint32_t t0 = platform::TickCount();
  std::vector<std::uint64_t> starts;
  std::uint64_t pos = a, at = 0, c = 0;
  while (pos < end && scan_.NextCandidate(pos, end, &at)) {
    if (!scan_.LineStartBefore(pos, at, &c) || !scan_.LineEndAfter(at, &pos)) return std::nullopt;
    starts.push_back(c);
  }
  if (scan_.Failed()) return std::nullopt;
  // Their first display lines, found in file order (each walk goes on from the one before).
  std::vector<std::uint64_t> firsts(starts.size(), g);
  for (std::size_t k = 0; k < starts.size(); ++k)
    if (starts[k] != a && !LineAt(starts[k], limit, &firsts[k])) return std::nullopt;
  JobResult found;
  for (auto it = firsts.rbegin(); it != firsts.rend() && !found.found; ++it) {
    const std::uint64_t first = *it;
    std::uint64_t lineEnd = 0;
    if (!engine::FindLogicalLineEnd(source_, first, limit, &lineEnd)) return std::nullopt;
    for (std::uint64_t i = std::min(lineEnd, e - 1) + 1; i-- > first;) {
      if (UpwardStartMatches(matcher_, source_, i, limit, start, ranges, &found.hit)) {
        found.found = true;
        break;
      }
    }
  }
  Timed(t0);
  *result = found;
  *atEnd = false;
  state.nextSearchLine = found.found ? (found.hit > 0 ? found.hit - 1 : 0) : g - 1;
  return found.found;
}

}  // namespace orvane::search::detail
