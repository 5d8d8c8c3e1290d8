#include "engine/text_parser.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/byte_scan.h"
#include "engine/line_code.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ORVANE_TEXT_AVX2 1
#endif

namespace orvane::engine {

#if defined(ORVANE_TEXT_AVX2)
namespace {
// TextControlCandidates with 32-byte registers: the same bits (every byte up to 13).
__attribute__((target("avx2"))) inline std::uint64_t TextControlCandidatesWide(const std::uint8_t* p) {
  const __m256i limit = _mm256_set1_epi8(13);
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(a, limit), a)));
  const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(b, limit), b)));
  return low | static_cast<std::uint64_t>(high) << 32;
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
  return {EqualMaskWide(a, b, _mm256_set1_epi8(10)), EqualMaskWide(a, b, _mm256_set1_epi8(9))};
}

bool HasWideVectors() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("popcnt") != 0;
  }();
  return has;
}
}  // namespace
#endif

std::unique_ptr<LineParser> TextParser::Clone() const {
  return std::make_unique<TextParser>(Options(), GetIndex());
}

void TextParser::PutBytes(const std::uint8_t* data, std::size_t count) {
  if (!IsCounting() && !WordWrap()) {
    StoreLines(data, count);
  } else if (!IsCounting()) {
    for (const std::uint8_t* p = data, *end = data + count; p != end; ++p) {
      ++currentBytes_;
      Handle(*p);
    }
  } else if (WordWrap()) {
    CountWords(data, count);
  } else {
    CountLines(data, count);
  }
}

// Ordinary bytes between control bytes are counted as one run; a run may span blocks. A line
// feed that ends a run which fits on the line ends the line with it in one step (the usual line:
// text, then its line feed).
template <std::uint64_t (*Candidates)(const std::uint8_t*)>
void TextParser::CountLinesWith(const std::uint8_t* data, std::size_t count) {
  SplitAtStops<Candidates, IsTextControl>(
      data, count, [this](const std::uint8_t* p, std::size_t n) { CountRun(p, n); },
      [this](const std::uint8_t* run, const std::uint8_t* at) {
        const auto n = static_cast<std::size_t>(at - run);
        if (*at == 10 && n < MaxLineLength() - PlainColumn()) {
          CountLineEnd(n + 1, static_cast<std::uint32_t>(n));
          return;
        }
        if (n > 0) CountRun(run, n);
        ++currentBytes_;
        switch (*at) {
          case 10:
            CountLineFeed();
            break;
          case 9:
            CountTab();
            break;
          default:  // NUL or CR: counted with the next character
            current_ = *at;
        }
      },
      [this](const std::uint8_t* block) { SkipNoCharacterBlock(block); });
}

void TextParser::CountLines(const std::uint8_t* data, std::size_t count) {
#if defined(ORVANE_TEXT_AVX2)
  if (HasWideVectors()) return CountLinesWide(data, count);
#endif
  CountLinesWith<TextControlCandidates>(data, count);
}

#if defined(ORVANE_TEXT_AVX2)
// Compiled for the wider unit; flatten inlines the split and its handlers here, where the
// wide candidates can be inlined too.
__attribute__((target("avx2"), flatten)) void TextParser::CountLinesWide(const std::uint8_t* data,
                                                                          std::size_t count) {
  CountLinesWith<TextControlCandidatesWide>(data, count);
}
#else
void TextParser::CountLinesWide(const std::uint8_t* data, std::size_t count) {
  CountLinesWith<TextControlCandidates>(data, count);
}
#endif

void TextParser::PutBytesCoded(const std::uint8_t* data, std::size_t count, LineCode& out, std::uint32_t* widest) {
  if (!IsCounting() || WordWrap()) return LineParser::PutBytesCoded(data, count, out, widest);
  DrainCoded(out, widest);
  while (count > 0) {
    if (AtPlainLineStart()) {
      const std::size_t coded = CodeLines(data, count, out, widest);
      data += coded;
      count -= coded;
      if (count == 0) break;
    }
    // The line the coding stopped at, or the rest of a line begun before, up to its line feed.
    const void* lf = std::memchr(data, 10, count);
    const std::size_t n = lf ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - data) + 1 : count;
    CountLines(data, n);
    DrainCoded(out, widest);
    data += n;
    count -= n;
  }
}

std::size_t TextParser::CodeLines(const std::uint8_t* data, std::size_t count, LineCode& out, std::uint32_t* widest) {
#if defined(ORVANE_TEXT_AVX2)
  if (HasWideVectors()) return CodeLinesWide(data, count, out, widest);
#endif
  return CodeLinesWith<LineFeedAndTabMasks, TextControlCandidates>(data, count, out, widest);
}

// A line's cells are its bytes, plus what its tabs add, less its NUL and CR bytes (which make no
// character); the usual line has fewer cells than the maximum before its line feed, so no
// display line ends inside it. Its word is its byte length; its length, for the widest line, its
// cells and the line feed. Whole 64-byte blocks only: the bytes after the last go to the parse,
// and so does a line that has the maximum cells or more, one that is too long for a single
// word, and a block of nothing but NUL and CR (which the parse skips by blocks).
//
// Only the line feeds and the tabs matter on the way: a stretch of blocks is gone through once
// for where its line feeds fall and how many tabs came before each (no branch per line feed,
// which would be mispredicted about every other block), then its lines are coded from those
// with one predictable test each: a tab adds at most tab size - 1 cells, so a line whose bytes
// with that much for each tab stay under both the maximum and the widest line so far needs no
// more. Only the others (a line that may be the widest or too long) are measured, from their
// control bytes.
namespace {
// The cells of the line [line, p) (no line feed in it), from its control bytes: its bytes, plus
// what its tabs add, less its NUL and CR bytes. Its bytes lie in whole 64-byte blocks from data.
template <std::uint64_t (*Candidates)(const std::uint8_t*)>
std::size_t LineCells(const std::uint8_t* data, const std::uint8_t* line, const std::uint8_t* p, std::size_t tab) {
  const bool tabPowerOfTwo = (tab & (tab - 1)) == 0;
  // Cells added (tabs) and taken (NUL, CR) so far: the cell of a byte at q is q - line + extra.
  std::size_t extra = 0;
  const auto from = static_cast<std::size_t>(line - data), to = static_cast<std::size_t>(p - data);
  for (std::size_t at = from / 64 * 64; at < to; at += 64) {
    std::uint64_t mask = Candidates(data + at);
    if (at < from) mask &= ~std::uint64_t{0} << (from - at);
    if (to - at < 64) mask &= (std::uint64_t{1} << (to - at)) - 1;
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t i = at + static_cast<std::size_t>(std::countr_zero(mask));
      switch (data[i]) {
        case 9: {
          const std::size_t column = i - from + extra;
          extra += tab - 1 - (tabPowerOfTwo ? column & (tab - 1) : column % tab);
          break;
        }
        case 0:
        case 13:
          --extra;
          break;
        default:  // another byte below 14: a character like any other
          break;
      }
    }
  }
  return to - from + extra;
}
}  // namespace

template <LineFeedsAndTabs (*Masks)(const std::uint8_t*), std::uint64_t (*Candidates)(const std::uint8_t*)>
std::size_t TextParser::CodeLinesWith(const std::uint8_t* data, std::size_t count, LineCode& out,
                                      std::uint32_t* widest) {
  if (count < 64) return 0;
  const std::size_t most = MaxLineLength();
  const std::size_t tab = TabSize();
  // Blocks gone through before their lines are coded, and where the line feeds of those fell.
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
    bool zeros = false;
    for (std::size_t b = 0; b < stretchBlocks; ++b) {
      const std::uint8_t* const block = stretch + b * 64;
      std::uint64_t head;
      std::memcpy(&head, block, sizeof head);
      // Text bytes from the space up have a bit outside 0x0D; a block of NUL and CR has none.
      if ((head & ~std::uint64_t{0x0D0D0D0D0D0D0D0D}) == 0 && OnlyNulOrCr(block)) {
        zeros = true;
        break;
      }
      const LineFeedsAndTabs masks = Masks(block);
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
      if (bound >= most || bound >= wide || bytes >= LineCode::kLongLine) [[unlikely]] {
        if (bytes >= LineCode::kLongLine) goto stop;
        const std::size_t cells = LineCells<Candidates>(data, line, p, tab);
        if (cells >= most) goto stop;
        wide = std::max(wide, static_cast<std::uint32_t>(cells + 1));
      }
      *w++ = static_cast<LineCode::Word>(bytes << 1);
      line = p + 1;
      lineTabs = end->tabs;
    }
    // A line this long gets no word: its bytes go to the parse.
    if (zeros || static_cast<std::size_t>(stretch + stretchBlocks * 64 - line) >= LineCode::kLongLine) break;
  }
stop:
  out.End(w);
  *widest = wide;
  if (line != data) PlainLinesCounted();
  return static_cast<std::size_t>(line - data);
}

#if defined(ORVANE_TEXT_AVX2)
__attribute__((target("avx2,popcnt"), flatten)) std::size_t TextParser::CodeLinesWide(const std::uint8_t* data,
                                                                              std::size_t count, LineCode& out,
                                                                              std::uint32_t* widest) {
  return CodeLinesWith<LineFeedAndTabMasksWide, TextControlCandidatesWide>(data, count, out, widest);
}
#else
std::size_t TextParser::CodeLinesWide(const std::uint8_t* data, std::size_t count, LineCode& out,
                                      std::uint32_t* widest) {
  return CodeLinesWith<LineFeedAndTabMasks, TextControlCandidates>(data, count, out, widest);
}
#endif

// Storing mode: ordinary bytes between control bytes are copied as one run; each control byte
// goes through the reference handler.
void TextParser::StoreLines(const std::uint8_t* data, std::size_t count) {
  SplitAtStops<TextControlCandidates, IsTextControl>(
      data, count, [this](const std::uint8_t* p, std::size_t n) { StoreRun(p, n); },
      [this](const std::uint8_t* at) {
        ++currentBytes_;
        Handle(*at);
      },
      [this](const std::uint8_t* block) { SkipNoCharacterBlock(block); });
}

// The same with word wrap: the bytes between word breaks extend the pending word in bulk; each
// break goes through the reference handler.
void TextParser::CountWords(const std::uint8_t* data, std::size_t count) {
  SplitAtStops<WordBreakCandidates, IsWordBreak>(
      data, count, [this](const std::uint8_t* p, std::size_t n) { CountWordRun(p, n); },
      [this](const std::uint8_t* at) {
        ++currentBytes_;
        if (*at == 32)
          CountSpace();
        else
          Handle(*at);
      },
      [this](const std::uint8_t* block) { SkipNoCharacterBlock(block); });
}

}  // namespace orvane::engine
