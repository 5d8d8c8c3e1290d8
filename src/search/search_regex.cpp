#include "search/search_regex.h"

#include <vector>

#include <pcre2posix.h>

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
  std::string narrow;              // scratch: the line as 8-bit text
  std::vector<regmatch_t> slots;   // scratch: match slots of FindRanges
};

CSearchRegex::CSearchRegex(bool caseSensitive) : SearchMatcher(caseSensitive), re_(std::make_unique<Compiled>()) {}

CSearchRegex::~CSearchRegex() {
  if (re_->compiled) regfree(&re_->regex);
}

bool CSearchRegex::Compile(const char16_t* pattern) {
  std::string narrow;
  for (const char16_t* p = pattern; *p; ++p) narrow.push_back(static_cast<char>(*p & 0xFF));
  if (re_->compiled) regfree(&re_->regex);
  re_->compiled = false;
  re_->regex = regex_t{};
  if (regcomp(&re_->regex, narrow.c_str(), caseSensitive_ ? 0 : REG_ICASE) != 0) {
    errorText_ = "Could not compile regular expression";
    return false;
  }
  errorText_.clear();
  re_->compiled = true;
  re_->source = narrow;
  re_->caseless = !caseSensitive_;
  return true;
}

const std::string& CSearchRegex::Source() const {
  static const std::string kNone;
  return re_->compiled ? re_->source : kNone;
}

bool CSearchRegex::CompiledCaseless() const { return re_->compiled && re_->caseless; }

std::size_t CSearchRegex::Narrow(const char16_t* text, std::int32_t length) {
  const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
  re_->narrow.resize(n);
  char* out = re_->narrow.data();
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
  const std::size_t n = Narrow(text, length);
  regmatch_t whole;
  whole.rm_so = 0;
  whole.rm_eo = static_cast<regoff_t>(n);
  if (regexec(&re_->regex, re_->narrow.c_str(), 0, &whole, REG_STARTEND) != 0) return false;
  if (ranges) *ranges = FindRanges(text, length);
  return true;
}

MatchRanges CSearchRegex::FindRanges(const char16_t* text, std::int32_t length) {
  MatchRanges result;
  if (!re_->compiled) return result;
  const std::size_t n = Narrow(text, length);
  re_->slots.resize(kMatchSlots);
  MatchRanges found;
  for (std::size_t k = n + 1; k-- > 0;) {
    for (regmatch_t& s : re_->slots) s.rm_so = s.rm_eo = 0;
    re_->slots[0].rm_eo = static_cast<regoff_t>(n - k);  // the suffix from k, by its length
    if (regexec(&re_->regex, re_->narrow.c_str() + k, kMatchSlots, re_->slots.data(), REG_STARTEND) != 0) continue;
    found.clear();
    for (const regmatch_t& s : re_->slots)
      if (s.rm_so >= 0 && s.rm_eo > s.rm_so)
        found.push_back({static_cast<std::int32_t>(k + static_cast<std::size_t>(s.rm_so)),
                         static_cast<std::int32_t>(s.rm_eo - s.rm_so)});
    if (!found.empty()) result = Merge(std::move(found), result);
  }
  return result;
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
