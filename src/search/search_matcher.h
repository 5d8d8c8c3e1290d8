// The matcher interface of the search: an object compiled once from a search string and then
// asked, line after line, whether a line matches and, for the line that becomes the hit, which
// stretches of it to highlight.
//
// Lines are UTF-16 text given as a pointer and a length in code units (8-bit text is stored one
// byte per unit, zero-extended); the unit after the last one is a NUL. A logical line normally
// ends with its line feed, which is part of the text.
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::engine {
struct CellMarks;
}

namespace orvane::search {

class KmpPattern;

// A highlight range: start and length in code units, relative to the text given to the
// matcher. length is always above 0. Lists of ranges are ordered but ranges may overlap.
struct MatchRange {
  std::int32_t start = 0;
  std::int32_t length = 0;
  friend bool operator==(const MatchRange&, const MatchRange&) = default;
};

using MatchRanges = std::vector<MatchRange>;

// Thrown by a matcher that cannot decide a text within its limits (a regular expression whose
// backtracking runs past PCRE2's match or depth limit): the search ends with this text in the
// status line rather than taking the text as not matching.
inline constexpr const char* kTooComplexText = "Could not search: regular expression too complex";
struct SearchTooComplex : std::runtime_error {
  SearchTooComplex() : std::runtime_error(kTooComplexText) {}
};

class SearchMatcher {
 public:
  explicit SearchMatcher(bool caseSensitive) : caseSensitive_(caseSensitive) {}
  virtual ~SearchMatcher() = default;
  SearchMatcher(const SearchMatcher&) = delete;
  SearchMatcher& operator=(const SearchMatcher&) = delete;

  // Compiles the NUL-terminated search string. On failure ErrorText() says why.
  virtual bool Compile(const char16_t* pattern) = 0;
  // Whether the text matches. When it does and ranges is not null, *ranges is replaced by
  // FindRanges(text, length); when it does not, *ranges is left as it was.
  virtual bool Match(const char16_t* text, std::int32_t length, MatchRanges* ranges) = 0;
  // The highlight ranges of the text, relative to it.
  virtual MatchRanges FindRanges(const char16_t* text, std::int32_t length) = 0;
  // Narrows a hit inside a logical line whose whole text matched. starts holds the offsets at
  // which its display lines begin (starts[0] = 0, ascending, each within the text). Returns the
  // index h of the last display line, at most `last`, from which the rest of the text still
  // matches, testing lines 1, 2, ... and stopping at the first that does not; *ranges becomes
  // FindRanges of the text from starts[h], relative to starts[h]. The base matches every such
  // rest in turn; matchers that know where their last match can begin find h in one pass.
  virtual std::size_t NarrowHit(const char16_t* text, std::int32_t length, const std::vector<std::int32_t>& starts,
                                std::size_t last, MatchRanges* ranges);
  // The patterns whose occurrences alone decide whether a text matches (see MatchesWith) and
  // make up its ranges (every occurrence of each, ordered by start, equal ones once), so that a
  // long line can be tested piece by piece. Nothing when the matcher needs the whole text.
  virtual std::optional<std::vector<const KmpPattern*>> PiecePatterns() const { return std::nullopt; }
  // Whether a text matches in which exactly the patterns marked in `present` occur (one flag
  // per pattern of PiecePatterns; an empty pattern occurs in every text).
  virtual bool MatchesWith(const std::vector<char>& present) {
    (void)present;
    return false;
  }
  virtual void SetCaseSensitive(bool caseSensitive) { caseSensitive_ = caseSensitive; }
  virtual bool IsCaseSensitive() const { return caseSensitive_; }

  // The message of the last failed Compile; empty otherwise.
  std::string ErrorText() const { return errorText_; }

  // The marks drawn over the cells of the texts given next (ordered by index, which counts
  // from base; texts given later lie within base's), for the matchers that compare them; null
  // when the lines keep no marks, and only their units are compared. The caller keeps both
  // alive meanwhile and sets null again after.
  void SetTextMarks(const char16_t* base, const std::vector<engine::CellMarks>* marks) {
    marksBase_ = base;
    textMarks_ = marks;
  }

 protected:
  std::string errorText_;
  bool caseSensitive_;
  const char16_t* marksBase_ = nullptr;
  const std::vector<engine::CellMarks>* textMarks_ = nullptr;
};

// The ranges that begin at or after `from` in an ordered list, made relative to `from`.
MatchRanges RangesFrom(const MatchRanges& ranges, std::int32_t from);

// For a matcher whose rest of text from offset k matches exactly when k <= at (at: where its
// last match begins): the narrowed hit line, i.e. the last index up to `last` whose start is
// at most `at` (0 when none is).
std::size_t LastStartAtOrBefore(const std::vector<std::int32_t>& starts, std::size_t last, std::int64_t at);

}  // namespace orvane::search
