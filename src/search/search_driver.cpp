// Placeholder until the real implementation lands.
#include "search/search_driver.h"
namespace orvane::search {
void SetSearchString(SearchState& s, const std::string& t, SearchHost&) { s.searchString = t; }
void SearchStep(SearchState& s, engine::CFileLinesDB&, engine::BlockFile&, SearchHost&) { s.searching = false; }
void SetHit(SearchState& s, std::uint64_t line, const MatchRanges& r) { s.hitPresent = true; s.hitLine = line; s.hitTerms = r; }
void ClearHit(SearchState& s) { s.hitPresent = false; s.hitTerms.clear(); }
std::optional<std::uint64_t> TopLineToShow(std::uint64_t, std::uint64_t, int) { return std::nullopt; }
LogicalLineTest TestLogicalLine(SearchMatcher&, engine::CFileLinesDB&, std::uint64_t, std::uint64_t, bool, MatchRanges*) { return {}; }
}  // namespace orvane::search
