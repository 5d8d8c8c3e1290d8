// Finding the few bytes that matter to the text parser (NUL, tab, line feed, carriage return)
// in a buffer without examining the others one at a time: a 64-byte block becomes a bit mask
// of its (candidate) control bytes, with SSE2 where the target has it and eight bytes per step
// otherwise.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane::engine {

constexpr bool IsTextControl(std::uint8_t b) { return b == 0 || b == 9 || b == 10 || b == 13; }

// Bit i set when p[i] is a control byte, for the 64 bytes at p; without processor extensions.
inline std::uint64_t TextControlMaskPortable(const std::uint8_t* p) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kLow7 = kOnes * 0x7F;
  // 0x80 in exactly the bytes of v that are zero (no carries cross bytes).
  auto zeros = [](std::uint64_t v) { return ~(((v & kLow7) + kLow7) | v | kLow7); };
  std::uint64_t mask = 0;
  for (int i = 0; i < 8; ++i) {
    std::uint64_t v;
    std::memcpy(&v, p + 8 * i, sizeof v);
    // Byte k of the word is byte k in memory on the little-endian targets we build for.
    const std::uint64_t flags = zeros(v) | zeros(v ^ (kOnes * 9)) | zeros(v ^ (kOnes * 10)) | zeros(v ^ (kOnes * 13));
    // Gather the eight 0x80 flags into eight bits, byte k to bit k.
    const std::uint64_t bits = ((flags >> 7) * 0x0102040810204080ull) >> 56;
    mask |= bits << (8 * i);
  }
  return mask;
}

// Bit i set when p[i] may be a control byte, for the 64 bytes at p: every control byte is
// marked, and with SSE2 also the other bytes below 14 (rare in text; the caller checks each
// marked byte with IsTextControl). Two operations per 16 bytes instead of eight.
inline std::uint64_t TextControlCandidates(const std::uint8_t* p) {
#if defined(__SSE2__)
  const __m128i limit = _mm_set1_epi8(13);
  auto mask16 = [&](const std::uint8_t* q) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, limit), v);  // v <= 13
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(low)));
  };
  return mask16(p) | mask16(p + 16) << 16 | mask16(p + 32) << 32 | mask16(p + 48) << 48;
#else
  return TextControlMaskPortable(p);
#endif
}

}  // namespace orvane::engine
