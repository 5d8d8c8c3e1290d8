#include "engine/text_parser.h"

#include "engine/byte_scan.h"

namespace orvane::engine {

std::unique_ptr<LineParser> TextParser::Clone() const {
  return std::make_unique<TextParser>(Options(), GetIndex());
}

void TextParser::PutBytes(const std::uint8_t* data, std::size_t count) {
  if (!IsCounting()) {
    const std::uint8_t* p = data;
    const std::uint8_t* const end = data + count;
    for (; end - p >= 64; p += 64) {
      // A block of only NUL and CR bytes makes nothing (a zero-filled region); any other is
      // handled byte by byte.
      if (OnlyNulOrCr(p)) {
        currentBytes_ += 64;
        current_ = p[63];
        continue;
      }
      for (int i = 0; i < 64; ++i) {
        ++currentBytes_;
        Handle(p[i]);
      }
    }
    for (; p != end; ++p) {
      ++currentBytes_;
      Handle(*p);
    }
  } else if (WordWrap()) {
    CountWords(data, count);
  } else {
    CountLines(data, count);
  }
}

// Ordinary bytes between control bytes are counted as one run; a run may span blocks.
void TextParser::CountLines(const std::uint8_t* data, std::size_t count) {
  const std::uint8_t* const end = data + count;
  const std::uint8_t* run = data;
  auto control = [&](const std::uint8_t* at) {
    if (at != run) CountRun(run, static_cast<std::size_t>(at - run));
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
    run = at + 1;
  };
  const std::uint8_t* block = data;
  for (; end - block >= 64; block += 64) {
    const std::uint64_t candidates = TextControlCandidates(block);
    if (SkipNoCharacterBlock(block, candidates, run, false)) continue;
    for (std::uint64_t mask = candidates; mask != 0; mask &= mask - 1) {
      const std::uint8_t* at = block + __builtin_ctzll(mask);
      if (IsTextControl(*at)) control(at);
    }
  }
  for (; block != end; ++block)
    if (IsTextControl(*block)) control(block);
  if (run != end) CountRun(run, static_cast<std::size_t>(end - run));
}

// The same with word wrap: the bytes between word breaks extend the pending word in bulk; each
// break goes through the reference handler.
void TextParser::CountWords(const std::uint8_t* data, std::size_t count) {
  const std::uint8_t* const end = data + count;
  const std::uint8_t* run = data;
  auto wordBreak = [&](const std::uint8_t* at) {
    if (at != run) CountWordRun(run, static_cast<std::size_t>(at - run));
    ++currentBytes_;
    if (*at == 32)
      CountSpace();
    else
      Handle(*at);
    run = at + 1;
  };
  const std::uint8_t* block = data;
  for (; end - block >= 64; block += 64) {
    const std::uint64_t candidates = WordBreakCandidates(block);
    if (SkipNoCharacterBlock(block, candidates, run, true)) continue;
    for (std::uint64_t mask = candidates; mask != 0; mask &= mask - 1) {
      const std::uint8_t* at = block + __builtin_ctzll(mask);
      if (IsWordBreak(*at)) wordBreak(at);
    }
  }
  for (; block != end; ++block)
    if (IsWordBreak(*block)) wordBreak(block);
  if (run != end) CountWordRun(run, static_cast<std::size_t>(end - run));
}

}  // namespace orvane::engine
