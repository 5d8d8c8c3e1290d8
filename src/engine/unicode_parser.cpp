#include "engine/unicode_parser.h"

#include "engine/unicode_width.h"

namespace orvane::engine {

std::unique_ptr<LineParser> UnicodeParser::Clone() const {
  return std::make_unique<UnicodeParser>(Options(), GetIndex());
}

void UnicodeParser::Handle(std::uint8_t byte) {
  const bool first = (byteCounter_ & 1) == 0;
  // The counter only needs its parity; keeping it to 0 and 1 avoids overflow on huge files.
  byteCounter_ ^= 1;
  if (first) {
    low_ = byte;
    return;
  }
  high_ = byte;
  const auto unit = static_cast<std::uint16_t>(low_ | high_ << 8);
  current_ = unit;
  switch (unit) {
    case 0xFEFF:
    case 0:
    case 13:
      return;
    case 9:
      ExpandTab();
      return;
    case kWideFiller:
      current_ = 0xFFFD;  // the filler stands for the right half of a wide character only
      Emit();
      return;
    default:
      if (IsWideCodePoint(unit))
        EmitPair(unit, kWideFiller);
      else
        Emit();
  }
}

void UnicodeParser::PutBytes(const std::uint8_t* data, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    ++currentBytes_;
    Handle(data[i]);
  }
}

}  // namespace orvane::engine
