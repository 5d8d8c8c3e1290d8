#include "engine/text_parser.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/byte_scan.h"
#include "engine/line_code.h"
#include "engine/line_coding.h"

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

bool HasWideVectors() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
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
  PutBytesCodedBy(
      data, count, out, widest,
      [&](const std::uint8_t* p, std::size_t n) { return AtPlainLineStart() ? CodeLines(p, n, out, widest) : 0; },
      [&](const std::uint8_t* p, std::size_t n) { CountLines(p, n); });
}

std::size_t TextParser::CodeLines(const std::uint8_t* data, std::size_t count, LineCode& out, std::uint32_t* widest) {
#if defined(ORVANE_TEXT_AVX2)
  if (HasWideLineMasks()) return CodeLinesWide(data, count, out, widest);
#endif
  return CodeLinesWith<LineFeedAndTabMasks, TextControlCandidates>(data, count, out, widest);
}

// A line's cells are its bytes, plus what its tabs add, less its NUL and CR bytes (which make no
// character). The usual line is coded from where its line feed falls (line_coding.h); a line
// that may be the widest is measured from its control bytes.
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
  const std::size_t most = MaxLineLength();
  const std::size_t tab = TabSize();
  const std::size_t coded = CodeUsualLines<Masks, false>(
      data, count, most, tab, out, widest,
      [&](const std::uint8_t* line, const std::uint8_t* p, LineCode::Word*& w, std::uint32_t& wide) {
        const std::size_t cells = LineCells<Candidates>(data, line, p, tab);
        if (cells >= most) return false;
        wide = std::max(wide, static_cast<std::uint32_t>(cells + 1));
        *w++ = static_cast<LineCode::Word>((p - line + 1) << 1);
        return true;
      });
  if (coded != 0) PlainLinesCounted();
  return coded;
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
