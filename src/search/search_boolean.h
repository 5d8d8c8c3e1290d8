// The Boolean matcher: the search string is an expression over terms (pieces of text, true for
// a line when they occur in it) joined by operators. Compile turns it into a list of terms and a
// postfix program; Match finds which terms occur and runs the program.
//
// Operators (the word ones in any letter case), one spelling per quote:
//   AND "and" "&" "&&"   OR "or" "|" "||"   XOR "xor" "^"   NEQ "!="   EQV "eqv" "=" "=="
//   prefix NOT "not" "~" "!"   condition "?" consequence ":" alternative   grouping "(" ")".
// All binary operators share one precedence and group from the left. Expressions written side
// by side must all be true.
// A term is a word ended by a space or ")", or a double-quoted text; a backslash takes the
// next unit literally (a backslash at the very end of the expression stands for itself).
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "search/kmp_pattern.h"
#include "search/search_matcher.h"

namespace orvane::search {

class CSearchBoolean : public SearchMatcher {
 public:
  // The compiler's internal error; its message becomes ErrorText().
  class CompilerError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  enum Opcode : std::int32_t { kNot = 0, kTerm = 1, kAnd = 3, kOr = 4, kXor = 5, kEqv = 6, kNeq = 7, kChoice = 8 };
  enum TokenKind : std::int32_t {
    kCondition = 0, kAlternative = 1, kString = 2, kBinary = 3, kNotToken = 4,
    kOpen = 5, kClose = 6, kEnd = 7, kNone = 8,
  };
  struct Instruction {
    std::int32_t opcode;
    std::int32_t argument;  // the term number for kTerm, else -1
  };

  // Nesting the compiler accepts (parentheses, prefix operators and conditions together); a
  // deeper expression fails with "Expression nested too deeply." instead of exhausting the stack.
  static constexpr int kMaxDepth = 200;

  explicit CSearchBoolean(bool caseSensitive);

  // Every term is prepared with the case mode in force now. On failure the matcher is reset
  // (no terms, empty program: it would match every line) and ErrorText() holds the message.
  bool Compile(const char16_t* expression) override;
  bool Match(const char16_t* text, std::int32_t length, MatchRanges* ranges) override;
  // Every occurrence of every term (negated ones too), ordered by start.
  MatchRanges FindRanges(const char16_t* text, std::int32_t length) override;
  // A term occurs in the rest from k exactly when its last occurrence begins at or after k:
  // one pass per term finds those, then the program runs once per display line on them.
  std::size_t NarrowHit(const char16_t* text, std::int32_t length, const std::vector<std::int32_t>& starts,
                        std::size_t last, MatchRanges* ranges) override;

  std::optional<std::vector<const KmpPattern*>> PiecePatterns() const override {
    return std::vector<const KmpPattern*>(termArray_.begin(), termArray_.end());
  }
  bool MatchesWith(const std::vector<char>& present) override { return Run(&present); }

  // Whether the expression is true for the text: terms found by the fast search, each looked
  // for only when the operators still need its value (the other operand of an AND that is
  // false, or of an OR that is true, decides alone).
  bool Evaluate(const char16_t* text, std::int32_t length);
  // The same answer from one pass over the text that advances every term's failure-link
  // search together; the reference for Evaluate.
  bool EvaluateReference(const char16_t* text, std::int32_t length);

  const std::vector<Instruction>& Program() const { return program_; }
  std::size_t TermCount() const { return terms_.size(); }
  const KmpPattern& Term(std::size_t i) const { return *terms_[i]; }

 private:
  // The program as a tree, for evaluation that skips terms whose value is not needed.
  struct Node {
    std::int32_t opcode;
    std::int32_t argument;                 // term number for kTerm
    std::int32_t operand[3] = {-1, -1, -1}; // NOT: [0]; binary: left, right; CHOICE: condition, consequence, alternative
  };
  // Trees deeper than this (long chains of operators) are evaluated by running the program.
  static constexpr int kMaxTreeDepth = 64;

  class Depth;  // counts one level of parser recursion against kMaxDepth

  void Reset();
  // Runs the program over the terms' marks, or over `present` (one flag per term) when given.
  bool Run(const std::vector<char>* present = nullptr);
  void BuildTree();
  bool EvaluateNode(std::int32_t node, const char16_t* text, std::size_t n);

  // Tokenizer.
  char16_t At(std::uint32_t p) const { return p < text_.size() ? text_[p] : u'\0'; }
  void NextToken();
  void ReadWord();

  // Recursive descent; each emits postfix code.
  void ParseExpression();
  void ParseSequence();
  void ParseUnary();
  void ParsePrimary();
  void ParseTerm();
  void Emit(std::int32_t opcode, std::int32_t argument = -1) { program_.push_back({opcode, argument}); }

  std::vector<Instruction> program_;
  std::vector<Node> tree_;                           // built from program_ at the end of Compile
  std::vector<std::int32_t> roots_;                  // one per top-level expression; empty = no tree
  bool useTree_ = false;                             // the tree is no deeper than kMaxTreeDepth
  std::vector<std::int32_t> stack_;                  // evaluation scratch
  std::vector<std::unique_ptr<KmpPattern>> terms_;   // in the order they stand in the expression
  std::vector<KmpPattern*> termArray_;               // the same patterns, built at the end of Compile
  std::int32_t termCount_ = 0;                       // terms created so far; the next term's index

  std::u16string text_;        // the expression being compiled
  std::uint32_t pos_ = 0;      // tokenizer position in text_
  std::u16string current_;     // text of a string token
  std::int32_t operator_ = 0;  // opcode of a binary-operator token
  std::int32_t token_ = kNone; // kind of the current token
  int depth_ = 0;              // nesting of the parse functions, bounded by kMaxDepth
};

}  // namespace orvane::search
