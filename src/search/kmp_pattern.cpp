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

#if defined(ORVANE_SEARCH_AVX2)
namespace {

bool HasAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

// Sixteen candidate starts per step, i..i+15, all <= lastStart; advances i past the candidates
// it has ruled out. Returns the first confirmed start, or -1.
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
      if (confirm(t + i + lane)) return static_cast<std::ptrdiff_t>(i + lane);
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

bool KmpPattern::ConfirmMiddle(const std::uint16_t* p) const {
  for (std::int32_t j = 1; j < m_ - 1; ++j)
    if (table_[p[j]] != folded_[j]) return false;
  return true;
}

std::ptrdiff_t KmpPattern::Find(const char16_t* text, std::size_t n, std::size_t from) const {
  const std::size_t m = static_cast<std::size_t>(m_);
  if (from > n) return -1;
  if (m == 0) return static_cast<std::ptrdiff_t>(from);
  if (n - from < m) return -1;
  const std::uint16_t* t = reinterpret_cast<const std::uint16_t*>(text);
  const std::size_t lastStart = n - m;
  std::size_t i = from;
#if defined(ORVANE_SEARCH_AVX2)
  if (lastStart - from >= 15 && HasAvx2()) {
    const std::ptrdiff_t at = ScanAvx2(t, m, lastStart, first_, last_, i,
                                       [this](const std::uint16_t* p) { return ConfirmMiddle(p); });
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
        if (ConfirmMiddle(t + i + lane)) return static_cast<std::ptrdiff_t>(i + lane);
        mask &= ~(3u << (2 * lane));
      }
    }
  }
#endif
  const std::uint16_t first = folded_[0], last = folded_[m - 1];
  for (; i <= lastStart; ++i)
    if (table_[t[i]] == first && table_[t[i + m - 1]] == last && ConfirmMiddle(t + i))
      return static_cast<std::ptrdiff_t>(i);
  return -1;
}

}  // namespace orvane::search
