// How wide characters are laid out in cells, shared by the parsers that produce UTF-16 text,
// the renderer, the output drivers and the search.
//
// One UTF-16 unit of a display line is one cell, always. A character two cells wide therefore
// takes two units: a character outside the Basic Multilingual Plane is its surrogate pair, an
// East Asian wide or full-width character is followed by kWideFiller. Characters of no width
// (combining marks, joiners, variation selectors) take no unit of their own: a mark that has a
// precomposed form with the character before it replaces that character by the composed one;
// the UTF-8 parser keeps any other in the line's marks (engine::CellMarks), drawn over the cell
// of the character before it (its bytes still count with the next character).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::engine {

// The unit in the second cell of a wide character: a noncharacter, which the parsers never
// produce for anything else (the UTF-8 parser shows its encoding as invalid bytes).
inline constexpr std::uint16_t kWideFiller = 0xFDD0;

inline bool IsHighSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// East Asian wide or full-width (Basic Multilingual Plane; everything above it is two cells).
bool IsWideCodePoint(char32_t cp);
// A combining mark, joiner, variation selector or other character of no width.
bool IsZeroWidthCodePoint(char32_t cp);
// A character of no width that draws something over the one before it (a combining mark); not
// a joiner, a format character or a variation selector, which change how a terminal or a font
// draws the sequence and are therefore never sent.
bool IsVisibleMark(char32_t cp);
// The cells a character takes in a line: 0 (no width), 2 (wide, or outside the BMP) or 1.
unsigned CellsOf(char32_t cp);
// The precomposed character of base followed by mark; 0 when there is none.
std::uint16_t ComposeMark(std::uint16_t base, char32_t mark);
// True when ComposeMark can produce c (a line may hold it without its encoding in the file).
bool IsComposedCharacter(std::uint16_t c);
// The bytes that start the UTF-8 encoding of a character of no width.
bool IsZeroWidthLeadByte(std::uint8_t b);

// Lays UTF-16 text out the way the wide parsers lay out a line: marks composed or dropped,
// wide characters followed by kWideFiller. Search strings go through it so that they meet
// the lines' units.
std::u16string ToCellUnits(std::u16string_view text);
// The text of cell units without the fillers (what a copy of the cells holds).
std::u16string FromCellUnits(std::u16string_view cells);

// What a byte starts in UTF-8: the continuation bytes that must follow (0: the byte starts no
// sequence, or is ASCII), the range the first of them must lie in (no overlong forms, no
// surrogates, nothing past U+10FFFF; the others lie in 0x80..0xBF) and the lead's bits of the
// code point.
struct Utf8Lead {
  std::uint8_t continuations = 0;
  std::uint8_t low = 0x80, high = 0xBF;
  char32_t bits = 0;
};
constexpr Utf8Lead LeadOf(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF, char32_t{b} & 0x1F};
  if (b >= 0xE0 && b <= 0xEF)
    return {2, static_cast<std::uint8_t>(b == 0xE0 ? 0xA0 : 0x80), static_cast<std::uint8_t>(b == 0xED ? 0x9F : 0xBF),
            char32_t{b} & 0x0F};
  if (b >= 0xF0 && b <= 0xF4)
    return {3, static_cast<std::uint8_t>(b == 0xF0 ? 0x90 : 0x80), static_cast<std::uint8_t>(b == 0xF4 ? 0x8F : 0xBF),
            char32_t{b} & 0x07};
  return {};
}

// Appends the UTF-8 encoding of a code point (up to U+10FFFF).
inline void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return;
  }
  if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

}  // namespace orvane::engine
