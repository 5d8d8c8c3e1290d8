#include "search/search_regex.h"

#include <algorithm>
#include <vector>

#include <pcre2posix.h>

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
  bool utf = false;                // compiled with REG_UTF
  std::string narrow;              // scratch: the line as 8-bit text (UTF-8 in UTF mode)
  std::vector<std::int32_t> unitAt;  // UTF mode: the unit of the line each byte of narrow is in, and the length at the end
  std::vector<regmatch_t> slots;   // scratch: match slots of FindRanges
};

CSearchRegex::CSearchRegex(bool caseSensitive) : SearchMatcher(caseSensitive), re_(std::make_unique<Compiled>()) {}

CSearchRegex::~CSearchRegex() {
  if (re_->compiled) regfree(&re_->regex);
}

bool CSearchRegex::Compile(const char16_t* pattern) {
  std::u16string_view units(pattern);
  const bool utf = std::any_of(units.begin(), units.end(), [](char16_t u) { return u >= 0x80; });
  std::string narrow;
  if (utf) {
    re_->utf = true;
    narrow.assign(re_->narrow.data(), ToUtf8(units.data(), static_cast<std::int32_t>(units.size())));
  } else {
    for (char16_t u : units) narrow.push_back(static_cast<char>(u & 0xFF));
  }
  if (re_->compiled) regfree(&re_->regex);
  re_->compiled = false;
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
  return true;
}

const std::string& CSearchRegex::Source() const {
  static const std::string kNone;
  return re_->compiled ? re_->source : kNone;
}

bool CSearchRegex::CompiledCaseless() const { return re_->compiled && re_->caseless; }

bool CSearchRegex::CompiledUtf() const { return re_->compiled && re_->utf; }

std::size_t CSearchRegex::ToUtf8(const char16_t* text, std::int32_t length) {
  const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
  std::string& out = re_->narrow;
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
  const std::size_t n = re_->utf ? ToUtf8(text, length) : Narrow(text, length);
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
  const bool utf = re_->utf;
  const std::size_t n = utf ? ToUtf8(text, length) : Narrow(text, length);
  // Byte offsets to units: one to one, or through the map in UTF mode (an end offset maps to the
  // unit of the next character, so a match takes in the filler of its last character).
  const auto unit = [&](std::size_t b) -> std::int32_t {
    return utf ? re_->unitAt[std::min(b, n)] : static_cast<std::int32_t>(b);
  };
  re_->slots.resize(kMatchSlots);
  MatchRanges found;
  for (std::size_t k = n + 1; k-- > 0;) {
    // In UTF mode a match starts at a character, never inside one.
    if (utf && k < n && (static_cast<unsigned char>(re_->narrow[k]) & 0xC0) == 0x80) continue;
    for (regmatch_t& s : re_->slots) s.rm_so = s.rm_eo = 0;
    re_->slots[0].rm_eo = static_cast<regoff_t>(n - k);  // the suffix from k, by its length
    if (regexec(&re_->regex, re_->narrow.c_str() + k, kMatchSlots, re_->slots.data(), REG_STARTEND) != 0) continue;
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
