/*
 * Implements literal search: a KMP pattern decides whether and where the text occurs, and when
 * cell marks are in play each occurrence is kept only if its marks equal the pattern's. Match runs
 * the presence test and then filters through FindRanges. FindRanges lists every overlapping
 * occurrence. NarrowHit takes the last occurrence to choose the display line of a joined logical
 * line. Marks count only once SetTextMarks, and SetPatternMarks where the pattern has any, have
 * been given.
 */
#include "search/search_literal.h"

#include <algorithm>

namespace orvane::search {

CSearchLiteral::CSearchLiteral(bool caseSensitive)
    : SearchMatcher(caseSensitive), pattern_(u"placeholder", caseSensitive) {}

bool CSearchLiteral::Compile(const char16_t* pattern) {
  pattern_.Prepare(pattern, caseSensitive_);
  return true;
}

namespace {

// Negative lengths count as empty text.
std::size_t Units(std::int32_t length) { return length > 0 ? static_cast<std::size_t>(length) : 0; }

}  // namespace

bool CSearchLiteral::Match(const char16_t* text, std::int32_t length, MatchRanges* ranges) {
  // The cheap presence test runs first; occurrences are listed only when marks or the caller's
  // ranges need them.
  if (!pattern_.Search(text, Units(length))) return false;
  if (ComparesMarks()) {
    MatchRanges found = FindRanges(text, length);
    // Under marks the letters may occur with no occurrence carrying the right marks. An empty
    // pattern still matches, since it has no occurrences to filter.
    if (found.empty() && pattern_.Length() > 0) return false;
    if (ranges) *ranges = std::move(found);
    return true;
  }
  if (ranges) *ranges = FindRanges(text, length);
  return true;
}

void AppendOccurrences(const KmpPattern& pattern, const char16_t* text, std::int32_t length, MatchRanges& out) {
  const std::int32_t m = pattern.Length();
  if (m == 0) return;  // an empty pattern has nothing to highlight
  const std::size_t n = Units(length);
  // Searching again from p + 1 keeps overlapping occurrences: "aa" in "aaa" gives starts 0 and 1.
  for (std::ptrdiff_t p = pattern.Find(text, n, 0); p >= 0;
       p = pattern.Find(text, n, static_cast<std::size_t>(p) + 1))
    out.push_back({static_cast<std::int32_t>(p), m});
}

MatchRanges CSearchLiteral::FindRanges(const char16_t* text, std::int32_t length) {
  MatchRanges ranges;
  AppendOccurrences(pattern_, text, length, ranges);
  if (ComparesMarks()) KeepThoseWithTheMarks(text, ranges);
  return ranges;
}

namespace {

// Cells whose marks were all left out (no room for a pair) carry none.
bool Shown(const engine::CellMarks& m) { return m.units[0] != 0; }

}  // namespace

bool CSearchLiteral::ComparesMarks() const {
  return textMarks_ != nullptr && (!textMarks_->empty() || !patternMarks_.empty());
}

void CSearchLiteral::KeepThoseWithTheMarks(const char16_t* text, MatchRanges& ranges) const {
  const std::vector<engine::CellMarks>& marks = *textMarks_;
  // Ranges are relative to text, while mark indices count from the text given to SetTextMarks;
  // shift bridges the two.
  const std::int64_t shift = text - marksBase_;
  std::erase_if(ranges, [&](const MatchRange& r) {
    const std::int64_t from = shift + r.start, to = from + r.length;
    auto line = std::lower_bound(marks.begin(), marks.end(), from,
                                 [](const engine::CellMarks& m, std::int64_t at) { return m.index < at; });
    auto want = patternMarks_.begin();
    // Line marks inside the occurrence and pattern marks are walked in step, with unshown cells
    // skipped on both sides. Returning true erases the occurrence.
    for (;; ++line, ++want) {
      while (line != marks.end() && line->index < to && !Shown(*line)) ++line;
      while (want != patternMarks_.end() && !Shown(*want)) ++want;
      const bool lineDone = line == marks.end() || line->index >= to;
      // An occurrence is kept only when both lists end together, so an extra or a missing mark
      // drops it.
      if (lineDone || want == patternMarks_.end()) return !(lineDone && want == patternMarks_.end());
      if (line->index - from != want->index || line->units != want->units) return true;
    }
  });
}

std::size_t CSearchLiteral::NarrowHit(const char16_t* text, std::int32_t length,
                                      const std::vector<std::int32_t>& starts, std::size_t last,
                                      MatchRanges* ranges) {
  const MatchRanges all = FindRanges(text, length);
  std::size_t h = 0;
  if (pattern_.Length() == 0)  // the empty pattern is in every rest, and has nothing to highlight
    h = LastStartAtOrBefore(starts, last, length);
  else if (!all.empty())
    h = LastStartAtOrBefore(starts, last, all.back().start);
  *ranges = RangesFrom(all, starts.empty() ? 0 : starts[h]);
  return h;
}

void CSearchLiteral::SetCaseSensitive(bool caseSensitive) {
  SearchMatcher::SetCaseSensitive(caseSensitive);
  // The text is copied out first, so Prepare is not handed the pattern it is rebuilding.
  const std::u16string pattern = pattern_.Pattern();
  pattern_.Prepare(pattern, caseSensitive);
}

}  // namespace orvane::search
