// The colour triple of a screen cell or a coloured run of characters. Colours are 0x00BBGGRR
// values everywhere in the program.
#pragma once
#include <cstdint>

namespace orvane::engine {

using ColorRef = std::uint32_t;  // 0x00BBGGRR

struct CellColors {
  ColorRef foreground = 0;
  ColorRef background = 0;
  std::uint32_t attribute = 0;  // only the low byte counts: 0 normal, anything else underlined

  friend bool operator==(const CellColors&, const CellColors&) = default;
};

// The bright form of a colour (bold text): each channel doubled, or full when it is already in
// the upper half.
constexpr ColorRef BrightColor(ColorRef c) {
  ColorRef out = c & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const ColorRef channel = (c >> shift) & 0xFF;
    out |= (channel >= 128 ? 255 : channel * 2) << shift;
  }
  return out;
}

}  // namespace orvane::engine
