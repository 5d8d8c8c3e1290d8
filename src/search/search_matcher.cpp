#include "search/search_matcher.h"

#include <algorithm>

namespace orvane::search {

std::size_t SearchMatcher::NarrowHit(const char16_t* text, std::int32_t length,
                                     const std::vector<std::int32_t>& starts, std::size_t last,
                                     MatchRanges* ranges) {
  // Every rest shares the text's end, so each is NUL-terminated as matchers expect.
  const std::size_t end = std::min(last, starts.empty() ? 0 : starts.size() - 1);
  for (std::size_t j = 1; j <= end; ++j)
    if (!Match(text + starts[j], length - starts[j], nullptr)) {
      *ranges = FindRanges(text + starts[j - 1], length - starts[j - 1]);
      return j - 1;
    }
  const std::int32_t at = starts.empty() ? 0 : starts[end];
  *ranges = FindRanges(text + at, length - at);
  return end;
}

MatchRanges RangesFrom(const MatchRanges& ranges, std::int32_t from) {
  // Ranges come ordered by start: those from `from` on are a tail of the list.
  const auto tail = std::find_if(ranges.begin(), ranges.end(), [from](const MatchRange& r) { return r.start >= from; });
  MatchRanges out(tail, ranges.end());
  for (MatchRange& r : out) r.start -= from;
  return out;
}

std::size_t LastStartAtOrBefore(const std::vector<std::int32_t>& starts, std::size_t last, std::int64_t at) {
  if (starts.size() <= 1) return 0;
  // The first line from 1 on that begins past `at` ends the narrowing; starts ascend.
  const std::size_t end = std::min(last, starts.empty() ? 0 : starts.size() - 1);
  const auto past = std::upper_bound(starts.begin() + 1, starts.begin() + static_cast<std::ptrdiff_t>(end) + 1, at,
                                     [](std::int64_t v, std::int32_t s) { return v < s; });
  return static_cast<std::size_t>(past - starts.begin()) - 1;
}

}  // namespace orvane::search
