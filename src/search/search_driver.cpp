#include "search/search_driver.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "engine/line_access.h"
#include "engine/unicode_width.h"
#include "engine/utf8_parser.h"
#include "platform/clock.h"
#include "search/driver_lines.h"
#include "search/fast_jobs.h"
#include "search/search_boolean.h"
#include "search/search_literal.h"
#include "search/search_regex.h"

namespace orvane::search {

using detail::GiveWayProbe;
using detail::JobResult;
using detail::LineWalk;
using detail::StepGivesWay;
using detail::TestLongLine;
using detail::WalkLogicalLine;
using detail::kNoCap;
using detail::TestLogicalLineCapped;
using detail::UpwardStartMatches;

namespace {

std::unique_ptr<SearchMatcher> MakeMatcher(std::int32_t type, bool caseSensitive) {
  switch (type) {
    case kSearchBoolean: return std::make_unique<CSearchBoolean>(caseSensitive);
    case kSearchRegex: return std::make_unique<CSearchRegex>(caseSensitive);
    default: return std::make_unique<CSearchLiteral>(caseSensitive);
  }
}

// The text of display lines first..last (joined when there are several) as matchers take it,
// and the units each line contributed.
struct LinesText {
  std::vector<std::uint32_t> lengths;
  engine::LineRef record;  // holds the source's lock (one display line) or owns the joined text
  const char16_t* text = nullptr;
  std::int32_t length = 0;
};

void TextOf(engine::CFileLinesDB& source, std::uint64_t first, std::uint64_t last, LinesText* t) {
  static const char16_t kEmpty[1] = {0};
  // The parts' lengths matter only for narrowing inside a joined line.
  t->record = engine::GetLineRange(source, first, last, first != last ? &t->lengths : nullptr);
  // Records store 16-bit units with a terminating 0 unit, which is what matchers expect.
  t->text = t->record->HasText() ? reinterpret_cast<const char16_t*>(t->record->Text()) : kEmpty;
  t->length = t->record->HasText() ? static_cast<std::int32_t>(std::min<std::uint64_t>(
                                         t->record->length, std::numeric_limits<std::int32_t>::max()))
                                   : 0;
}

// Gives the matcher the marks of a text while it lives.
class TextMarksScope {
 public:
  TextMarksScope(SearchMatcher& matcher, const char16_t* text, const std::vector<engine::CellMarks>* marks)
      : matcher_(matcher) {
    matcher_.SetTextMarks(text, marks);
  }
  ~TextMarksScope() { matcher_.SetTextMarks(nullptr, nullptr); }
  TextMarksScope(const TextMarksScope&) = delete;
  TextMarksScope& operator=(const TextMarksScope&) = delete;

 private:
  SearchMatcher& matcher_;
};

// Where the first `count` lines of a logical line begin in its text.
std::vector<std::int32_t> LineStarts(const std::vector<std::uint32_t>& lengths, std::size_t count) {
  std::vector<std::int32_t> starts{0};
  std::int64_t at = 0;
  for (std::size_t l = 0; l + 1 < count && l < lengths.size(); ++l) {
    at += lengths[l];
    starts.push_back(static_cast<std::int32_t>(std::min<std::int64_t>(at, std::numeric_limits<std::int32_t>::max())));
  }
  return starts;
}

}  // namespace

namespace detail {

LogicalLineTest TestLogicalLineCapped(SearchMatcher& matcher, engine::CFileLinesDB& source,
                                      std::uint64_t first, std::uint64_t limit, bool narrow,
                                      std::uint64_t cap, MatchRanges* ranges) {
  LogicalLineTest result;
  if (first >= limit) {
    result.hit = first;
    result.next = first + 1;
    return result;
  }
  LineWalk walk = WalkLogicalLine(source, first, limit, true);
  if (walk.long_) {
    if (const auto patterns = matcher.PiecePatterns())
      return TestLongLine(matcher, *patterns, source, first, limit, narrow, cap, ranges);
    if (auto* regex = dynamic_cast<CSearchRegex*>(&matcher); regex && regex->MatchesInPieces())
      return detail::TestLongRegexLine(*regex, source, first, limit, narrow, cap, ranges);
    walk = WalkLogicalLine(source, first, limit, false);  // joined whole below
  }
  const std::uint64_t last = walk.last;
  result.next = last + 1;
  result.hit = first;
  LinesText t;
  TextOf(source, first, last, &t);
  const bool keepsMarks = source.GetParser().KeepsMarks();
  const TextMarksScope marks(matcher, t.text, keepsMarks && t.record->HasText() ? &t.record->marks : nullptr);
  result.matched = matcher.Match(t.text, t.length, nullptr);
  if (!result.matched) return result;
  // The hit is the last display line from which the rest of the logical line still matches;
  // the ranges are those of that rest, relative to that line.
  const std::uint64_t end = narrow ? std::min(last, std::max(cap, first)) : first;
  if (end == first) {
    if (ranges) *ranges = matcher.FindRanges(t.text, t.length);
    return result;
  }
  MatchRanges unused;
  const std::vector<std::int32_t> starts = LineStarts(t.lengths, static_cast<std::size_t>(end - first + 1));
  result.hit = first + matcher.NarrowHit(t.text, t.length, starts, starts.size() - 1, ranges ? ranges : &unused);
  return result;
}

bool MatchBeginsByLine(engine::CFileLinesDB& source, std::uint64_t hit, std::uint64_t start,
                       const MatchRanges& ranges) {
  if (ranges.empty()) return true;
  std::uint64_t units = 0;
  for (std::uint64_t l = hit; l <= start; ++l) units += engine::GetLine(source, l)->length;
  for (const MatchRange& r : ranges)
    if (static_cast<std::uint64_t>(r.start) < units) return true;
  return false;
}

bool UpwardStartMatches(SearchMatcher& matcher, engine::CFileLinesDB& source, std::uint64_t i,
                        std::uint64_t limit, std::uint64_t start, MatchRanges* ranges,
                        std::uint64_t* hit) {
  const LogicalLineTest t = TestLogicalLineCapped(matcher, source, i, limit, true, start, ranges);
  if (!t.matched) return false;
  if (t.next - 1 > start && !MatchBeginsByLine(source, t.hit, start, *ranges)) return false;
  *hit = t.hit;
  return true;
}

}  // namespace detail

namespace {

// A downward search that has reached the lines the scan has published waits this long before
// it looks at the newly published ones. Testing every handful of new lines as soon as it
// appears costs far more than the lines do: the jobs' ends fall inside the chunk the scanner
// is filling, whose line offsets must then be parsed again through the block reader, and the
// job grid shifts by a line at each catch-up. A tenth of a second keeps a search through a
// slowly growing pipe prompt.
constexpr std::uint32_t kCatchUpPauseMs = 100;

// Logical lines starting at from, from + its length, ... while below to.
JobResult SearchForward(SearchMatcher& matcher, engine::CFileLinesDB& source, std::uint64_t from,
                        std::uint64_t to, std::uint64_t limit, MatchRanges* ranges) {
  while (from < to) {
    const LogicalLineTest t = TestLogicalLineCapped(matcher, source, from, limit, true, kNoCap, ranges);
    if (t.matched) return {true, t.hit};
    from = t.next;
  }
  return {};
}

// The logical lines starting at to - 1, to - 2, ... from (each display line is a start, also
// one that continues an earlier line). An upward search only reports what lies at or above
// `start`, the line the step set out from: a logical line that runs on below it is narrowed no
// further than start, and a match found only in its part below start is passed over. (Taken
// as it is, a match in the tail of a long broken line would be reported at the same lower
// display line by every further upward search, which could then never get past it.)
JobResult SearchBackward(SearchMatcher& matcher, engine::CFileLinesDB& source, std::uint64_t from,
                         std::uint64_t to, std::uint64_t limit, std::uint64_t start,
                         MatchRanges* ranges) {
  std::uint64_t hit = 0;
  for (std::uint64_t i = to; i-- > from;)
    if (UpwardStartMatches(matcher, source, i, limit, start, ranges, &hit)) return {true, hit};
  return {};
}

// Asks the block reader for the data one seek-point chunk ahead of the search.
void PrefetchAhead(const SearchState& state, const SearchStepSettings& settings,
                   engine::CFileLinesDB& source, engine::BlockFile& file) {
  const std::uint64_t g = std::uint64_t{1} << (settings.seekGranularityLog2 % 32);
  const std::uint64_t next = state.nextSearchLine;
  std::uint64_t target = 0;
  if (state.direction < 0)
    target = next < g ? 0 : next - g;
  else
    target = next + g;
  std::uint64_t offset = 0;
  if (source.LineToOffset(target, &offset)) file.Prefetch(offset);
}

// One job downward from nextSearchLine. Returns true when the step is over.
// Runs whole jobs through the raw-byte candidates when the step can (fast, not null).
bool JobDown(SearchState& state, engine::CFileLinesDB& source, std::uint64_t perJob,
             std::uint64_t limit, MatchRanges* ranges, JobResult* result, bool* atEnd,
             detail::CandidateJobs* fast) {
  if (fast)
    if (const std::optional<bool> over = fast->Down(state, perJob, limit, ranges, result, atEnd)) return *over;
  const std::uint64_t from = state.nextSearchLine;
  std::uint64_t to = from + perJob;
  std::uint64_t newNext = to;
  *atEnd = false;
  if (to > limit) {
    to = limit;
    // The line before the last known one: a last line that was still growing is tested again.
    newNext = limit > 0 ? limit - 1 : 0;
    *atEnd = true;
  }
  *result = SearchForward(*state.matcher, source, from, to, limit, ranges);
  if (result->found) newNext = result->hit + 1;
  state.nextSearchLine = newNext;
  return result->found || *atEnd;
}

bool JobUp(SearchState& state, engine::CFileLinesDB& source, std::uint64_t perJob,
           std::uint64_t limit, std::uint64_t start, MatchRanges* ranges, JobResult* result,
           bool* atEnd, detail::CandidateJobs* fast) {
  if (fast)
    if (const std::optional<bool> over = fast->Up(state, perJob, limit, start, ranges, result, atEnd)) return *over;
  // A start at or past the line count (the file shrank, or the last line was a hit) begins
  // with the last line.
  const std::uint64_t next =
      limit == 0 ? 0 : std::min<std::uint64_t>(state.nextSearchLine, limit - 1);
  const std::uint64_t e = limit == 0 ? 0 : next + 1;
  std::uint64_t from = 0, newNext = 0;
  if (e < perJob) {
    *atEnd = true;
  } else {
    from = e - perJob;
    newNext = from > 0 ? from - 1 : 0;
    *atEnd = false;
  }
  *result = SearchBackward(*state.matcher, source, from, e, limit, start, ranges);
  if (result->found) {
    newNext = result->hit > 0 ? result->hit - 1 : 0;
  } else if (from == 0) {
    newNext = 0;
    *atEnd = true;
  }
  state.nextSearchLine = newNext;
  return result->found || *atEnd;
}

}  // namespace

std::u16string SearchUnits(const std::string& text, bool utf8) { return SearchCellsOf(text, utf8).units; }

SearchCells SearchCellsOf(const std::string& text, bool utf8) {
  SearchCells cells;
  if (!utf8) {
    // One unit per byte, the byte taken unsigned: 0xE9 is U+00E9.
    std::u16string wide;
    for (unsigned char c : text) wide.push_back(static_cast<char16_t>(c));
    cells.units = engine::ToCellUnits(wide);
    return cells;
  }
  // Decoded as the UTF-8 parser decodes a file, so that the units meet those of its lines.
  engine::Utf8Parser parser({}, 0);
  parser.PutBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  parser.Flush();
  for (engine::LineRecord line; parser.TakeLine(line);) {
    for (engine::CellMarks m : line.marks) {
      m.index += static_cast<std::int32_t>(cells.units.size());
      cells.marks.push_back(m);
    }
    for (std::uint16_t u : line.Chars()) cells.units.push_back(static_cast<char16_t>(u));
  }
  return cells;
}

void SetSearchString(SearchState& state, const std::string& text, SearchHost& host) {
  state.matcher.reset();
  state.matcher = MakeMatcher(state.searchType, state.caseSensitive);
  SearchCells cells = SearchCellsOf(text, state.utf8Input);
  std::u16string& wide = cells.units;
  // Literal and Boolean terms are compared unit by unit with the lines: they take the cell
  // layout of wide text (engine/unicode_width.h). The regular expression sees characters.
  if (state.searchType == kSearchRegex) wide = engine::FromCellUnits(wide);
  if (auto* literal = dynamic_cast<CSearchLiteral*>(state.matcher.get()))
    literal->SetPatternMarks(std::move(cells.marks));
  if (!state.matcher->Compile(wide.c_str())) {
    state.searching = false;
    state.searchStringSet = false;
    host.PostStatus(state.matcher->ErrorText());
  }
  state.searchString = text;
}

LogicalLineTest TestLogicalLine(SearchMatcher& matcher, engine::CFileLinesDB& textSource,
                                std::uint64_t first, std::uint64_t limit, bool narrow,
                                MatchRanges* ranges) {
  return TestLogicalLineCapped(matcher, textSource, first, limit, narrow, kNoCap, ranges);
}

void SearchStep(SearchState& state, engine::CFileLinesDB& textSource, engine::BlockFile& file,
                SearchHost& host) {
  if (!state.matcher) {  // nothing was ever compiled: there is nothing to look for
    state.searching = false;
    return;
  }
  const SearchStepSettings settings = host.ReadSearchSettings();
  const std::uint64_t perJob = std::max<std::uint32_t>(settings.linesPerJob, 1);
  MatchRanges ranges;
  state.searchStringSet = true;
  try {
    // The text source's lock for the whole step, released on every way out (a fetch error
    // included), so the scanner can publish again as soon as the step is over.
    engine::LineSource::Guard lock(textSource);
    const bool down = state.direction >= 0;
    if (down && !textSource.IsComplete() && state.nextSearchLine == state.caughtUpLine &&
        platform::TickCount() - state.caughtUpTick < kCatchUpPauseMs)
      return;
    const GiveWayProbe probe(host);
    const std::uint64_t limit = textSource.GetLineCount();
    const std::unique_ptr<detail::CandidateJobs> fast = detail::CandidateJobs::ForStep(state, textSource, settings.sliceMs);
    // Jobs through raw candidates read the file themselves; the block reader is not asked.
    if (settings.prefetching && !fast) PrefetchAhead(state, settings, textSource, file);
    host.PostRedrawInfo();  // the bar shows how far the search has come
    const std::uint32_t t0 = platform::TickCount();
    const std::uint64_t start = state.nextSearchLine;
    for (;;) {  // at least one job, however long it takes
      JobResult result;
      bool atEnd = false;
      const bool over =
          down ? JobDown(state, textSource, perJob, limit, &ranges, &result, &atEnd, fast.get())
               : JobUp(state, textSource, perJob, limit, start, &ranges, &result, &atEnd, fast.get());
      if (result.found) {
        host.BringIntoView(result.hit);
        SetHit(state, result.hit, ranges);
        state.searching = false;
        host.PostRedrawText();
        break;
      }
      if (over) {
        // Downward while the scan still runs, the search goes on once more lines exist.
        if (textSource.IsComplete() || !down) {
          state.searching = false;
          host.PostStatus("Could not find search text.");
          host.PostRedrawInfo();
        } else {
          state.caughtUpLine = state.nextSearchLine;
          state.caughtUpTick = platform::TickCount();
        }
        break;
      }
      if (platform::TickCount() - t0 > settings.sliceMs) break;
    }
  } catch (const StepGivesWay&) {
    // Keys wait in the middle of a long line: the current job is done again by a later step.
    return;
  } catch (const std::runtime_error& e) {
    // A line that cannot be fetched ends the search, not the file view.
    state.searching = false;
    host.PostStatus(e.what());
    host.PostRedrawInfo();
    return;
  }
  if (settings.animated) host.BringIntoView(state.nextSearchLine);
}

void SetHit(SearchState& state, std::uint64_t line, const MatchRanges& ranges) {
  state.hitPresent = true;
  state.hitLine = line;
  state.hitTerms = ranges;
}

void ClearHit(SearchState& state) {
  state.hitPresent = false;
  state.hitTerms.clear();
}

std::optional<std::uint64_t> TopLineToShow(std::uint64_t line, std::uint64_t topLine, int rows) {
  // The text area is rows - 2 rows (the two bars take the rest); at least one row counts.
  const std::uint64_t gridRows = static_cast<std::uint64_t>(std::max(rows, 3));
  const std::uint64_t textRows = gridRows - 2;
  if (line >= topLine && line - topLine < textRows) return std::nullopt;
  if (line < textRows) return std::uint64_t{0};
  return line - gridRows / 2 + 1;
}

}  // namespace orvane::search
