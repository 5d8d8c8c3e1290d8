// The matcher interface of the search: an object compiled once from a search string and then
// asked, line after line, whether a line matches and, for the line that becomes the hit, which
// stretches of it to highlight.
//
// Lines are UTF-16 text given as a pointer and a length in code units (8-bit text is stored one
// byte per unit, zero-extended); the unit after the last one is a NUL. A logical line normally
// ends with its line feed, which is part of the text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvane::search {

// A highlight range: start and length in code units, relative to the text given to the
// matcher. length is always above 0. Lists of ranges are ordered but ranges may overlap.
struct MatchRange {
  std::int32_t start = 0;
  std::int32_t length = 0;
  friend bool operator==(const MatchRange&, const MatchRange&) = default;
};

using MatchRanges = std::vector<MatchRange>;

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
  virtual void SetCaseSensitive(bool caseSensitive) { caseSensitive_ = caseSensitive; }
  virtual bool IsCaseSensitive() const { return caseSensitive_; }

  // The message of the last failed Compile; empty otherwise.
  std::string ErrorText() const { return errorText_; }

 protected:
  std::string errorText_;
  bool caseSensitive_;
};

}  // namespace orvane::search
