// The literal matcher: the search string is one piece of text that must occur in the line.
//
// Marks: a letter with a mark that has no precomposed form (q and U+0303) is one cell whose
// marks the line keeps beside its text. Where the lines keep marks (SetTextMarks), an
// occurrence counts only when every cell of it carries exactly the marks of the pattern's
// cell: "q\u0303" finds only q with a tilde, and "q" only q without one, as "e" does not find
// the precomposed "\u00E9".
#pragma once
#include <vector>

#include "engine/line_record.h"
#include "search/kmp_pattern.h"
#include "search/search_matcher.h"

namespace orvane::search {

class CSearchLiteral : public SearchMatcher {
 public:
  // Usable at once: prepared for a placeholder pattern until the first Compile.
  explicit CSearchLiteral(bool caseSensitive);

  // Prepares the pattern under the current case mode; cannot fail.
  bool Compile(const char16_t* pattern) override;
  bool Match(const char16_t* text, std::int32_t length, MatchRanges* ranges) override;
  // Every occurrence, overlapping ones included, in order of position.
  MatchRanges FindRanges(const char16_t* text, std::int32_t length) override;
  // The rest from k holds the pattern exactly when an occurrence begins at or after k: one
  // pass finds them all, the last one gives the hit line, and the ranges are their tail.
  std::size_t NarrowHit(const char16_t* text, std::int32_t length, const std::vector<std::int32_t>& starts,
                        std::size_t last, MatchRanges* ranges) override;
  std::optional<std::vector<const KmpPattern*>> PiecePatterns() const override {
    return std::vector<const KmpPattern*>{&pattern_};
  }
  bool MatchesWith(const std::vector<char>& present) override { return present[0] != 0; }
  // Prepares the pattern again under the new mode.
  void SetCaseSensitive(bool caseSensitive) override;
  // The marks over the pattern's cells (index into the pattern, ordered); none until set.
  void SetPatternMarks(std::vector<engine::CellMarks> marks) { patternMarks_ = std::move(marks); }
  // The prepared pattern, with the case mode it compares under.
  const KmpPattern& Pattern() const { return pattern_; }

 private:
  // Whether marks decide which occurrences count (see above).
  bool ComparesMarks() const;
  // Drops the occurrences in text whose cells do not carry the pattern's marks.
  void KeepThoseWithTheMarks(const char16_t* text, MatchRanges& ranges) const;

  KmpPattern pattern_;
  std::vector<engine::CellMarks> patternMarks_;
};

// Appends every occurrence of the pattern in the text (overlapping ones included) to out.
void AppendOccurrences(const KmpPattern& pattern, const char16_t* text, std::int32_t length, MatchRanges& out);

}  // namespace orvane::search
