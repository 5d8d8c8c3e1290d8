#include "engine/text_parser.h"

#include "engine/byte_scan.h"

namespace orvane::engine {

std::unique_ptr<LineParser> TextParser::Clone() const {
  return std::make_unique<TextParser>(Options(), GetIndex());
}

void TextParser::PutBytes(const std::uint8_t* data, std::size_t count) {
  const std::uint8_t* const end = data + count;
  if (!IsCounting() || WordWrap()) {
    for (const std::uint8_t* p = data; p != end; ++p) {
      ++currentBytes_;
      Handle(*p);
    }
    return;
  }
  // Ordinary bytes between control bytes are counted as one run; a run may span blocks.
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
    for (std::uint64_t mask = TextControlCandidates(block); mask != 0; mask &= mask - 1) {
      const std::uint8_t* at = block + __builtin_ctzll(mask);
      if (IsTextControl(*at)) control(at);
    }
  }
  for (; block != end; ++block)
    if (IsTextControl(*block)) control(block);
  if (run != end) CountRun(run, static_cast<std::size_t>(end - run));
}

}  // namespace orvane::engine
