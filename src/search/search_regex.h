// The regular-expression matcher, through PCRE2's POSIX interface. A pattern of ASCII alone is
// handed over as 8-bit text, and so are the lines: every UTF-16 code unit becomes the byte of its
// low 8 bits, so U+0141 is seen as 0x41 ('A'). A pattern with any other character is compiled in
// UTF mode, and the lines go over as UTF-8 (the fillers of wide characters left out, lone
// surrogates as U+FFFD); positions are mapped back to units, a match of a wide character
// covering its filler too. PCRE2's header stays inside the implementation: its POSIX names
// clash with the C library's own <regex.h>.
//
// A long line is matched in pieces (see long_regex.cpp) through PCRE2's own interface with hard
// partial matching, compiled from the same source with the same options, for the expressions
// whose one-pass ranges hold (8-bit, start-independent); others are joined whole. Both run
// under PCRE2's default match and depth limits: a text that runs past them throws
// SearchTooComplex instead of counting as not matching.
#pragma once
#include <memory>
#include <string>

#include "search/search_matcher.h"

namespace orvane::search {

class CSearchRegex : public SearchMatcher {
 public:
  explicit CSearchRegex(bool caseSensitive);
  ~CSearchRegex() override;

  // Releases the previous expression and compiles the new one (caseless when the matcher is not
  // case-sensitive). On failure: "Could not compile regular expression", and the matcher
  // reports no match until the next successful Compile. Before any Compile nothing matches.
  bool Compile(const char16_t* pattern) override;
  bool Match(const char16_t* text, std::int32_t length, MatchRanges* ranges) override;
  // Built from the end of the text: for every start position k from the end down to 0 the
  // match of the text from k on (whole match, then its groups) is merged into the list.
  // For an expression that does not look before where its match begins (no ^, \A, \G, \b,
  // \B, lookbehind or backtracking verb), the text from k matches as the text from k' does
  // for every k' in k..s, s being where that match begins: so one regexec per match gives
  // every position's match. Other expressions are run once per position.
  MatchRanges FindRanges(const char16_t* text, std::int32_t length) override;
  // The same list by one regexec per position; the reference for FindRanges.
  MatchRanges FindRangesBySuffix(const char16_t* text, std::int32_t length);
  // For an expression as above, the rest from k matches exactly when a match begins at or
  // after k: the same one pass gives the hit line and the ranges.
  std::size_t NarrowHit(const char16_t* text, std::int32_t length, const std::vector<std::int32_t>& starts,
                        std::size_t last, MatchRanges* ranges) override;

  // Whether an expression (8-bit) can be told from its text to never look before where its
  // match begins; false when unsure.
  static bool StartIndependent(const std::string& expression);

  // Whether a long line can be matched in pieces (FindInPiece): an 8-bit, start-independent
  // expression is compiled.
  bool MatchesInPieces() const;
  enum class PieceMatch { kNone, kFound, kPartial };
  // The leftmost match beginning at or after `from` in data[0, n) (text narrowed as Narrow
  // does), where the text goes on after n unless `final`. kFound: it begins at *start, and
  // *found (when not null) gets its ranges (whole match, then groups; relative to data, empty
  // ones left out). kPartial: no match begins before *start, and whether one begins there
  // depends on text after n. kNone: none begins in [from, n]. Throws SearchTooComplex.
  PieceMatch FindInPiece(const char* data, std::size_t n, std::size_t from, bool final, std::size_t* start,
                         MatchRanges* found);

  // The merged ranges of every position from `from` on, given every match that begins at or
  // after it (at: where each begins, ascending; first: where its ranges begin in `ranges`, with
  // one more entry at the end), relative to `from`.
  static MatchRanges MergedRanges(const std::vector<std::size_t>& at, const std::vector<std::size_t>& first,
                                  const MatchRanges& ranges, std::size_t from);

  // Merges the ranges A found at one position into the ranges R found further right; exposed
  // for tests.
  static MatchRanges Merge(MatchRanges a, const MatchRanges& r);

  // The expression as compiled (8-bit, or UTF-8 in UTF mode) and whether it was compiled
  // caseless or in UTF mode; empty and false when no Compile has succeeded.
  const std::string& Source() const;
  bool CompiledCaseless() const;
  bool CompiledUtf() const;

 private:
  struct Compiled;  // the compiled expression and the scratch buffers

  // Converts the text to 8-bit (in UTF mode: UTF-8, filling the position map) into the scratch
  // buffer and returns its length.
  std::size_t Narrow(const char16_t* text, std::int32_t length);
  // The match of the scratch text from k on: false when there is none, else its ranges
  // (whole match, then its groups; absolute, empty ones left out) in *found and where it
  // begins in *at.
  bool MatchFrom(std::size_t k, std::size_t n, MatchRanges* found, std::size_t* at);
  // Every match of the scratch text found from 0 on, each from one past where the one before
  // began (start-independent expressions only), into the scratch lists.
  void AllMatches(std::size_t n);
  // The merged ranges of every position from `from` on, from the matches AllMatches found,
  // relative to `from`.
  MatchRanges MergedFrom(std::size_t from);
  // The line as UTF-8 into the UTF scratch (filling the unit map); returns its length.
  std::size_t ToUtf8(const char16_t* text, std::int32_t length);
  // The line converted as the expression was compiled (8-bit, or UTF-8 in UTF mode); its length
  // in *n.
  const char* Converted(const char16_t* text, std::int32_t length, std::size_t* n);

  std::unique_ptr<Compiled> re_;  // always present
};

}  // namespace orvane::search
