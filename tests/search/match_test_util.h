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

// `piece` written `times` times in a row.
inline std::u16string Repeat(const std::u16string& piece, int times) {
  std::u16string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace orvane::search
