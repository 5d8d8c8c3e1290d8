// A regular expression run over the file's raw bytes, many lines at a time, to find the lines
// that can match it: the prefilter's way for expressions without a required string of three
// bytes or more (see candidate_plan.h). It is compiled by PCRE2's own interface (8-bit, multi-line, JIT compiled
// where the build has JIT) from the same source and case mode as the line matcher, so on a line
// made of faithful bytes both give the same answer.
//
// Only expressions whose matches cannot depend on where the tested text begins or ends are
// taken: none of ^, \A, \G, \b, \B, \z, \Z, lookbehind, verbs, and none that match the empty
// string. (A search also tests a logical line from a display line inside it, where ^ and \b
// hold in the middle of the file's line.)
//
// Threads: the viewer thread only (the match data is reused).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace orvane::search {

class RawRegex {
 public:
  // Nothing when the expression is not one this reading can use (or does not compile).
  static std::unique_ptr<RawRegex> Compile(const std::string& source, bool caseless);
  ~RawRegex();

  // Whether a match could use or test a space or a tab (bytes that parsers turn into spaces
  // must then make their lines candidates). Read conservatively from the syntax.
  bool MayTouchBlanks() const { return blanks_; }
  // The start of the first match that begins in data[from, n); n when there is none, from when
  // the expression could not be run to the end (the caller then tests that line).
  std::size_t Find(const std::uint8_t* data, std::size_t n, std::size_t from);

 private:
  // What the syntax reading decides: whether the expression is taken, and whether it may
  // touch blanks.
  static bool Usable(const std::string& source);
  static bool TouchesBlanks(const std::string& source);

  struct Code;
  explicit RawRegex(std::unique_ptr<Code> code, bool blanks);
  std::unique_ptr<Code> code_;
  bool blanks_;
};

}  // namespace orvane::search
