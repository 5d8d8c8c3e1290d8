// What a raw-byte prefilter may look for so that the search builds and tests only the lines
// that can match.
//
// The matchers see a logical line as the characters its parser produced, not as the file's
// bytes. For the 8-bit parsers most bytes become themselves, but some do not: a tab becomes
// spaces, NUL may become a space, carriage returns and chat formatting codes produce nothing.
// A byte is *faithful* when it always produces itself and its character is produced by no
// other byte; a line feed never counts (it ends the logical line). A string of faithful
// characters that occurs in a line's text occurs in its bytes too, unless a byte that produces
// nothing (a *drop* byte) stands between two of its characters. So a line can match only when
// its bytes contain one of the plan's needles, or a drop byte followed by something other than
// a line feed: those lines are the candidates, every other line is passed over unseen.
//
// A regular expression without a required faithful string of three bytes or more is run itself
// over the raw bytes (see raw_regex.h): a line can match only when the expression matches its
// bytes, or it holds a drop byte, or (for an expression that may touch a blank) a byte that
// becomes spaces.
//
// For the UTF-8 parser, a character above U+00FF is looked for as its UTF-8 encoding: it comes
// from that sequence alone (a lone invalid byte shows as a character up to U+00FF, which is
// therefore never faithful, and neither is a character that marks may compose). ESC and the
// lead bytes of characters of no width are drop bytes; the filler of a wide character has no
// bytes of its own.
//
// A plan is derived from the matcher itself (literal, Boolean or regular expression) and the
// parser kind; anything it cannot reason about (the UTF-16 parser, another matcher, Boolean
// expressions that hold for a line without any of their terms, patterns without a required faithful string that the raw reading does not take, which
// includes patterns that match the empty string) gives an unusable plan, and the search stays
// on the plain line-by-line path.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "search/raw_regex.h"
#include "search/search_matcher.h"

namespace orvane::engine {
class LineParser;
}

namespace orvane::search {

// One position of a needle: the byte, and in a case-insensitive search its case partner (a == b
// when there is none).
struct NeedleByte {
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  bool Accepts(std::uint8_t c) const { return c == a || c == b; }
};
using Needle = std::vector<NeedleByte>;

// How the bytes of one parser kind become characters.
struct ParserBytes {
  std::array<bool, 256> faithful{};
  std::array<bool, 256> drop{};
  bool utf8 = false;  // characters above U+007F are UTF-8 sequences (faithful: ASCII only)
};

struct CandidatePlan {
  bool usable = false;
  std::vector<Needle> needles;  // a line that can match holds one of them (or a drop byte)
  std::array<bool, 256> drop{};
  // Instead of needles: the expression run over the raw bytes, and the bytes that make their
  // line a candidate wherever they stand.
  std::shared_ptr<RawRegex> regex;
  std::array<bool, 256> always{};
  std::size_t Longest() const;
};

// The byte map of the parser's kind; nothing for kinds without one (UTF-16, unknown).
std::optional<ParserBytes> BytesOfParser(const engine::LineParser& parser);

// The plan for the matcher (as compiled) over lines of the parser's kind.
CandidatePlan PlanFor(const SearchMatcher& matcher, const engine::LineParser& parser);
CandidatePlan PlanFor(const SearchMatcher& matcher, const ParserBytes& bytes);

// Strings that every match of the expression contains, read conservatively from its syntax (a
// concatenation without alternation at the top; groups, classes and optional atoms only break
// the strings). Nothing when the syntax is beyond what the reading handles; an empty list when
// it requires no string.
std::optional<std::vector<std::string>> RegexRequiredStrings(const std::string& expression);

}  // namespace orvane::search
