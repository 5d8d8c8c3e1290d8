#include "search/kmp_pattern.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ORVANE_SEARCH_AVX2 1
#endif

#include "search/case_tables.h"

namespace orvane::search {

namespace {

// What confirming a candidate start found.
enum class KmpVerdict { kMiss, kHit, kGiveUp };
// The result of a candidate scan that stopped at i because confirming had cost too much.
constexpr std::ptrdiff_t kGaveUp = -2;

}  // namespace

#if defined(ORVANE_SEARCH_AVX2)
namespace {

bool HasAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

// Sixteen candidate starts per step, i..i+15, all <= lastStart; advances i past the candidates
// it has ruled out. Returns the first confirmed start, -1 when there is none, or kGaveUp with i
// at the candidate where confirming gave up.
template <typename Confirm>
__attribute__((target("avx2"))) std::ptrdiff_t ScanAvx2(const std::uint16_t* t, std::size_t m, std::size_t lastStart,
                                                       const std::uint16_t first[2], const std::uint16_t last[2],
                                                       std::size_t& i, Confirm confirm) {
  const __m256i f0 = _mm256_set1_epi16(static_cast<short>(first[0]));
  const __m256i f1 = _mm256_set1_epi16(static_cast<short>(first[1]));
  const __m256i l0 = _mm256_set1_epi16(static_cast<short>(last[0]));
  const __m256i l1 = _mm256_set1_epi16(static_cast<short>(last[1]));
  for (; i + 16 <= lastStart + 1; i += 16) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i + m - 1));
    const __m256i hit = _mm256_and_si256(_mm256_or_si256(_mm256_cmpeq_epi16(a, f0), _mm256_cmpeq_epi16(a, f1)),
                                         _mm256_or_si256(_mm256_cmpeq_epi16(b, l0), _mm256_cmpeq_epi16(b, l1)));
    unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hit));
    while (mask != 0) {  // two mask bits per unit
      const unsigned lane = static_cast<unsigned>(__builtin_ctz(mask)) / 2;
      const KmpVerdict v = confirm(i + lane);
      if (v == KmpVerdict::kHit) return static_cast<std::ptrdiff_t>(i + lane);
      if (v == KmpVerdict::kGiveUp) {
        i += lane;
        return kGaveUp;
      }
      mask &= ~(3u << (2 * lane));
    }
  }
  return -1;
}

}  // namespace
#endif

KmpPattern::KmpPattern(std::u16string_view pattern, bool caseSensitive) { Prepare(pattern, caseSensitive); }

void KmpPattern::Prepare(std::u16string_view pattern, bool caseSensitive) {
  pattern_.assign(pattern);
  m_ = static_cast<std::int32_t>(pattern_.size());
  caseFlag_ = caseSensitive;
  table_ = CaseTable(caseSensitive);
  const auto f = [this](std::int32_t k) { return table_[static_cast<std::uint16_t>(pattern_.c_str()[k])]; };

  // Failure links; the pattern's terminating NUL stands at index m.
  next_.assign(static_cast<std::size_t>(m_) + 1, 0);
  next_[0] = -1;
  std::int32_t i = 0, j = -1;
  while (i < m_) {
    while (j >= 0 && f(i) != f(j)) j = next_[j];
    ++i;
    ++j;
    next_[i] = f(i) == f(j) ? next_[j] : j;
  }
  state_ = 0;
  mark_ = -1;

  folded_.resize(static_cast<std::size_t>(m_));
  for (std::int32_t k = 0; k < m_; ++k) folded_[k] = f(k);
  // The units that fold to the first and the last pattern unit: the folded value itself and,
  // without case, its partner.
  if (m_ > 0) {
    const std::uint16_t* partner = caseFlag_ ? IdentityTable() : PartnerTable();
    first_[0] = folded_[0];
    first_[1] = partner[folded_[0]];
    last_[0] = folded_[m_ - 1];
    last_[1] = partner[folded_[m_ - 1]];
  }
}

bool KmpPattern::SearchReference(const char16_t* text, std::size_t n) {
  Reset();
  for (std::size_t i = 0; i < n && !Complete(); ++i) Step(text[i]);
  Finish();
  return mark_ >= 0;
}

bool KmpPattern::Search(const char16_t* text, std::size_t n) {
  const bool found = Find(text, n, 0) >= 0;
  state_ = found ? m_ : 0;
  mark_ = found ? m_ : -1;
  return found;
}

std::int32_t KmpPattern::MiddleMatch(const std::uint16_t* p) const {
  std::int32_t j = 1;
  while (j < m_ - 1 && table_[p[j]] == folded_[j]) ++j;
  return j;
}

std::ptrdiff_t KmpPattern::FindByLinks(const std::uint16_t* t, std::size_t n, std::size_t from) const {
  std::int32_t j = 0;  // pattern units matched so far
  for (std::size_t i = from; i < n; ++i) {
    const std::uint16_t fc = table_[t[i]];
    while (j >= 0 && fc != folded_[static_cast<std::size_t>(j)]) j = next_[static_cast<std::size_t>(j)];
    if (++j == m_) return static_cast<std::ptrdiff_t>(i + 1 - static_cast<std::size_t>(m_));
  }
  return -1;
}

std::ptrdiff_t KmpPattern::Find(const char16_t* text, std::size_t n, std::size_t from) const {
  const std::size_t m = static_cast<std::size_t>(m_);
  if (from > n) return -1;
  if (m == 0) return static_cast<std::ptrdiff_t>(from);
  if (n - from < m) return -1;
  const std::uint16_t* t = reinterpret_cast<const std::uint16_t*>(text);
  const std::size_t lastStart = n - m;
  // Candidates whose first and last units match are confirmed unit by unit. On repetitive text
  // ("aaaa..." for "aaab...a") nearly every start is a candidate and confirming costs up to m
  // units each; once confirming has cost more than twice the text passed (plus one pattern), the
  // rest is searched by the failure links, so a search never costs more than linear time.
  std::size_t work = 0;
  const auto confirm = [this, t, from, m, &work](std::size_t at) {
    const std::int32_t matched = MiddleMatch(t + at);
    if (matched >= m_ - 1) return KmpVerdict::kHit;
    work += static_cast<std::size_t>(matched);
    return work > 2 * (at - from) + m + 64 ? KmpVerdict::kGiveUp : KmpVerdict::kMiss;
  };
  std::size_t i = from;
#if defined(ORVANE_SEARCH_AVX2)
  if (lastStart - from >= 15 && HasAvx2()) {
    const std::ptrdiff_t at = ScanAvx2(t, m, lastStart, first_, last_, i, confirm);
    if (at == kGaveUp) return FindByLinks(t, n, i);
    if (at >= 0) return at;
  }
#endif
#if defined(__SSE2__)
  {
    const __m128i f0 = _mm_set1_epi16(static_cast<short>(first_[0]));
    const __m128i f1 = _mm_set1_epi16(static_cast<short>(first_[1]));
    const __m128i l0 = _mm_set1_epi16(static_cast<short>(last_[0]));
    const __m128i l1 = _mm_set1_epi16(static_cast<short>(last_[1]));
    // Eight candidate starts i..i+7 per step, all of them <= lastStart, so both loads stay
    // inside the text.
    for (; i + 8 <= lastStart + 1; i += 8) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + m - 1));
      const __m128i hit = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi16(a, f0), _mm_cmpeq_epi16(a, f1)),
                                        _mm_or_si128(_mm_cmpeq_epi16(b, l0), _mm_cmpeq_epi16(b, l1)));
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
      while (mask != 0) {  // two mask bits per unit
        const unsigned lane = static_cast<unsigned>(__builtin_ctz(mask)) / 2;
        const KmpVerdict v = confirm(i + lane);
        if (v == KmpVerdict::kHit) return static_cast<std::ptrdiff_t>(i + lane);
        if (v == KmpVerdict::kGiveUp) return FindByLinks(t, n, i + lane);
        mask &= ~(3u << (2 * lane));
      }
    }
  }
#endif
  const std::uint16_t first = folded_[0], last = folded_[m - 1];
  for (; i <= lastStart; ++i) {
    if (table_[t[i]] != first || table_[t[i + m - 1]] != last) continue;
    const KmpVerdict v = confirm(i);
    if (v == KmpVerdict::kHit) return static_cast<std::ptrdiff_t>(i);
    if (v == KmpVerdict::kGiveUp) return FindByLinks(t, n, i);
  }
  return -1;
}

}  // namespace orvane::search
