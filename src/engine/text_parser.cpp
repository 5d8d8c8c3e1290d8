#include "engine/text_parser.h"

#include "engine/byte_scan.h"

namespace orvane::engine {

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

namespace {

// Splits data at the bytes IsStop accepts (found Candidates' 64 bytes at a time): stretch(p, n)
// for each non-empty run of other bytes, stop(p) for each such byte, in order; a 64-byte block
// of only NUL and CR bytes (stops that make no character) goes to nothing(block) at once, so
// that a zero-filled region costs a few compares per block.
template <std::uint64_t (*Candidates)(const std::uint8_t*), bool (*IsStop)(std::uint8_t), typename Stretch,
          typename Stop, typename Nothing>
void SplitAtStops(const std::uint8_t* data, std::size_t count, Stretch stretch, Stop stop, Nothing nothing) {
  const std::uint8_t* const end = data + count;
  const std::uint8_t* run = data;
  auto at = [&](const std::uint8_t* p) {
    if (p != run) stretch(run, static_cast<std::size_t>(p - run));
    stop(p);
    run = p + 1;
  };
  const std::uint8_t* block = data;
  for (; end - block >= 64; block += 64) {
    const std::uint64_t candidates = Candidates(block);
    if (candidates == ~std::uint64_t{0} && OnlyNulOrCr(block)) {
      if (block != run) stretch(run, static_cast<std::size_t>(block - run));
      nothing(block);
      run = block + 64;
      continue;
    }
    for (std::uint64_t mask = candidates; mask != 0; mask &= mask - 1) {
      const std::uint8_t* p = block + __builtin_ctzll(mask);
      if (IsStop(*p)) at(p);
    }
  }
  for (; block != end; ++block)
    if (IsStop(*block)) at(block);
  if (run != end) stretch(run, static_cast<std::size_t>(end - run));
}

}  // namespace

// Ordinary bytes between control bytes are counted as one run; a run may span blocks.
void TextParser::CountLines(const std::uint8_t* data, std::size_t count) {
  SplitAtStops<TextControlCandidates, IsTextControl>(
      data, count, [this](const std::uint8_t* p, std::size_t n) { CountRun(p, n); },
      [this](const std::uint8_t* at) {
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
