// The Boolean search compiler and matcher. Input: a flag byte (bit 0 case-sensitive, bit 1 the
// rest is UTF-16LE instead of one unit per byte), then the expression up to the first line feed
// and lines of text after it. Whatever the expression, compiling and matching never crash; a
// failed compile leaves a message and a matcher that takes every line. For a compiled
// expression, every line gets the same answer from Match (the fast term search, skipping terms
// whose value is not needed), EvaluateReference (one failure-link pass) and a slow evaluator
// here (plain substring comparison through the case table, then the postfix program); the
// highlight ranges of a matching line are ordered occurrences of the terms. No accepted
// expression nests deeper than the compiler's limit, however it nests (chains of choices too).
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "search/case_tables.h"
#include "search/search_boolean.h"

namespace {

using orvane::fuzz::Check;
using orvane::search::CSearchBoolean;

bool OccursAt(const std::u16string& pattern, const std::u16string& text, std::size_t at, const std::uint16_t* table) {
  if (at + pattern.size() > text.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (table[static_cast<std::uint16_t>(text[at + i])] != table[static_cast<std::uint16_t>(pattern[i])]) return false;
  return true;
}

bool Occurs(const std::u16string& pattern, const std::u16string& text, const std::uint16_t* table) {
  for (std::size_t at = 0; at + pattern.size() <= text.size(); ++at)
    if (OccursAt(pattern, text, at, table)) return true;
  return false;
}

// The top of the program's value stack, taken off it.
template <class T>
T Pop(std::vector<T>& stack) {
  Check(!stack.empty(), "the program never pops an empty stack");
  const T v = stack.back();
  stack.pop_back();
  return v;
}

bool SlowEvaluate(const CSearchBoolean& matcher, const std::u16string& line, const std::uint16_t* table) {
  std::vector<bool> found;
  for (std::size_t i = 0; i < matcher.TermCount(); ++i) found.push_back(Occurs(matcher.Term(i).Pattern(), line, table));
  std::vector<bool> stack;
  const auto pop = [&stack] { return Pop(stack); };
  for (const CSearchBoolean::Instruction& ins : matcher.Program()) {
    switch (ins.opcode) {
      case CSearchBoolean::kTerm:
        Check(ins.argument >= 0 && static_cast<std::size_t>(ins.argument) < found.size(), "term numbers are in range");
        stack.push_back(found[static_cast<std::size_t>(ins.argument)]);
        break;
      case CSearchBoolean::kNot: stack.push_back(!pop()); break;
      case CSearchBoolean::kChoice: {
        const bool otherwise = pop(), then = pop(), condition = pop();
        stack.push_back(condition ? then : otherwise);
        break;
      }
      default: {
        const bool b = pop(), a = pop();
        switch (ins.opcode) {
          case CSearchBoolean::kAnd: stack.push_back(a && b); break;
          case CSearchBoolean::kOr: stack.push_back(a || b); break;
          case CSearchBoolean::kEqv: stack.push_back(a == b); break;
          case CSearchBoolean::kXor: case CSearchBoolean::kNeq: stack.push_back(a != b); break;
          default: orvane::fuzz::Fail("unknown opcode");
        }
      }
    }
  }
  bool all = true;  // expressions side by side must all hold
  for (bool v : stack) all = all && v;
  return all;
}

// A lower bound of the nesting the compiler went through to read the program: a prefix operator,
// and the consequence and the alternative of a choice, sit one level deeper than what holds
// them; binary operators chain without nesting (parentheses nest too but leave no trace).
int NestingLowerBound(const CSearchBoolean& matcher) {
  std::vector<int> stack;
  int deepest = 0;
  const auto pop = [&stack] { return Pop(stack); };
  for (const CSearchBoolean::Instruction& ins : matcher.Program()) {
    switch (ins.opcode) {
      case CSearchBoolean::kTerm: stack.push_back(1); break;
      case CSearchBoolean::kNot: stack.push_back(pop() + 1); break;
      case CSearchBoolean::kChoice: {
        const int otherwise = pop(), then = pop(), condition = pop();
        stack.push_back(std::max({condition, then + 1, otherwise + 1}));
        break;
      }
      default: stack.push_back(std::max(pop(), pop())); break;
    }
    deepest = std::max(deepest, stack.back());
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvane::fuzz::Input in(data, size);
  const std::uint8_t flags = in.Byte();
  const bool caseSensitive = (flags & 1) != 0;
  const std::u16string all = orvane::fuzz::Units(in.RestText(), (flags & 2) != 0);
  const std::size_t feed = all.find(u'\n');
  std::u16string expression = all.substr(0, feed);
  std::erase(expression, u'\0');  // the compiler takes a NUL-terminated string
  const std::vector<std::u16string> lines =
      orvane::fuzz::SplitLines(feed == std::u16string::npos ? std::u16string() : all.substr(feed + 1));

  CSearchBoolean matcher(caseSensitive);
  const bool compiled = matcher.Compile(expression.c_str());
  Check(compiled == matcher.ErrorText().empty(), "a message exactly when compiling fails");
  if (!compiled) {
    Check(matcher.Program().empty() && matcher.TermCount() == 0, "a failed compile leaves nothing");
    for (const std::u16string& line : lines)
      Check(matcher.Match(line.c_str(), static_cast<std::int32_t>(line.size()), nullptr), "a failed compile matches every line");
    return 0;
  }
  Check(NestingLowerBound(matcher) <= CSearchBoolean::kMaxDepth, "an accepted expression nests no deeper than the limit");
  const std::uint16_t* table = orvane::search::CaseTable(caseSensitive);
  for (const std::u16string& line : lines) {
    const auto n = static_cast<std::int32_t>(line.size());
    orvane::search::MatchRanges ranges;
    const bool fast = matcher.Match(line.c_str(), n, &ranges);
    Check(fast == matcher.EvaluateReference(line.c_str(), n), "Match agrees with EvaluateReference");
    Check(fast == SlowEvaluate(matcher, line, table), "Match agrees with the slow evaluator");
    if (!fast) continue;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      const orvane::search::MatchRange& r = ranges[i];
      Check(r.start >= 0 && r.length > 0 && r.start + r.length <= n, "ranges lie inside the line");
      Check(i == 0 || ranges[i - 1].start <= r.start, "ranges are ordered by start");
      bool isTerm = false;
      for (std::size_t t = 0; t < matcher.TermCount() && !isTerm; ++t) {
        const std::u16string& p = matcher.Term(t).Pattern();
        isTerm = p.size() == static_cast<std::size_t>(r.length) && OccursAt(p, line, static_cast<std::size_t>(r.start), table);
      }
      Check(isTerm, "every range is an occurrence of a term");
    }
  }
  return 0;
}
