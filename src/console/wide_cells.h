// Characters two cells wide in a row of the grid. Wide text keeps one UTF-16 unit per cell, so
// such a character is two cells: its surrogate pair, or the character and engine::kWideFiller
// (see engine/unicode_width.h). The output drivers paint the pair as one glyph over both
// cells; a half without its partner (a filler whose character is cut off at the edge of the
// view, a lone surrogate) shows as a space or a replacement character.
#pragma once
#include <cstdint>

#include "console/console.h"
#include "engine/unicode_width.h"

namespace orvane::console {

enum class CellHalf {
  kSingle,  // an ordinary one-cell character
  kLeft,    // the first cell of a two-cell character
  kRight,   // its second cell
  kOrphan,  // a filler or half a surrogate pair without its partner
};

inline bool PairsWith(std::uint16_t left, std::uint16_t right) {
  if (engine::IsHighSurrogate(left)) return engine::IsLowSurrogate(right);
  return right == engine::kWideFiller && left != engine::kWideFiller && !engine::IsLowSurrogate(left);
}

// What cell x of a row of `width` cells holds.
inline CellHalf HalfAt(const Cell* row, int x, int width) {
  const std::uint16_t c = row[x].character;
  if (x + 1 < width && PairsWith(c, row[x + 1].character)) return CellHalf::kLeft;
  if (x > 0 && PairsWith(row[x - 1].character, c)) return CellHalf::kRight;
  if (c == engine::kWideFiller || engine::IsHighSurrogate(c) || engine::IsLowSurrogate(c)) return CellHalf::kOrphan;
  return CellHalf::kSingle;
}

}  // namespace orvane::console
