#include "engine/text_parser.h"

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
  return CodeLinesWith<TextControlCandidates>(data, count, out, widest);
}

// A line's cells are its bytes, plus what its tabs add, less its NUL and CR bytes (which make no
// character); the usual line has fewer cells than the maximum before its line feed, so no
// display line ends inside it. Its word is its byte length; its length, for the widest line, its
// cells and the line feed. Whole 64-byte blocks only: the bytes after the last go to the parse,
// and so does a line that already has the maximum cells at a block's start, one that is too long
// for a single word, and a block of nothing but NUL and CR (which the parse skips by blocks).
template <std::uint64_t (*Candidates)(const std::uint8_t*)>
std::size_t TextParser::CodeLinesWith(const std::uint8_t* data, std::size_t count, LineCode& out,
                                      std::uint32_t* widest) {
  if (count < 64) return 0;
  const auto most = static_cast<std::uintptr_t>(MaxLineLength());
  const std::uintptr_t tab = TabSize();
  // The column within its tab stop: with a mask for the usual sizes (a division takes tens of
  // cycles).
  const bool tabPowerOfTwo = (tab & (tab - 1)) == 0;
  // Addresses as integers: where the line being coded begins, and where it would reach the
  // maximum cells (its beginning plus the maximum, less what its tabs added, plus its NULs and
  // CRs): a byte at `full` or past it has a cell index of `most` or more. (Should `full` wrap
  // past the top of the address space, every line looks full and goes to the parse.)
  auto address = [](const std::uint8_t* q) { return reinterpret_cast<std::uintptr_t>(q); };
  const std::uint8_t* line = data;
  std::uintptr_t full = address(data) + most;
  std::uint32_t wide = *widest;
  // At most one word per line feed.
  LineCode::Word* w = out.ExtendWords(count);
  const std::uint8_t* const last = data + (count - 64);
  for (const std::uint8_t* block = data; block <= last && address(block) < full; block += 64) {
    std::uint64_t mask = Candidates(block);
    const std::uint64_t all = mask;
    while (mask != 0) {
      const std::uint8_t* p = block + __builtin_ctzll(mask);
      mask &= mask - 1;
      switch (*p) {
        case 10: {
          const auto bytes = static_cast<std::uintptr_t>(p - line) + 1;
          if (address(p) >= full || bytes >= LineCode::kLongLine) goto stop;
          *w++ = static_cast<LineCode::Word>(bytes << 1);
          // Its cells, p - full + most, and the line feed.
          wide = std::max(wide, static_cast<std::uint32_t>(address(p) + most + 1 - full));
          line = p + 1;
          full = address(line) + most;
          break;
        }
        case 9:
        {
          const std::uintptr_t column = address(p) + most - full;
          full -= tab - 1 - (tabPowerOfTwo ? column & (tab - 1) : column % tab);
          break;
        }
        case 0:
        case 13:
          if (all == ~std::uint64_t{0} && p == block && OnlyNulOrCr(block)) goto stop;
          ++full;
          break;
        default:  // another byte below 14: a character like any other
          break;
      }
    }
  }
stop:
  out.End(w);
  *widest = wide;
  if (line != data) PlainLinesCounted();
  return static_cast<std::size_t>(line - data);
}

#if defined(ORVANE_TEXT_AVX2)
__attribute__((target("avx2"), flatten)) std::size_t TextParser::CodeLinesWide(const std::uint8_t* data,
                                                                              std::size_t count, LineCode& out,
                                                                              std::uint32_t* widest) {
  return CodeLinesWith<TextControlCandidatesWide>(data, count, out, widest);
}
#else
std::size_t TextParser::CodeLinesWide(const std::uint8_t* data, std::size_t count, LineCode& out,
                                      std::uint32_t* widest) {
  return CodeLinesWith<TextControlCandidates>(data, count, out, widest);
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
