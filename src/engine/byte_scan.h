// Finding the few bytes that matter to the text parser (NUL, tab, line feed, carriage return)
// in a buffer without examining the others one at a time: a 64-byte block becomes a bit mask
// of its (candidate) control bytes, with SSE2 where the target has it and eight bytes per step
// otherwise.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane::engine {

constexpr bool IsTextControl(std::uint8_t b) { return b == 0 || b == 9 || b == 10 || b == 13; }

// Bit i set when p[i] is one of the bytes Bytes..., for the 64 bytes at p; without processor
// extensions.
template <std::uint8_t... Bytes>
inline std::uint64_t ByteMaskPortable(const std::uint8_t* p) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kLow7 = kOnes * 0x7F;
  // 0x80 in exactly the bytes of v that are zero (no carries cross bytes).
  auto zeros = [](std::uint64_t v) { return ~(((v & kLow7) + kLow7) | v | kLow7); };
  std::uint64_t mask = 0;
  for (int i = 0; i < 8; ++i) {
    std::uint64_t v;
    std::memcpy(&v, p + 8 * i, sizeof v);
    // Byte k of the word is byte k in memory on the little-endian targets we build for.
    const std::uint64_t flags = (zeros(v ^ (kOnes * Bytes)) | ...);
    // Gather the eight 0x80 flags into eight bits, byte k to bit k.
    const std::uint64_t bits = ((flags >> 7) * 0x0102040810204080ull) >> 56;
    mask |= bits << (8 * i);
  }
  return mask;
}

inline std::uint64_t TextControlMaskPortable(const std::uint8_t* p) { return ByteMaskPortable<0, 9, 10, 13>(p); }

constexpr bool IsWordBreak(std::uint8_t b) { return b == 32 || IsTextControl(b); }

#if defined(__SSE2__)
// Bit i set when p[i] <= Limit, for the 64 bytes at p.
template <std::uint8_t Limit>
inline std::uint64_t BytesUpTo(const std::uint8_t* p) {
  const __m128i limit = _mm_set1_epi8(static_cast<char>(Limit));
  auto mask16 = [&](const std::uint8_t* q) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, limit), v);
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(low)));
  };
  return mask16(p) | mask16(p + 16) << 16 | mask16(p + 32) << 32 | mask16(p + 48) << 48;
}
#endif

// Bit i set when p[i] may be a control byte, for the 64 bytes at p: every control byte is
// marked, and with SSE2 also the other bytes below 14 (rare in text; the caller checks each
// marked byte with IsTextControl). Two operations per 16 bytes instead of eight.
inline std::uint64_t TextControlCandidates(const std::uint8_t* p) {
#if defined(__SSE2__)
  return BytesUpTo<13>(p);
#else
  return TextControlMaskPortable(p);
#endif
}

// The line feeds and the tabs of the 64 bytes at p, as two bit masks, and whether they hold a NUL.
struct LineFeedsAndTabs {
  std::uint64_t lineFeeds = 0;
  std::uint64_t tabs = 0;
  bool nul = false;
};

inline LineFeedsAndTabs LineFeedAndTabMasks(const std::uint8_t* p) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8(10);
  const __m128i tab = _mm_set1_epi8(9);
  LineFeedsAndTabs masks;
  __m128i least = _mm_set1_epi8(-1);
  for (int i = 0; i < 64; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    masks.lineFeeds |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))) << i;
    masks.tabs |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tab)))) << i;
    least = _mm_min_epu8(least, v);
  }
  masks.nul = _mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) != 0;
  return masks;
#else
  return {ByteMaskPortable<10>(p), ByteMaskPortable<9>(p), ByteMaskPortable<0>(p) != 0};
#endif
}

// The same for word breaks (control bytes and the space): with SSE2 every byte up to 32.
inline std::uint64_t WordBreakCandidates(const std::uint8_t* p) {
#if defined(__SSE2__)
  return BytesUpTo<32>(p);
#else
  return ByteMaskPortable<0, 9, 10, 13, 32>(p);
#endif
}

// True when all 64 bytes at p are NUL or CR, the bytes that make no character in plain text (a
// zero-filled region is skipped a block at a time with this).
inline bool OnlyNulOrCr(const std::uint8_t* p) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i cr = _mm_set1_epi8(13);
  int all = 0xFFFF;
  for (int i = 0; i < 64; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    all &= _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, cr)));
  }
  return all == 0xFFFF;
#else
  return ByteMaskPortable<0, 13>(p) == ~std::uint64_t{0};
#endif
}


// Bytes the UTF-8 parser handles one at a time: the text controls, ESC and every byte of a
// multi-byte sequence; the printable ASCII between them is counted or copied in bulk.
constexpr bool IsUtf8Stop(std::uint8_t b) { return IsTextControl(b) || b == 27 || b >= 0x80; }
// The same with the word breaks (the space) for word wrap.
constexpr bool IsUtf8WordStop(std::uint8_t b) { return IsWordBreak(b) || b == 27 || b >= 0x80; }

// Bit i set when p[i] may be a stop of the UTF-8 parser: a byte up to Limit (27 covers ESC and
// the controls of IsUtf8Stop, 32 also the space of IsUtf8WordStop) or above 0x7F; every stop is
// marked, the caller checks each marked byte. Three operations per 16 bytes, as for text.
template <std::uint8_t Limit>
inline std::uint64_t Utf8StopCandidates(const std::uint8_t* p) {
#if defined(__SSE2__)
  // v + (128 - (Limit + 1)) takes the bytes Limit + 1 .. 127 to -128 .. -(Limit + 2) as signed
  // bytes and every other byte above that: one signed compare finds the controls and the bytes
  // above 0x7F together.
  static_assert(Limit >= 27, "ESC must be a candidate");
  const __m128i shift = _mm_set1_epi8(static_cast<char>(127 - Limit));
  const __m128i floor = _mm_set1_epi8(static_cast<char>(-(Limit + 2)));
  auto mask16 = [&](const std::uint8_t* q) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i stop = _mm_cmpgt_epi8(_mm_add_epi8(v, shift), floor);
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(stop)));
  };
  return mask16(p) | mask16(p + 16) << 16 | mask16(p + 32) << 32 | mask16(p + 48) << 48;
#else
  std::uint64_t high = 0;
  for (int i = 0; i < 8; ++i) {
    std::uint64_t v;
    std::memcpy(&v, p + 8 * i, sizeof v);
    const std::uint64_t bits = (((v & 0x8080808080808080ull) >> 7) * 0x0102040810204080ull) >> 56;
    high |= bits << (8 * i);
  }
  if constexpr (Limit == 27)
    return high | ByteMaskPortable<0, 9, 10, 13, 27>(p);
  else
    return high | ByteMaskPortable<0, 9, 10, 13, 27, 32>(p);
#endif
}

// Bit i set when p[i] is below 0x20 or above 0x7F, for the 64 bytes at p: the bytes that are
// not printable ASCII (DEL is) in one signed compare per 16 bytes.
inline std::uint64_t ControlOrHighMask(const std::uint8_t* p) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(0x20);
  auto mask16 = [&](const std::uint8_t* q) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, space))));
  };
  return mask16(p) | mask16(p + 16) << 16 | mask16(p + 32) << 32 | mask16(p + 48) << 48;
#else
  std::uint64_t mask = 0;
  for (int i = 0; i < 8; ++i) {
    std::uint64_t v;
    std::memcpy(&v, p + 8 * i, sizeof v);
    // 0x80 in a byte whose low seven bits are 0x20 or more; or'ed with the byte's own top bit
    // and inverted where needed, the bytes below 0x20 or above 0x7F.
    const std::uint64_t printable = (v & 0x7F7F7F7F7F7F7F7Full) + 0x6060606060606060ull;
    const std::uint64_t flags = (~printable | v) & 0x8080808080808080ull;
    mask |= (((flags >> 7) * 0x0102040810204080ull) >> 56) << (8 * i);
  }
  return mask;
#endif
}

// Splits data at the bytes IsStop accepts (found Candidates' 64 bytes at a time): stretch(p, n)
// for each non-empty run of other bytes, stop(p) for each such byte, in order; a 64-byte block
// of only NUL and CR bytes (stops that make no character) goes to nothing(block) at once, so
// that a zero-filled region costs a few compares per block. A stop that returns a pointer has
// consumed the bytes up to it (a whole UTF-8 sequence, an escape): the split goes on there. A
// stop taking two pointers, stop(run, p), is given the run before p as well (possibly empty)
// instead of a stretch call, so that it can handle both at once (a line's text and its end).
template <std::uint64_t (*Candidates)(const std::uint8_t*), bool (*IsStop)(std::uint8_t), typename Stretch,
          typename Stop, typename Nothing>
void SplitAtStops(const std::uint8_t* data, std::size_t count, Stretch stretch, Stop stop, Nothing nothing) {
  const std::uint8_t* const end = data + count;
  const std::uint8_t* run = data;  // the first byte not handled yet
  auto at = [&](const std::uint8_t* p) {
    if (p < run) return;  // consumed by the stop before
    if constexpr (std::is_invocable_v<Stop&, const std::uint8_t*, const std::uint8_t*>) {
      stop(run, p);
      run = p + 1;
    } else {
      if (p != run) stretch(run, static_cast<std::size_t>(p - run));
      if constexpr (std::is_void_v<decltype(stop(p))>) {
        stop(p);
        run = p + 1;
      } else {
        run = stop(p);
      }
    }
  };
  // The candidates of a block from byte `from` on (bytes before it were consumed).
  const auto from = [](std::uint64_t mask, std::ptrdiff_t skip) {
    return skip >= 64 ? 0 : mask & (~std::uint64_t{0} << skip);
  };
  const std::uint8_t* block = data;
  for (; end - block >= 64; block += 64) {
    std::uint64_t mask = Candidates(block);
    if (run > block) {
      mask = from(mask, run - block);
    } else if (mask == ~std::uint64_t{0} && OnlyNulOrCr(block)) {
      if (block != run) stretch(run, static_cast<std::size_t>(block - run));
      nothing(block);
      run = block + 64;
      continue;
    }
    while (mask != 0) {
      const std::uint8_t* p = block + __builtin_ctzll(mask);
      mask &= mask - 1;
      if (!IsStop(*p)) continue;
      at(p);
      if (run > p + 1) mask = from(mask, run - block);
    }
  }
  for (; block != end; ++block)
    if (IsStop(*block)) at(block);
  if (run < end) stretch(run, static_cast<std::size_t>(end - run));
}

}  // namespace orvane::engine
