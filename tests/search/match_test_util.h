// Helpers shared by the matcher tests.
#pragma once
#include <ostream>
#include <string>

#include "search/search_matcher.h"

namespace orvane::search {

inline void PrintTo(const MatchRange& r, std::ostream* os) { *os << "(" << r.start << "," << r.length << ")"; }

// Runs Match on a whole UTF-16 string; the ranges are those Match filled in (empty when none).
inline bool MatchAll(SearchMatcher& m, const std::u16string& text, MatchRanges* ranges = nullptr) {
  return m.Match(text.c_str(), static_cast<std::int32_t>(text.size()), ranges);
}

}  // namespace orvane::search
