#include "search/search_literal.h"

namespace orvane::search {

CSearchLiteral::CSearchLiteral(bool caseSensitive)
    : SearchMatcher(caseSensitive), pattern_(u"placeholder", caseSensitive) {}

bool CSearchLiteral::Compile(const char16_t* pattern) {
  pattern_.Prepare(pattern, caseSensitive_);
  return true;
}

namespace {

std::size_t Units(std::int32_t length) { return length > 0 ? static_cast<std::size_t>(length) : 0; }

}  // namespace

bool CSearchLiteral::Match(const char16_t* text, std::int32_t length, MatchRanges* ranges) {
  if (!pattern_.Search(text, Units(length))) return false;
  if (ranges) *ranges = FindRanges(text, length);
  return true;
}

void AppendOccurrences(const KmpPattern& pattern, const char16_t* text, std::int32_t length, MatchRanges& out) {
  const std::int32_t m = pattern.Length();
  if (m == 0) return;  // an empty pattern has nothing to highlight
  const std::size_t n = Units(length);
  for (std::ptrdiff_t p = pattern.Find(text, n, 0); p >= 0;
       p = pattern.Find(text, n, static_cast<std::size_t>(p) + 1))
    out.push_back({static_cast<std::int32_t>(p), m});
}

MatchRanges CSearchLiteral::FindRanges(const char16_t* text, std::int32_t length) {
  MatchRanges ranges;
  AppendOccurrences(pattern_, text, length, ranges);
  return ranges;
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
  const std::u16string pattern = pattern_.Pattern();
  pattern_.Prepare(pattern, caseSensitive);
}

}  // namespace orvane::search
