// Finding the few bytes that matter to the text parser (NUL, tab, line feed, carriage return)
// in a buffer without examining the others one at a time: 16 bytes per step with SSE2 where
// the target has it, a machine word per step otherwise.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane::engine {

constexpr bool IsTextControl(std::uint8_t b) { return b == 0 || b == 9 || b == 10 || b == 13; }

// The first byte in [p, end) that is NUL, tab, LF or CR; end when there is none.
inline const std::uint8_t* FindTextControl(const std::uint8_t* p, const std::uint8_t* end) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8(10);
  const __m128i cr = _mm_set1_epi8(13);
  const __m128i tab = _mm_set1_epi8(9);
  const __m128i nul = _mm_setzero_si128();
  auto mask = [&](const std::uint8_t* q) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                                   _mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, nul)));
    return static_cast<unsigned>(_mm_movemask_epi8(m));
  };
  while (end - p >= 64) {
    const unsigned a = mask(p), b = mask(p + 16), c = mask(p + 32), d = mask(p + 48);
    if ((a | b | c | d) != 0) {
      const std::uint64_t all = std::uint64_t{a} | std::uint64_t{b} << 16 | std::uint64_t{c} << 32 |
                                std::uint64_t{d} << 48;
      return p + __builtin_ctzll(all);
    }
    p += 64;
  }
  while (end - p >= 16) {
    if (const unsigned m = mask(p)) return p + __builtin_ctz(m);
    p += 16;
  }
#else
  // A byte of v is zero exactly where the lowest flag of Zeros(v) is set; flags above the
  // lowest may be false, so only the lowest is used.
  using Word = std::uintptr_t;
  constexpr Word kOnes = ~Word{0} / 0xFF;
  constexpr Word kHigh = kOnes * 0x80;
  auto zeros = [](Word v) { return (v - kOnes) & ~v & kHigh; };
  while (static_cast<std::size_t>(end - p) >= sizeof(Word)) {
    Word v;
    std::memcpy(&v, p, sizeof v);
    const Word m = zeros(v) | zeros(v ^ (kOnes * 9)) | zeros(v ^ (kOnes * 10)) | zeros(v ^ (kOnes * 13));
    if (m != 0) {
      // Little-endian targets: the lowest flagged byte is the first in memory.
      return p + __builtin_ctzll(static_cast<unsigned long long>(m)) / 8;
    }
    p += sizeof(Word);
  }
#endif
  while (p < end && !IsTextControl(*p)) ++p;
  return p;
}

}  // namespace orvane::engine
