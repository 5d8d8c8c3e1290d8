// Coding the usual lines of a counting parser straight from where their line feeds fall, shared
// by the parsers whose every byte takes at most one cell (a tab aside): text and UTF-8.
//
// The usual line ends with its line feed before the maximum length, so no display line ends
// inside it, and its word is its byte length. A stretch of 64-byte blocks is gone through once
// for where its line feeds fall and how many tabs came before each (no branch per line feed,
// which would be mispredicted about every other block), then its lines are coded from those
// with one predictable test each: a tab adds at most tab size - 1 cells and every other byte at
// most one, so a line whose bytes with that much for each tab stay under both the maximum and
// the widest line so far needs no more. Only the others (a line that may be the widest or too
// long) are measured, by the parser.
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/byte_scan.h"
#include "engine/line_code.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ORVANE_LINE_CODING_AVX2 1
#endif

namespace orvane::engine {

#if defined(ORVANE_LINE_CODING_AVX2)
// True on processors with the 32-byte vector unit (and the bit count that comes with it).
inline bool HasWideLineMasks() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("popcnt") != 0;
  }();
  return has;
}

// Bit i set when byte i of the 64 bytes in low and high is `byte`.
__attribute__((target("avx2"))) inline std::uint64_t EqualMaskWide(__m256i low, __m256i high, __m256i byte) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, byte))) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, byte))))
             << 32;
}

// LineFeedAndTabMasks with 32-byte registers.
__attribute__((target("avx2"))) inline LineFeedsAndTabs LineFeedAndTabMasksWide(const std::uint8_t* p) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const __m256i zero = _mm256_setzero_si256();
  return {EqualMaskWide(a, b, _mm256_set1_epi8(10)), EqualMaskWide(a, b, _mm256_set1_epi8(9)),
          _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(a, b), zero)) != 0};
}
#endif

// From a line start (column 0): the usual lines at the front of data into `out`, whole 64-byte
// blocks only; the bytes they cover. The coding ends before a line too long for a single word
// and, with kStopAtNul, before a block that holds a NUL (else before a block of nothing but NUL
// and CR, which the parse skips by blocks). measure(line, p, w, wide) takes a line [line, p]
// (p its line feed) that may be the widest or too long: false to end the coding before it, or
// true with its words written at w (w moved past them) and wide raised to its length.
template <LineFeedsAndTabs (*Masks)(const std::uint8_t*), bool kStopAtNul, typename Measure>
std::size_t CodeUsualLines(const std::uint8_t* data, std::size_t count, std::size_t most, std::size_t tab,
                           LineCode& out, std::uint32_t* widest, Measure measure) {
  if (count < 64) return 0;
  constexpr std::size_t kStretchBytes = 4096;
  struct LineEnd {
    std::uint32_t at;    // the line feed's offset in the stretch
    std::uint32_t tabs;  // tabs counted before it since the call began
  };
  // A line feed per slot, at most 64 per block; a block's first slot is written whether the
  // block has a line feed or not.
  LineEnd ends[kStretchBytes + 1];
  const std::uint8_t* line = data;
  std::uint32_t lineTabs = 0, tabs = 0;
  std::uint32_t wide = *widest;
  // At most one word per line feed.
  LineCode::Word* w = out.ExtendWords(count);
  const std::size_t blocks = count / 64;
  for (std::size_t first = 0; first < blocks; first += kStretchBytes / 64) {
    const std::uint8_t* const stretch = data + first * 64;
    const std::size_t stretchBlocks = std::min(blocks - first, kStretchBytes / 64);
    LineEnd* e = ends;
    bool ended = false;
    for (std::size_t b = 0; b < stretchBlocks; ++b) {
      const std::uint8_t* const block = stretch + b * 64;
      const LineFeedsAndTabs masks = Masks(block);
      if constexpr (kStopAtNul) {
        if (masks.nul) {
          ended = true;
          break;
        }
      } else {
        std::uint64_t head;
        std::memcpy(&head, block, sizeof head);
        // Text bytes from the space up have a bit outside 0x0D; a block of NUL and CR has none.
        if ((head & ~std::uint64_t{0x0D0D0D0D0D0D0D0D}) == 0 && OnlyNulOrCr(block)) {
          ended = true;
          break;
        }
      }
      std::uint64_t lf = masks.lineFeeds;
      const auto at = static_cast<std::uint32_t>(b * 64);
      const auto n = std::popcount(lf);
      // Bit 63 stands in for a missing line feed: the slot is written and not kept.
      auto put = [&](LineEnd* slot) {
        const int i = std::countr_zero(lf | std::uint64_t{1} << 63);
        *slot = {at + static_cast<std::uint32_t>(i),
                 tabs + static_cast<std::uint32_t>(std::popcount(masks.tabs & ((std::uint64_t{1} << i) - 1)))};
        lf &= lf - 1;
      };
      put(e);
      for (LineEnd* slot = e + 1; lf != 0; ++slot) put(slot);
      e += n;
      tabs += static_cast<std::uint32_t>(std::popcount(masks.tabs));
    }
    for (const LineEnd* end = ends; end != e; ++end) {
      const std::uint8_t* const p = stretch + end->at;
      const auto bytes = static_cast<std::size_t>(p - line) + 1;
      // Cells before the line feed at most.
      const std::size_t bound = bytes - 1 + (end->tabs - lineTabs) * (tab - 1);
      if (bytes >= LineCode::kLongLine) [[unlikely]] {
        goto stop;
      } else if (bound >= most || bound >= wide) [[unlikely]] {
        if (!measure(line, p, w, wide)) goto stop;
      } else {
        *w++ = static_cast<LineCode::Word>(bytes << 1);
      }
      line = p + 1;
      lineTabs = end->tabs;
    }
    // A line this long gets no word: its bytes go to the parse.
    if (ended || static_cast<std::size_t>(stretch + stretchBlocks * 64 - line) >= LineCode::kLongLine) break;
  }
stop:
  out.End(w);
  *widest = wide;
  return static_cast<std::size_t>(line - data);
}

}  // namespace orvane::engine
