// The regular-expression matcher, through PCRE2's POSIX interface. A pattern of ASCII alone is
// handed over as 8-bit text, and so are the lines: every UTF-16 code unit becomes the byte of its
// low 8 bits, so U+0141 is seen as 0x41 ('A'). A pattern with any other character is compiled in
// UTF mode, and the lines go over as UTF-8 (the fillers of wide characters left out, lone
// surrogates as U+FFFD); positions are mapped back to units, a match of a wide character
// covering its filler too. PCRE2's header stays inside the implementation: its POSIX names
// clash with the C library's own <regex.h>.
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
  MatchRanges FindRanges(const char16_t* text, std::int32_t length) override;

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
  std::size_t ToUtf8(const char16_t* text, std::int32_t length);

  std::unique_ptr<Compiled> re_;  // always present
};

}  // namespace orvane::search
