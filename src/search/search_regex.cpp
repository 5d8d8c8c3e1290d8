#include "search/search_regex.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <pcre2posix.h>
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "engine/unicode_width.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane::search {

namespace {

constexpr std::size_t kMatchSlots = 1024;

}  // namespace

struct CSearchRegex::Compiled {
  regex_t regex{};                 // the compiled program, group count and error offset
  bool compiled = false;           // regex holds a compiled expression
  std::string source;              // the expression of the compiled program
  bool caseless = false;           // compiled with REG_ICASE
  bool utf = false;                // compiled with REG_UTF (the expression holds a character past ASCII)
  // Scratch: the line as 8-bit text (not cleared before use: every byte is written), with a
  // NUL after it.
  std::unique_ptr<char[]> narrow;
  std::size_t narrowCapacity = 0;
  bool independent = false;        // StartIndependent(source)
  std::size_t slotCount = 1;       // slots MatchFrom asks for: the whole match and every group
  // UTF mode scratch: the line as UTF-8, and the unit of the line each of its bytes is in (with
  // the line's length at the end).
  std::string utf8;
  std::vector<std::int32_t> unitAt;
  std::vector<regmatch_t> slots;   // scratch: match slots of FindRanges
  // Scratch of AllMatches: where each match begins, where its ranges begin in matchRanges
  // (one more entry at the end), and the ranges of all of them.
  std::vector<std::size_t> matchAt, matchFirst;
  MatchRanges matchRanges;
  // PCRE2's own compiled form of the same source and options, for matching in pieces; null
  // unless the expression is 8-bit and start-independent.
  pcre2_code* native = nullptr;
  pcre2_match_data* nativeMatch = nullptr;

  void ReleaseNative() {
    if (nativeMatch) pcre2_match_data_free(nativeMatch);
    if (native) pcre2_code_free(native);
    nativeMatch = nullptr;
    native = nullptr;
  }
  ~Compiled() { ReleaseNative(); }
};

CSearchRegex::CSearchRegex(bool caseSensitive) : SearchMatcher(caseSensitive), re_(std::make_unique<Compiled>()) {}

CSearchRegex::~CSearchRegex() {
  if (re_->compiled) regfree(&re_->regex);
}

bool CSearchRegex::Compile(const char16_t* pattern) {
  std::u16string_view units(pattern);
  // An expression holding a character past ASCII runs in UTF mode on the line as UTF-8.
  const bool utf = std::any_of(units.begin(), units.end(), [](char16_t u) { return u >= 0x80; });
  std::string narrow;
  if (utf) {
    const std::size_t length = ToUtf8(units.data(), static_cast<std::int32_t>(units.size()));
    narrow.assign(re_->utf8.data(), length);
  } else {
    for (char16_t u : units) narrow.push_back(static_cast<char>(u & 0xFF));
  }
  if (re_->compiled) regfree(&re_->regex);
  re_->compiled = false;
  re_->ReleaseNative();
  re_->utf = utf;
  re_->regex = regex_t{};
  if (regcomp(&re_->regex, narrow.c_str(), (caseSensitive_ ? 0 : REG_ICASE) | (utf ? REG_UTF : 0)) != 0) {
    errorText_ = "Could not compile regular expression";
    return false;
  }
  errorText_.clear();
  re_->compiled = true;
  re_->source = narrow;
  re_->caseless = !caseSensitive_;
  // The one-pass ranges work on the 8-bit text; in UTF mode the ranges are found per position.
  re_->independent = !utf && StartIndependent(narrow);
  re_->slotCount = std::min(kMatchSlots, re_->regex.re_nsub + 1);
  if (re_->independent) {
    // The options regcomp gives PCRE2 for these flags; no JIT, as regexec runs without it, so
    // that the limits count alike on both ways.
    int error = 0;
    PCRE2_SIZE offset = 0;
    re_->native = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(narrow.data()), narrow.size(),
                                caseSensitive_ ? 0u : PCRE2_CASELESS, &error, &offset, nullptr);
    if (re_->native) re_->nativeMatch = pcre2_match_data_create(static_cast<std::uint32_t>(re_->slotCount), nullptr);
    if (!re_->nativeMatch) re_->ReleaseNative();
  }
  return true;
}

bool CSearchRegex::MatchesInPieces() const { return re_->compiled && re_->native != nullptr; }

CSearchRegex::PieceMatch CSearchRegex::FindInPiece(const char* data, std::size_t n, std::size_t from, bool final,
                                                   std::size_t* start, MatchRanges* found) {
  const int rc = pcre2_match(re_->native, reinterpret_cast<PCRE2_SPTR>(data), n, from,
                             final ? 0u : PCRE2_PARTIAL_HARD, re_->nativeMatch, nullptr);
  if (rc == PCRE2_ERROR_NOMATCH) return PieceMatch::kNone;
  const PCRE2_SIZE* slots = pcre2_get_ovector_pointer(re_->nativeMatch);
  if (rc == PCRE2_ERROR_PARTIAL) {
    *start = slots[0];
    return PieceMatch::kPartial;
  }
  if (rc < 0) throw SearchTooComplex();  // a limit (the expression and text are valid)
  *start = slots[0];
  if (found) {
    found->clear();
    const std::size_t set = rc == 0 ? re_->slotCount : std::min<std::size_t>(static_cast<std::size_t>(rc), re_->slotCount);
    for (std::size_t i = 0; i < set; ++i) {
      const PCRE2_SIZE so = slots[2 * i], eo = slots[2 * i + 1];
      if (so != PCRE2_UNSET && eo > so)
        found->push_back({static_cast<std::int32_t>(so), static_cast<std::int32_t>(eo - so)});
    }
  }
  return PieceMatch::kFound;
}

const std::string& CSearchRegex::Source() const {
  static const std::string kNone;
  return re_->compiled ? re_->source : kNone;
}

bool CSearchRegex::CompiledCaseless() const { return re_->compiled && re_->caseless; }

bool CSearchRegex::CompiledUtf() const { return re_->compiled && re_->utf; }

std::size_t CSearchRegex::ToUtf8(const char16_t* text, std::int32_t length) {
  const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
  std::string& out = re_->utf8;
  std::vector<std::int32_t>& at = re_->unitAt;
  out.clear();
  at.clear();
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t cp = text[i];
    const auto unit = static_cast<std::int32_t>(i);
    if (cp == engine::kWideFiller) continue;
    if (engine::IsHighSurrogate(cp) && i + 1 < n && engine::IsLowSurrogate(text[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00u);
    } else if (engine::IsHighSurrogate(cp) || engine::IsLowSurrogate(cp)) {
      cp = 0xFFFD;
    }
    const std::size_t before = out.size();
    engine::AppendUtf8(out, cp);
    at.insert(at.end(), out.size() - before, unit);
  }
  at.push_back(static_cast<std::int32_t>(n));
  return out.size();
}

const char* CSearchRegex::Converted(const char16_t* text, std::int32_t length, std::size_t* n) {
  if (re_->utf) {
    *n = ToUtf8(text, length);
    return re_->utf8.c_str();
  }
  *n = Narrow(text, length);
  return re_->narrow.get();
}

std::size_t CSearchRegex::Narrow(const char16_t* text, std::int32_t length) {
  const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
  // A buffer left large by a long line is given back once lines are short again.
  if (n + 1 > re_->narrowCapacity || (re_->narrowCapacity > (std::size_t{4} << 20) && n < re_->narrowCapacity / 8)) {
    re_->narrow.reset();
    re_->narrowCapacity = std::max<std::size_t>(n + 1, 256);
    re_->narrow.reset(new char[re_->narrowCapacity]);
  }
  char* out = re_->narrow.get();
  out[n] = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen units at a time: keep each unit's low byte, then pack the words into bytes.
  const __m128i low = _mm_set1_epi16(0x00FF);
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)), low);
    const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8)), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
  }
#endif
  for (; i < n; ++i) out[i] = static_cast<char>(text[i] & 0xFF);
  return n;
}

// The whole line is passed by its length (REG_STARTEND), not up to the first NUL byte: a unit
// whose low byte is 0 (a NUL in the file, or U+0100, U+4E00 ...) does not hide the rest of the
// line from the expression.
bool CSearchRegex::Match(const char16_t* text, std::int32_t length, MatchRanges* ranges) {
  if (!re_->compiled) return false;
  std::size_t n = 0;
  const char* converted = Converted(text, length, &n);
  regmatch_t whole;
  whole.rm_so = 0;
  whole.rm_eo = static_cast<regoff_t>(n);
  const int rc = regexec(&re_->regex, converted, 0, &whole, REG_STARTEND);
  if (rc == REG_NOMATCH) return false;
  if (rc != 0) throw SearchTooComplex();  // a limit, not an answer
  if (ranges) *ranges = FindRanges(text, length);
  return true;
}

MatchRanges CSearchRegex::FindRangesBySuffix(const char16_t* text, std::int32_t length) {
  MatchRanges result;
  if (!re_->compiled) return result;
  const bool utf = re_->utf;
  std::size_t n = 0;
  const char* converted = Converted(text, length, &n);
  // Byte offsets to units: one to one, or through the map in UTF mode (an end offset maps to the
  // unit of the next character, so a match takes in the filler of its last character).
  const auto unit = [&](std::size_t b) -> std::int32_t {
    return utf ? re_->unitAt[std::min(b, n)] : static_cast<std::int32_t>(b);
  };
  re_->slots.resize(kMatchSlots);
  MatchRanges found;
  for (std::size_t k = n + 1; k-- > 0;) {
    // In UTF mode a match starts at a character, never inside one.
    if (utf && k < n && (static_cast<unsigned char>(converted[k]) & 0xC0) == 0x80) continue;
    for (regmatch_t& s : re_->slots) s.rm_so = s.rm_eo = 0;
    re_->slots[0].rm_eo = static_cast<regoff_t>(n - k);  // the suffix from k, by its length
    if (regexec(&re_->regex, converted + k, kMatchSlots, re_->slots.data(), REG_STARTEND) != 0) continue;
    found.clear();
    for (const regmatch_t& s : re_->slots)
      if (s.rm_so >= 0 && s.rm_eo > s.rm_so) {
        const std::int32_t start = unit(k + static_cast<std::size_t>(s.rm_so));
        const std::int32_t end = unit(k + static_cast<std::size_t>(s.rm_eo));
        if (end > start) found.push_back({start, end - start});
      }
    if (!found.empty()) result = Merge(std::move(found), result);
  }
  return result;
}

bool CSearchRegex::StartIndependent(const std::string& e) {
  bool inClass = false;
  for (std::size_t i = 0; i < e.size(); ++i) {
    const char c = e[i];
    if (c == '\\') {
      if (i + 1 >= e.size()) return true;
      const char d = e[++i];
      // \A \G \b \B look before the start; \K moves it; \Q..\E and \c hide what follows.
      if (d == 'Q' || d == 'c' || (!inClass && d != '\0' && std::strchr("AGbBK", d))) return false;
      continue;
    }
    if (inClass) {
      if (c == ']') inClass = false;
      continue;
    }
    if (c == '[') {
      inClass = true;
      if (i + 1 < e.size() && e[i + 1] == '^') ++i;
      if (i + 1 < e.size() && e[i + 1] == ']') ++i;  // a leading ] is a member
      continue;
    }
    if (c == '^') return false;
    if (c == '(' && i + 1 < e.size()) {
      const char d = e[i + 1];
      if (d == '*') return false;  // verbs and start-of-pattern options
      if (d == '?' && i + 2 < e.size()) {
        const char f = e[i + 2];
        if (f == 'C' || f == '#') return false;  // callouts, comments
        if (f == '<' && i + 3 < e.size() && (e[i + 3] == '=' || e[i + 3] == '!')) return false;  // lookbehind
        if (f == 'x' || f == 'X' || (f == '^')) return false;  // extended syntax, option resets
      }
    }
  }
  return true;
}

bool CSearchRegex::MatchFrom(std::size_t k, std::size_t n, MatchRanges* found, std::size_t* at) {
  re_->slots.resize(re_->slotCount);
  for (regmatch_t& s : re_->slots) s.rm_so = s.rm_eo = 0;
  re_->slots[0].rm_eo = static_cast<regoff_t>(n - k);  // the text from k, by its length
  if (regexec(&re_->regex, re_->narrow.get() + k, re_->slotCount, re_->slots.data(), REG_STARTEND) != 0) return false;
  *at = k + static_cast<std::size_t>(re_->slots[0].rm_so);
  found->clear();
  for (const regmatch_t& s : re_->slots)
    if (s.rm_so >= 0 && s.rm_eo > s.rm_so)
      found->push_back({static_cast<std::int32_t>(k + static_cast<std::size_t>(s.rm_so)),
                        static_cast<std::int32_t>(s.rm_eo - s.rm_so)});
  return true;
}

void CSearchRegex::AllMatches(std::size_t n) {
  re_->matchAt.clear();
  re_->matchFirst.clear();
  re_->matchRanges.clear();
  MatchRanges found;
  std::size_t at = 0;
  for (std::size_t k = 0; k <= n && MatchFrom(k, n, &found, &at); k = at + 1) {
    re_->matchAt.push_back(at);
    re_->matchFirst.push_back(re_->matchRanges.size());
    re_->matchRanges.insert(re_->matchRanges.end(), found.begin(), found.end());
  }
  re_->matchFirst.push_back(re_->matchRanges.size());
}

namespace {

// Merge (see CSearchRegex::Merge) of a into r, with r kept as a stack (its first range last),
// so that only the ranges a touches are moved. Returns whether r changed.
bool MergeOnto(const MatchRange* first, const MatchRange* end, MatchRanges& stack, MatchRanges& out,
               MatchRanges& popped) {
  out.assign(first, end);
  popped.clear();
  std::size_t ia = 0;
  while (ia < out.size() && !stack.empty()) {
    const MatchRange b = stack.back();
    const std::int32_t as = out[ia].start, ae = out[ia].start + out[ia].length;
    const std::int32_t bs = b.start, be = b.start + b.length;
    if (bs >= as && be <= ae) {  // inside: dropped
      popped.push_back(b);
      stack.pop_back();
    } else if (as <= bs && bs <= ae && be > ae) {  // runs past the end: extends a
      out[ia].length = be - as;
      popped.push_back(b);
      stack.pop_back();
    } else if (bs > as) {  // beyond a
      ++ia;
    } else {  // starts before a: dropped
      popped.push_back(b);
      stack.pop_back();
      ++ia;
    }
  }
  stack.insert(stack.end(), out.rbegin(), out.rend());
  return popped != out;
}

}  // namespace

MatchRanges CSearchRegex::MergedFrom(std::size_t from) {
  return MergedRanges(re_->matchAt, re_->matchFirst, re_->matchRanges, from);
}

MatchRanges CSearchRegex::MergedRanges(const std::vector<std::size_t>& at, const std::vector<std::size_t>& firsts,
                                       const MatchRanges& ranges, std::size_t from) {
  MatchRanges stack, out, popped;
  for (std::size_t i = at.size(); i-- > 0 && at[i] >= from;) {
    // Positions lo..at[i] all find this match; each merges it once, as long as that changes
    // anything (merging the same ranges into an unchanged list changes nothing again).
    const std::size_t lo = std::max(i > 0 ? at[i - 1] + 1 : 0, from);
    const MatchRange* first = ranges.data() + firsts[i];
    const MatchRange* end = ranges.data() + firsts[i + 1];
    if (first == end) continue;
    for (std::size_t k = lo; k <= at[i]; ++k)
      if (!MergeOnto(first, end, stack, out, popped)) break;
  }
  MatchRanges result(stack.rbegin(), stack.rend());
  for (MatchRange& r : result) r.start -= static_cast<std::int32_t>(from);
  return result;
}

MatchRanges CSearchRegex::FindRanges(const char16_t* text, std::int32_t length) {
  if (!re_->compiled) return {};
  if (!re_->independent) return FindRangesBySuffix(text, length);
  const std::size_t n = Narrow(text, length);
  AllMatches(n);
  return MergedFrom(0);
}

std::size_t CSearchRegex::NarrowHit(const char16_t* text, std::int32_t length,
                                    const std::vector<std::int32_t>& starts, std::size_t last,
                                    MatchRanges* ranges) {
  if (!re_->compiled || !re_->independent) return SearchMatcher::NarrowHit(text, length, starts, last, ranges);
  const std::size_t n = Narrow(text, length);
  AllMatches(n);
  const std::size_t h = re_->matchAt.empty() ? 0 : LastStartAtOrBefore(starts, last, static_cast<std::int64_t>(re_->matchAt.back()));
  *ranges = MergedFrom(starts.empty() ? 0 : static_cast<std::size_t>(starts[h]));
  return h;
}

MatchRanges CSearchRegex::Merge(MatchRanges a, const MatchRanges& r) {
  std::size_t ia = 0, ib = 0;
  while (ia < a.size() && ib < r.size()) {
    const std::int32_t as = a[ia].start, ae = a[ia].start + a[ia].length;
    const std::int32_t bs = r[ib].start, be = r[ib].start + r[ib].length;
    if (bs >= as && be <= ae) {  // inside: dropped
      ++ib;
    } else if (as <= bs && bs <= ae && be > ae) {  // runs past the end: extends a
      a[ia].length = be - as;
      ++ib;
    } else if (bs > as) {  // beyond a
      ++ia;
    } else {  // starts before a: dropped
      ++ia;
      ++ib;
    }
  }
  a.insert(a.end(), r.begin() + static_cast<std::ptrdiff_t>(ib), r.end());
  return a;
}

}  // namespace orvane::search
