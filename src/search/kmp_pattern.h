// A search pattern prepared for Knuth-Morris-Pratt search, comparing code units through one of
// the case tables (two units are equal when their table entries are equal).
//
// Two ways to search give the same answers:
// - the reference: one pass over the text, one table lookup per unit, following the failure
//   links in `next` (SearchReference, and Reset/Step for a caller that drives several patterns
//   over the text at once);
// - the fast path (Search, Find): candidate starts are those where the first and the last
//   pattern unit both match, tested eight units at a time with vector compares, each candidate
//   then confirmed unit by unit. This works because a folded value has at most two code units
//   folding to it (see case_tables.h). Without the vector unit a scalar loop makes the same
//   test. When confirming costs more than the text it passes (repetitive text and pattern),
//   the search goes on by the failure links, so it stays linear in the text's length.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::search {

class KmpPattern {
 public:
  KmpPattern(std::u16string_view pattern, bool caseSensitive);

  // Prepares a new pattern under the given case mode and resets the scratch state.
  void Prepare(std::u16string_view pattern, bool caseSensitive);

  const std::u16string& Pattern() const { return pattern_; }
  std::int32_t Length() const { return m_; }
  bool IsCaseSensitive() const { return caseFlag_; }
  // m when the last search found the pattern, -1 otherwise.
  std::int32_t Mark() const { return mark_; }

  // Whether the pattern occurs in the text (the empty pattern occurs in every text), by the
  // plain failure-link pass.
  bool SearchReference(const char16_t* text, std::size_t n);
  // The same answer by the fast path.
  bool Search(const char16_t* text, std::size_t n);
  // Start of the first occurrence at or after `from` that ends within the first n units;
  // -1 when there is none. The empty pattern occurs at `from` when from <= n.
  std::ptrdiff_t Find(const char16_t* text, std::size_t n, std::size_t from) const;

  // Driving the reference pass from outside, one unit at a time.
  void Reset() {
    state_ = 0;
    mark_ = -1;
  }
  bool Complete() const { return state_ >= m_; }
  // Advances the matched count over one text unit; only while !Complete().
  void Step(char16_t c) {
    const std::uint16_t fc = table_[c];
    while (state_ >= 0 && fc != table_[static_cast<std::uint16_t>(pattern_[state_])]) state_ = next_[state_];
    ++state_;
  }
  // Records the result of a pass driven from outside: found when Complete().
  void Finish() { mark_ = Complete() ? m_ : -1; }

 private:
  // How far the pattern matches at p, counting from unit 1 on: m - 1 (or more, for m < 2) when
  // every unit between the first and the last matches.
  std::int32_t MiddleMatch(const std::uint16_t* p) const;
  // Find by the failure links alone: one pass over the text from `from`, linear in n.
  std::ptrdiff_t FindByLinks(const std::uint16_t* t, std::size_t n, std::size_t from) const;

  std::u16string pattern_;                // its c_str() supplies the NUL after the last unit
  std::int32_t m_ = 0;                    // pattern length
  std::vector<std::int32_t> next_;        // m + 1 failure links; next_[0] = -1
  std::int32_t state_ = 0;                // pattern units matched so far
  std::int32_t mark_ = -1;                // m after a successful search, -1 otherwise
  const std::uint16_t* table_ = nullptr;  // the case table chosen by caseFlag_
  bool caseFlag_ = true;                  // true = case-sensitive

  // Fast-path data.
  std::vector<std::uint16_t> folded_;     // table_ entry of every pattern unit
  std::uint16_t first_[2] = {0, 0};       // the units whose entry equals folded_[0]
  std::uint16_t last_[2] = {0, 0};        // the units whose entry equals folded_[m - 1]
};

}  // namespace orvane::search
