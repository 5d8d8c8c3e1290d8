/*
 * Compiles a Boolean search expression, by recursive descent, into a postfix program of term and
 * operator instructions, then evaluates that program for each line. NextToken and ReadWord pass
 * each token to the parser through the shared fields token_, current_ and operator_, and each
 * parse function emits its code after its operands. After parsing, Compile fills termArray_ and
 * builds a tree when the program is shallow enough; Evaluate then searches only the terms the
 * operators still need, or else searches every term and runs the stack program. Run also takes
 * presence flags from the caller, for NarrowHit and MatchesWith.
 */
#include "search/search_boolean.h"

#include <algorithm>

#include "search/case_tables.h"
#include "search/search_literal.h"

namespace orvane::search {

CSearchBoolean::CSearchBoolean(bool caseSensitive) : SearchMatcher(caseSensitive) {}

// Clears everything Compile builds, so after a failed compile the program is empty and Run returns
// the seeded 1: every line matches.
void CSearchBoolean::Reset() {
  termArray_.clear();
  terms_.clear();
  program_.clear();
  tree_.clear();
  roots_.clear();
  useTree_ = false;
  stack_.clear();
  termCount_ = 0;
  token_ = kNone;
  depth_ = 0;
}

// ---- Tokenizer ----

void CSearchBoolean::ReadWord() {
  current_.clear();
  // A quoted word begins after its quote and ends at the next unescaped quote, or at the end of
  // the text if no quote closes it.
  const bool quoted = At(pos_) == u'"';
  if (quoted) ++pos_;
  for (;;) {
    const char16_t u = At(pos_);
    if (u == u'\0') break;
    if (quoted && u == u'"') {
      ++pos_;
      break;
    }
    // The space or ')' is not consumed, so a ')' right after a word still becomes a kClose token
    // on the next call.
    if (!quoted && (u == u' ' || u == u')')) break;
    if (u == u'\\') {
      if (At(pos_ + 1) == u'\0') {  // nothing left to escape: the backslash stands for itself
        current_.push_back(u);
        ++pos_;
        break;
      }
      // The escaped unit is kept literally, so \" puts a quote inside a quoted word and \) puts a
      // parenthesis inside a bare word.
      current_.push_back(At(pos_ + 1));
      pos_ += 2;
      continue;
    }
    current_.push_back(u);
    ++pos_;
  }
}

void CSearchBoolean::NextToken() {
  while (At(pos_) != u'\0' && IsWideSpace(At(pos_))) ++pos_;
  // Lowercased so that the word operators match in any letter case; only words starting with a, e,
  // n, o or x can be operators.
  const char16_t c = WideLower(At(pos_));
  // Consumes the operator and one optional repeat, so "&" and "&&" give the same token; '^' passes
  // '\0' and has no doubled form.
  const auto binary = [this](std::int32_t opcode, char16_t twice) {
    ++pos_;
    if (twice != u'\0' && At(pos_) == twice) ++pos_;
    token_ = kBinary;
    operator_ = opcode;
  };
  switch (c) {
    case u'\0': token_ = kEnd; return;
    case u'!':
      // "!=" is tested before "!", so it never reads as NOT followed by "=".
      if (At(pos_ + 1) == u'=') {
        token_ = kBinary;
        operator_ = kNeq;
        pos_ += 2;
      } else {
        token_ = kNotToken;
        ++pos_;
      }
      return;
    case u'&': binary(kAnd, u'&'); return;
    case u'|': binary(kOr, u'|'); return;
    case u'=': binary(kEqv, u'='); return;
    case u'^': binary(kXor, u'\0'); return;
    case u'~': token_ = kNotToken; ++pos_; return;
    case u'(': token_ = kOpen; ++pos_; return;
    case u')': token_ = kClose; ++pos_; return;
    case u'?': token_ = kCondition; ++pos_; return;
    case u':': token_ = kAlternative; ++pos_; return;
    case u'a': case u'e': case u'n': case u'o': case u'x': {
      ReadWord();
      std::u16string lower = current_;
      for (char16_t& u : lower) u = WideLower(u);
      struct Word { const char16_t* text; std::int32_t kind, opcode; };
      static const Word kWords[] = {
          {u"and", kBinary, kAnd}, {u"or", kBinary, kOr}, {u"xor", kBinary, kXor},
          {u"eqv", kBinary, kEqv}, {u"not", kNotToken, 0},
      };
      token_ = kString;
      // Only an exact match turns the word into an operator: "andy" and "orange" stay string
      // terms.
      for (const Word& w : kWords)
        if (lower == w.text) {
          token_ = w.kind;
          operator_ = w.opcode;
        }
      return;
    }
    default: ReadWord(); token_ = kString; return;
  }
}

// ---- Compiler ----

// One level of nesting: every recursion of the parser passes through one, so no input can
// nest deeper than kMaxDepth whichever way it recurses.
class CSearchBoolean::Depth {
 public:
  // The count is undone before throwing, because the destructor does not run for a constructor
  // that throws.
  explicit Depth(int& depth) : d_(depth) {
    if (++d_ > kMaxDepth) {
      --d_;
      throw CompilerError("Expression nested too deeply.");
    }
  }
  ~Depth() { --d_; }
  Depth(const Depth&) = delete;
  Depth& operator=(const Depth&) = delete;

 private:
  int& d_;
};

void CSearchBoolean::ParseExpression() {
  ParseSequence();
  if (token_ != kCondition) return;
  // The consequence and the alternative are whole expressions: a chain of choices recurses here
  // without passing through ParseUnary.
  const Depth depth(depth_);
  NextToken();
  ParseExpression();
  if (token_ != kAlternative) throw CompilerError("Expected a ':'.");
  NextToken();
  ParseExpression();
  // The program has pushed condition, consequence and alternative in that order; Run pops them in
  // reverse.
  Emit(kChoice);
}

void CSearchBoolean::ParseSequence() {
  ParseUnary();
  // All binary operators share one level and group from the left: "a | b & c" emits a b | c &,
  // which is (a | b) & c.
  while (token_ == kBinary) {
    const std::int32_t opcode = operator_;
    NextToken();
    ParseUnary();
    Emit(opcode);
  }
}

void CSearchBoolean::ParseUnary() {
  const Depth depth(depth_);  // prefix operators and parentheses nest through here
  if (token_ == kNotToken) {
    NextToken();
    ParseUnary();
    Emit(kNot);
  } else {
    ParsePrimary();
  }
}

void CSearchBoolean::ParsePrimary() {
  if (token_ != kOpen) return ParseTerm();
  NextToken();
  ParseExpression();
  if (token_ != kClose) throw CompilerError("Expected ')'.");
  NextToken();
}

void CSearchBoolean::ParseTerm() {
  if (token_ != kString) throw CompilerError("Expected a string.");
  // A term's index is its position in terms_, and kTerm carries that index as its argument.
  terms_.push_back(std::make_unique<KmpPattern>(current_, caseSensitive_));
  Emit(kTerm, termCount_++);
  NextToken();
}

bool CSearchBoolean::Compile(const char16_t* expression) {
  Reset();
  text_ = expression;
  pos_ = 0;
  try {
    NextToken();
    while (token_ != kEnd) ParseExpression();
  } catch (const CompilerError& e) {
    errorText_ = e.what();
    Reset();
    return false;
  }
  for (const auto& t : terms_) termArray_.push_back(t.get());
  // One extra slot for the seed value that Run pushes first.
  stack_.reserve(program_.size() + 1);
  BuildTree();
  errorText_.clear();
  return true;
}

// ---- Evaluation ----

bool CSearchBoolean::Run(const std::vector<char>* present) {
  stack_.clear();
  // The seed 1 is the base of the final AND: for "a b" the stack ends as [1, a, b], which folds to
  // a && b && 1.
  stack_.push_back(1);
  const auto pop = [this] {
    const std::int32_t v = stack_.back();
    stack_.pop_back();
    return v;
  };
  for (const Instruction& ins : program_) {
    switch (ins.opcode) {
      case kNot: stack_.push_back(1 - pop()); break;
      case kTerm: {
        const auto t = static_cast<std::size_t>(ins.argument);
        // Uses the caller's flag when given; otherwise a Mark() other than -1, left by the last
        // search of that term, counts as found.
        stack_.push_back((present ? (*present)[t] != 0 : termArray_[t]->Mark() != -1) ? 1 : 0);
        break;
      }
      case kChoice: {
        const std::int32_t e = pop(), t = pop(), c = pop();
        stack_.push_back(c ? t : e);
        break;
      }
      default: {
        // The right operand is popped first; every operator here gives the same result in either
        // order.
        const std::int32_t a = pop(), b = pop();
        std::int32_t v = 0;
        switch (ins.opcode) {
          case kAnd: v = a && b; break;
          case kOr: v = a || b; break;
          case kEqv: v = a == b; break;
          default: v = a != b; break;  // kXor, kNeq
        }
        stack_.push_back(v);
      }
    }
  }
  while (stack_.size() > 1) {  // side-by-side expressions must all hold
    const std::int32_t a = pop(), b = pop();
    stack_.push_back(a && b);
  }
  return stack_.back() != 0;
}

// Replays the program on a stack of node indices. Operands are popped last to first, so operand[0]
// is the leftmost one. A node's depth is one more than its deepest operand. When a node exceeds
// kMaxTreeDepth the tree is cleared and useTree_ stays false, so Evaluate runs the program
// instead.
void CSearchBoolean::BuildTree() {
  std::vector<std::int32_t> nodes;  // node indices, as the program's stack would hold values
  std::vector<int> depth;           // tree depth per node
  for (const Instruction& ins : program_) {
    Node node{ins.opcode, ins.argument};
    const int operands = ins.opcode == kTerm ? 0 : ins.opcode == kNot ? 1 : ins.opcode == kChoice ? 3 : 2;
    int d = 0;
    for (int k = operands - 1; k >= 0; --k) {
      node.operand[k] = nodes.back();
      nodes.pop_back();
      d = std::max(d, depth[static_cast<std::size_t>(node.operand[k])]);
    }
    nodes.push_back(static_cast<std::int32_t>(tree_.size()));
    tree_.push_back(node);
    depth.push_back(d + 1);
    if (d + 1 > kMaxTreeDepth) {
      tree_.clear();
      return;
    }
  }
  // The nodes left on the stack are the side-by-side expressions, one root each.
  roots_ = nodes;
  useTree_ = true;
}

bool CSearchBoolean::EvaluateNode(std::int32_t index, const char16_t* text, std::size_t n) {
  const Node& node = tree_[static_cast<std::size_t>(index)];
  // && and || short-circuit and a choice takes only one branch, so a term under an operand that is
  // not needed is never searched.
  const auto operand = [&](int k) { return EvaluateNode(node.operand[k], text, n); };
  switch (node.opcode) {
    case kTerm: return termArray_[static_cast<std::size_t>(node.argument)]->Search(text, n);
    case kNot: return !operand(0);
    case kAnd: return operand(0) && operand(1);
    case kOr: return operand(0) || operand(1);
    case kEqv: return operand(0) == operand(1);
    case kChoice: return operand(0) ? operand(1) : operand(2);
    default: return operand(0) != operand(1);  // kXor, kNeq
  }
}

bool CSearchBoolean::Evaluate(const char16_t* text, std::int32_t length) {
  // A negative length is read as empty text.
  const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
  if (useTree_) {
    for (std::int32_t root : roots_)  // side-by-side expressions must all hold
      if (!EvaluateNode(root, text, n)) return false;
    return true;
  }
  for (KmpPattern* t : termArray_) t->Search(text, n);
  return Run();
}

bool CSearchBoolean::EvaluateReference(const char16_t* text, std::int32_t length) {
  const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
  // A term that has completed is finished and dropped from the active set. Stepping stops early
  // once every term has completed, and the remaining terms are finished after the text ends.
  std::vector<KmpPattern*> active(termArray_);
  for (KmpPattern* t : active) t->Reset();
  for (std::size_t i = 0; i < n && !active.empty(); ++i) {
    std::size_t keep = 0;
    for (KmpPattern* t : active) {
      if (t->Complete()) {
        t->Finish();
        continue;
      }
      t->Step(text[i]);
      active[keep++] = t;
    }
    active.resize(keep);
  }
  for (KmpPattern* t : termArray_) t->Finish();
  return Run();
}

bool CSearchBoolean::Match(const char16_t* text, std::int32_t length, MatchRanges* ranges) {
  if (!Evaluate(text, length)) return false;
  // Ranges are collected only for a line that matches.
  if (ranges) *ranges = FindRanges(text, length);
  return true;
}

MatchRanges CSearchBoolean::FindRanges(const char16_t* text, std::int32_t length) {
  MatchRanges ranges;
  for (const KmpPattern* t : termArray_) AppendOccurrences(*t, text, length, ranges);
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const MatchRange& a, const MatchRange& b) { return a.start < b.start; });
  // The stable sort keeps ranges with the same start in term order; unique removes equal
  // neighbours, such as those from the same term written twice.
  ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
  return ranges;
}

std::size_t CSearchBoolean::NarrowHit(const char16_t* text, std::int32_t length,
                                      const std::vector<std::int32_t>& starts, std::size_t last,
                                      MatchRanges* ranges) {
  const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
  // Where each term's last occurrence begins (the empty term occurs everywhere; -1: nowhere).
  std::vector<std::int64_t> lastAt(termArray_.size(), -1);
  for (std::size_t t = 0; t < termArray_.size(); ++t) {
    const KmpPattern& term = *termArray_[t];
    if (term.Length() == 0) {
      // n marks the empty term as present from every start up to the end of the text.
      lastAt[t] = static_cast<std::int64_t>(n);
      continue;
    }
    // Searching again from p + 1 steps through every occurrence, overlapping ones included, to
    // reach the last one.
    for (std::ptrdiff_t p = term.Find(text, n, 0); p >= 0; p = term.Find(text, n, static_cast<std::size_t>(p) + 1))
      lastAt[t] = p;
  }
  const std::size_t end = std::min(last, starts.empty() ? 0 : starts.size() - 1);
  std::size_t h = end;
  std::vector<char> present(termArray_.size());
  // For starts {0, 10, 20} and one term last found at 12: j = 1 holds because 12 >= 10, and j = 2
  // fails because 12 < 20, so h = 1. If every j holds, h stays at end.
  for (std::size_t j = 1; j <= end; ++j) {
    for (std::size_t t = 0; t < present.size(); ++t) present[t] = lastAt[t] >= starts[j];
    if (!Run(&present)) {
      h = j - 1;
      break;
    }
  }
  *ranges = RangesFrom(FindRanges(text, length), starts.empty() ? 0 : starts[h]);
  return h;
}

}  // namespace orvane::search
