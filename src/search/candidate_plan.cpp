#include "search/candidate_plan.h"

#include <algorithm>

#include "engine/binary_parser.h"
#include "engine/mirc_parser.h"
#include "engine/text_parser.h"
#include "engine/unicode_width.h"
#include "engine/utf8_parser.h"
#include "search/case_tables.h"
#include "search/search_boolean.h"
#include "search/search_literal.h"
#include "search/search_regex.h"

namespace orvane::search {

namespace {

// A plan with more alternatives than this costs more to scan for than it saves.
constexpr std::size_t kMostNeedles = 8;

// What a (part of a) pattern requires of a line's bytes: one of the needles, or nothing at all
// (no value: every line may match).
using Requirement = std::optional<std::vector<Needle>>;

ParserBytes MakeBytes(std::initializer_list<int> unfaithful, std::initializer_list<int> drop) {
  ParserBytes b;
  b.faithful.fill(true);
  b.faithful[10] = false;
  for (int c : unfaithful) b.faithful[static_cast<std::size_t>(c)] = false;
  for (int c : drop) {
    b.faithful[static_cast<std::size_t>(c)] = false;
    b.drop[static_cast<std::size_t>(c)] = true;
  }
  return b;
}

// The bytes the case table lets c stand for (c itself first); more than two cannot happen with
// the tables' invariant, and would make the plan unusable.
std::vector<std::uint8_t> ByteFold(std::uint8_t c, bool caseSensitive) {
  std::vector<std::uint8_t> out{c};
  if (caseSensitive) return out;
  const std::uint16_t* lower = LowerTable();
  for (int x = 0; x < 256; ++x)
    if (x != c && lower[x] == lower[c]) out.push_back(static_cast<std::uint8_t>(x));
  return out;
}

// The needle positions of a character above U+007F under the UTF-8 parser: its encoding, with
// its case partner's at each position; nothing when the character is not faithful (or its
// partner is not, or is encoded in another length).
std::optional<Needle> Utf8Positions(char32_t cp, bool caseSensitive) {
  std::vector<char32_t> forms{cp};
  if (!caseSensitive && cp <= 0xFFFF) {
    const std::uint16_t folded = LowerTable()[cp];
    for (char32_t f : {char32_t{folded}, char32_t{PartnerTable()[folded]}})
      if (f != cp) forms.push_back(f);
  }
  Needle out;
  for (char32_t f : forms) {
    if (f < 0x100 || engine::IsComposedCharacter(static_cast<std::uint16_t>(f <= 0xFFFF ? f : 0)) ||
        engine::IsZeroWidthCodePoint(f) || f == engine::kWideFiller || forms.size() > 2)
      return std::nullopt;
    std::string enc;
    engine::AppendUtf8(enc, f);
    if (out.empty()) {
      for (char c : enc) out.push_back({static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c)});
    } else if (enc.size() != out.size()) {
      return std::nullopt;
    } else {
      for (std::size_t i = 0; i < enc.size(); ++i) out[i].b = static_cast<std::uint8_t>(enc[i]);
    }
  }
  return out;
}

// The longest piece of the text made only of faithful characters, as a needle; no value when
// there is none (or a fold does not fit a needle position).
std::optional<Needle> LongestFaithfulNeedle(std::u16string_view text, bool caseSensitive,
                                            const ParserBytes& bytes) {
  Needle best, current;
  bool broken = false;
  const auto close = [&] {
    if (current.size() > best.size()) best = current;
    current.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (bytes.utf8 && unit >= 0x80) {
      // The filler after a wide character has no bytes; a surrogate pair is one character.
      if (unit == engine::kWideFiller && i > 0 && engine::IsWideCodePoint(text[i - 1])) continue;
      char32_t cp = unit;
      if (engine::IsHighSurrogate(unit) && i + 1 < text.size() && engine::IsLowSurrogate(text[i + 1]))
        cp = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[++i] - 0xDC00u);
      const std::optional<Needle> positions =
          engine::IsHighSurrogate(cp) || engine::IsLowSurrogate(cp) ? std::nullopt : Utf8Positions(cp, caseSensitive);
      if (!positions) {
        close();
        continue;
      }
      current.insert(current.end(), positions->begin(), positions->end());
      continue;
    }
    bool ok = unit < 256;
    std::vector<std::uint8_t> fold;
    if (ok) {
      fold = ByteFold(static_cast<std::uint8_t>(unit), caseSensitive);
      for (std::uint8_t x : fold) ok = ok && bytes.faithful[x];
      if (fold.size() > 2) broken = true;
    }
    if (!ok) {
      close();
      continue;
    }
    current.push_back({fold[0], fold.size() > 1 ? fold[1] : fold[0]});
  }
  close();
  if (broken || best.empty()) return std::nullopt;
  return best;
}

Requirement FromText(std::u16string_view text, bool caseSensitive, const ParserBytes& bytes) {
  std::optional<Needle> n = LongestFaithfulNeedle(text, caseSensitive, bytes);
  if (!n) return std::nullopt;
  return std::vector<Needle>{*n};
}

std::size_t Shortest(const std::vector<Needle>& needles) {
  std::size_t m = ~std::size_t{0};
  for (const Needle& n : needles) m = std::min(m, n.size());
  return m;
}

// Both must hold: either requirement alone is enough; the more selective one is kept.
Requirement Both(Requirement a, Requirement b) {
  if (!a) return b;
  if (!b) return a;
  const std::size_t la = Shortest(*a), lb = Shortest(*b);
  if (la != lb) return la > lb ? a : b;
  return a->size() <= b->size() ? a : b;
}

// One of them holds: a line must meet one of the two.
Requirement Either(Requirement a, Requirement b) {
  if (!a || !b) return std::nullopt;
  a->insert(a->end(), b->begin(), b->end());
  if (a->size() > kMostNeedles) return std::nullopt;
  return a;
}

// The expression's program run over requirements instead of truth values. Only AND, OR and the
// two branches of a condition keep a requirement; NOT and the equivalences can be true of a
// line without any of their terms, so they require nothing.
Requirement FromBoolean(const CSearchBoolean& m, const ParserBytes& bytes) {
  std::vector<Requirement> stack;
  const auto pop = [&stack] {
    Requirement r = std::move(stack.back());
    stack.pop_back();
    return r;
  };
  for (const CSearchBoolean::Instruction& ins : m.Program()) {
    switch (ins.opcode) {
      case CSearchBoolean::kTerm: {
        const KmpPattern& term = m.Term(static_cast<std::size_t>(ins.argument));
        stack.push_back(FromText(term.Pattern(), term.IsCaseSensitive(), bytes));
        break;
      }
      case CSearchBoolean::kNot:
        pop();
        stack.push_back(std::nullopt);
        break;
      case CSearchBoolean::kChoice: {
        Requirement e = pop(), t = pop();
        pop();
        stack.push_back(Either(std::move(t), std::move(e)));
        break;
      }
      default: {
        Requirement b = pop(), a = pop();
        if (ins.opcode == CSearchBoolean::kAnd)
          stack.push_back(Both(std::move(a), std::move(b)));
        else if (ins.opcode == CSearchBoolean::kOr)
          stack.push_back(Either(std::move(a), std::move(b)));
        else
          stack.push_back(std::nullopt);
      }
    }
  }
  if (stack.empty()) return std::nullopt;  // an empty expression is true of every line
  Requirement all = pop();                 // side-by-side expressions must all hold
  while (!stack.empty()) all = Both(std::move(all), pop());
  return all;
}

// Whether the expression holds for a line in which none of its terms occurs (the program run
// as the matcher runs it, every term absent).
bool TrueWithoutTerms(const CSearchBoolean& m) {
  std::vector<bool> stack{true};
  const auto pop = [&stack] {
    const bool v = stack.back();
    stack.pop_back();
    return v;
  };
  for (const CSearchBoolean::Instruction& ins : m.Program()) {
    switch (ins.opcode) {
      case CSearchBoolean::kTerm: stack.push_back(false); break;
      case CSearchBoolean::kNot: stack.push_back(!pop()); break;
      case CSearchBoolean::kChoice: {
        const bool e = pop(), t = pop(), c = pop();
        stack.push_back(c ? t : e);
        break;
      }
      default: {
        const bool a = pop(), b = pop();
        if (ins.opcode == CSearchBoolean::kAnd) stack.push_back(a && b);
        else if (ins.opcode == CSearchBoolean::kOr) stack.push_back(a || b);
        else if (ins.opcode == CSearchBoolean::kEqv) stack.push_back(a == b);
        else stack.push_back(a != b);
      }
    }
  }
  bool all = true;  // side-by-side expressions must all hold
  for (bool v : stack) all = all && v;
  return all;
}

// An expression that is false without its terms, whatever its operators (NOT, XOR ...), can
// hold only for a line that holds one of them.
Requirement FromAnyTerm(const CSearchBoolean& m, const ParserBytes& bytes) {
  if (m.TermCount() == 0 || TrueWithoutTerms(m)) return std::nullopt;
  Requirement any = std::vector<Needle>{};
  for (std::size_t k = 0; k < m.TermCount() && any; ++k)
    any = Either(std::move(any), FromText(m.Term(k).Pattern(), m.Term(k).IsCaseSensitive(), bytes));
  return any;
}

// The UTF-8 source of a UTF-mode expression as Latin-1 bytes, for the 8-bit parsers (whose
// lines hold nothing else); nothing when it holds a character past U+00FF.
std::optional<std::string> Latin1Source(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size()) {
      out += static_cast<char>(((b & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      return std::nullopt;
    }
  }
  return out;
}

Requirement FromRegex(const CSearchRegex& m, const ParserBytes& bytes) {
  // A UTF-mode expression's characters are several bytes each; the reading below takes one
  // byte per character, which the 8-bit parsers' lines are.
  std::string source = m.Source();
  if (m.CompiledUtf()) {
    const std::optional<std::string> latin1 = bytes.utf8 ? std::nullopt : Latin1Source(source);
    if (!latin1) return std::nullopt;
    source = *latin1;
  }
  const std::optional<std::vector<std::string>> strings = RegexRequiredStrings(source);
  if (!strings) return std::nullopt;
  Requirement best;
  for (const std::string& s : *strings) {
    std::u16string wide;
    for (unsigned char c : s) wide.push_back(static_cast<char16_t>(c));
    best = Both(std::move(best), FromText(wide, !m.CompiledCaseless(), bytes));
  }
  return best;
}

// ---- Reading required strings from a regular expression ----

bool IsAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The index just past the class that starts at e[i] == '['; npos when the class is not one
// this reading handles.
std::size_t SkipClass(const std::string& e, std::size_t i) {
  std::size_t j = i + 1;
  if (j < e.size() && e[j] == '^') ++j;
  if (j < e.size() && e[j] == ']') ++j;
  while (j < e.size()) {
    if (e[j] == ']') return j + 1;
    if (e[j] == '[') return std::string::npos;  // POSIX names, collating elements
    j += e[j] == '\\' ? 2 : 1;
  }
  return std::string::npos;
}

// The index just past the group that starts at e[i] == '('; npos for unbalanced groups, for a
// group that opens with "(?" (options that would reach past it, assertions) and for verbs
// "(*...)" anywhere (one may end the match early).
std::size_t SkipGroup(const std::string& e, std::size_t i) {
  int depth = 0;
  for (std::size_t j = i; j < e.size();) {
    const char c = e[j];
    if (c == '\\') {
      j += 2;
    } else if (c == '[') {
      j = SkipClass(e, j);
      if (j == std::string::npos) return j;
    } else if (c == '(') {
      if (j + 1 < e.size() && (e[j + 1] == '*' || (e[j + 1] == '?' && depth == 0))) return std::string::npos;
      ++depth;
      ++j;
    } else if (c == ')') {
      ++j;
      if (--depth == 0) return j;
    } else {
      ++j;
    }
  }
  return std::string::npos;
}

// The index just past a counted repetition "{n}", "{n,}", "{n,m}" or "{,m}" at e[i] == '{';
// npos when the brace is something else.
std::size_t SkipCount(const std::string& e, std::size_t i) {
  std::size_t j = i + 1;
  bool digit = false, comma = false;
  for (; j < e.size() && e[j] != '}'; ++j) {
    if (e[j] >= '0' && e[j] <= '9') digit = true;
    else if (e[j] == ',' && !comma) comma = true;
    else return std::string::npos;
  }
  if (j == e.size() || !digit) return std::string::npos;
  return j + 1;
}

}  // namespace

std::size_t CandidatePlan::Longest() const {
  std::size_t m = 0;
  for (const Needle& n : needles) m = std::max(m, n.size());
  return m;
}

std::optional<ParserBytes> BytesOfParser(const engine::LineParser& parser) {
  // Text: tabs become spaces, NUL and CR nothing. Binary: NUL becomes a space, CR nothing. Chat
  // logs: formatting codes and CR nothing (a colour code also swallows its digits, which only
  // removes characters from the text and so needs no care here).
  if (dynamic_cast<const engine::TextParser*>(&parser)) return MakeBytes({9, 32}, {0, 13});
  if (dynamic_cast<const engine::BinaryParser*>(&parser)) return MakeBytes({0, 32}, {13});
  if (dynamic_cast<const engine::MircParser*>(&parser)) return MakeBytes({}, {2, 3, 13, 15, 22, 31});
  if (dynamic_cast<const engine::Utf8Parser*>(&parser)) {
    // As text, plus the escapes and the characters that take no cell; no byte above 0x7F is a
    // character of its own.
    ParserBytes b = MakeBytes({9, 32}, {0, 13, 27});
    for (int x = 0x80; x < 256; ++x) {
      b.faithful[static_cast<std::size_t>(x)] = false;
      b.drop[static_cast<std::size_t>(x)] = engine::IsZeroWidthLeadByte(static_cast<std::uint8_t>(x));
    }
    b.utf8 = true;
    return b;
  }
  return std::nullopt;
}

CandidatePlan PlanFor(const SearchMatcher& matcher, const ParserBytes& bytes) {
  Requirement r;
  const auto* regex = dynamic_cast<const CSearchRegex*>(&matcher);
  if (const auto* literal = dynamic_cast<const CSearchLiteral*>(&matcher)) {
    r = FromText(literal->Pattern().Pattern(), literal->Pattern().IsCaseSensitive(), bytes);
  } else if (const auto* boolean = dynamic_cast<const CSearchBoolean*>(&matcher)) {
    r = FromBoolean(*boolean, bytes);
    if (!r) r = FromAnyTerm(*boolean, bytes);
  } else if (regex) {
    r = FromRegex(*regex, bytes);
  }
  CandidatePlan plan;
  // The raw reading takes one byte per character: not for an expression compiled in UTF mode
  // over 8-bit lines. In UTF-8 lines a character is several bytes and a byte may stand alone,
  // but a line of ASCII bytes is its characters: an expression written in ASCII runs over the
  // bytes, and a byte from 0x80 up makes its line a candidate wherever it stands. (No
  // character past ASCII is the case partner of an ASCII one below U+0100; the two that are,
  // U+017F and U+212A, do not compile for bytes.)
  const bool asciiSource =
      regex && std::all_of(regex->Source().begin(), regex->Source().end(), [](char c) { return (c & 0x80) == 0; });
  // A required string of one or two characters (a common letter, "er") may leave nearly every
  // line a candidate, each built and tested: the expression run over the bytes is then the
  // better reading (the lines of a rare one are found about as fast either way).
  const bool noNeedles = !r || r->empty();
  const bool weakNeedles =
      !noNeedles && std::any_of(r->begin(), r->end(), [](const Needle& n) { return n.size() <= 2; });
  if (regex && (noNeedles || weakNeedles) && (bytes.utf8 ? asciiSource : !regex->CompiledUtf())) {
    plan.regex = RawRegex::Compile(regex->Source(), regex->CompiledCaseless());
  }
  if (plan.regex) {
    plan.usable = true;
    plan.drop = bytes.drop;
    // A drop byte joins what stands around it, even before a line feed (an expression may
    // look at the line's end); a byte that becomes spaces matters when the expression may
    // use or test a blank.
    for (std::size_t c = 0; c < 256; ++c)
      plan.always[c] = bytes.drop[c] || (bytes.utf8 && c >= 0x80) ||
                       (plan.regex->MayTouchBlanks() && !bytes.faithful[c] && c != 10 && c != 32);
    return plan;
  }
  if (!r || r->empty()) return plan;
  plan.usable = true;
  plan.needles = std::move(*r);
  plan.drop = bytes.drop;
  return plan;
}

CandidatePlan PlanFor(const SearchMatcher& matcher, const engine::LineParser& parser) {
  const std::optional<ParserBytes> bytes = BytesOfParser(parser);
  if (!bytes) return {};
  return PlanFor(matcher, *bytes);
}

std::optional<std::vector<std::string>> RegexRequiredStrings(const std::string& e) {
  std::vector<std::string> out;
  std::string run;
  bool lastIsChar = false;  // the atom before a quantifier is the last character of run
  const auto close = [&] {
    if (!run.empty()) out.push_back(run);
    run.clear();
    lastIsChar = false;
  };
  // A quantifier: an optional character leaves the run; every quantifier ends it.
  const auto quantify = [&](bool optional) {
    if (optional && lastIsChar) run.pop_back();
    close();
  };
  for (std::size_t i = 0; i < e.size();) {
    const unsigned char c = static_cast<unsigned char>(e[i]);
    switch (c) {
      case '\\': {
        if (i + 1 >= e.size()) return std::nullopt;
        const unsigned char n = static_cast<unsigned char>(e[i + 1]);
        if (n >= 128) return std::nullopt;
        if (IsAlnum(n)) {
          static const std::string kClasses = "dDwWsShHvVbB";
          if (kClasses.find(static_cast<char>(n)) == std::string::npos) return std::nullopt;
          close();
        } else {
          run.push_back(static_cast<char>(n));
          lastIsChar = true;
        }
        i += 2;
        break;
      }
      case '[':
        i = SkipClass(e, i);
        if (i == std::string::npos) return std::nullopt;
        close();
        break;
      case '(':
        i = SkipGroup(e, i);
        if (i == std::string::npos) return std::nullopt;
        close();
        break;
      case ')':
      case '|':
        return std::nullopt;
      case '.':
      case '^':
      case '$':
        close();
        ++i;
        break;
      case '*':
      case '?':
        quantify(true);
        ++i;
        break;
      case '+':
        quantify(false);
        ++i;
        break;
      case '{':
        i = SkipCount(e, i);
        if (i == std::string::npos) return std::nullopt;
        quantify(true);
        break;
      default:
        run.push_back(static_cast<char>(c));
        lastIsChar = true;
        ++i;
    }
  }
  close();
  return out;
}

}  // namespace orvane::search
