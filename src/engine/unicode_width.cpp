#include "engine/unicode_width.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace orvane::engine {

namespace {

struct CodeRange {
  char32_t first, last;
};
struct Composition {
  std::uint16_t base, mark, composed;
};

#include "engine/unicode_tables.inc"

template <std::size_t N>
bool InRanges(const CodeRange (&ranges)[N], char32_t cp) {
  const auto* it = std::upper_bound(std::begin(ranges), std::end(ranges), cp,
                                    [](char32_t c, const CodeRange& r) { return c < r.first; });
  return it != std::begin(ranges) && cp <= std::prev(it)->last;
}

// The width class of every Basic Multilingual Plane code point, two bits each (1 wide, 2 of no
// width), built from the ranges when the program is compiled: the parsers ask for every
// character past ASCII, so no first-use check stands in the way.
class BmpWidths {
 public:
  constexpr BmpWidths() {
    for (const CodeRange& r : kWideRanges) Mark(r, 1);
    for (const CodeRange& r : kZeroWidthRanges) Mark(r, 2);
  }
  constexpr unsigned Of(char32_t cp) const { return (bits_[cp >> 2] >> ((cp & 3) * 2)) & 3u; }

 private:
  // Later marks win: a mark that East Asian width calls wide still has no width.
  constexpr void Mark(const CodeRange& r, unsigned value) {
    for (char32_t cp = r.first; cp <= r.last && cp <= 0xFFFF; ++cp) {
      const unsigned shift = (cp & 3) * 2;
      bits_[cp >> 2] = static_cast<std::uint8_t>((bits_[cp >> 2] & ~(3u << shift)) | value << shift);
    }
  }
  std::array<std::uint8_t, 0x10000 / 4> bits_{};
};

constexpr BmpWidths kBmpWidths;

const BmpWidths& Widths() { return kBmpWidths; }

}  // namespace

bool IsWideCodePoint(char32_t cp) { return cp >= 0x1100 && cp <= 0xFFFF && Widths().Of(cp) == 1; }

bool IsVisibleMark(char32_t cp) {
  if ((cp >= 0x180B && cp <= 0x180F) || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2060 && cp <= 0x2064) ||
      (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF || (cp >= 0xE0000 && cp <= 0xE01EF))
    return false;
  return IsZeroWidthCodePoint(cp);
}

bool IsZeroWidthCodePoint(char32_t cp) {
  if (cp < 0x300) return false;
  return cp <= 0xFFFF ? Widths().Of(cp) == 2 : InRanges(kZeroWidthRanges, cp);
}

unsigned CellsOf(char32_t cp) {
  if (cp < 0x300) return 1;
  if (cp > 0xFFFF) return IsZeroWidthCodePoint(cp) ? 0 : 2;
  static constexpr unsigned kCells[] = {1, 2, 0, 0};  // by width class
  return kCells[Widths().Of(cp)];
}

std::uint16_t ComposeMark(std::uint16_t base, char32_t mark) {
  if (mark > 0xFFFF) return 0;
  const auto key = [](const Composition& c) { return std::uint32_t{c.base} << 16 | c.mark; };
  const std::uint32_t want = std::uint32_t{base} << 16 | static_cast<std::uint32_t>(mark);
  const auto* it = std::lower_bound(std::begin(kCompositions), std::end(kCompositions), want,
                                    [&](const Composition& c, std::uint32_t k) { return key(c) < k; });
  return it != std::end(kCompositions) && key(*it) == want ? it->composed : 0;
}

bool IsComposedCharacter(std::uint16_t c) {
  return std::any_of(std::begin(kCompositions), std::end(kCompositions),
                     [c](const Composition& k) { return k.composed == c; });
}

bool IsZeroWidthLeadByte(std::uint8_t b) {
  static const std::array<bool, 256> leads = [] {
    std::array<bool, 256> out{};
    const auto lead = [](char32_t cp) -> std::size_t {
      if (cp < 0x80) return cp;
      if (cp < 0x800) return 0xC0 | (cp >> 6);
      if (cp < 0x10000) return 0xE0 | (cp >> 12);
      return 0xF0 | (cp >> 18);
    };
    // The lead byte grows with the code point, so a range's leads are those of its two ends
    // and every byte between.
    for (const CodeRange& r : kZeroWidthRanges)
      for (std::size_t x = lead(r.first); x <= lead(r.last); ++x) out[x] = true;
    return out;
  }();
  return leads[b];
}

std::u16string ToCellUnits(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      const char32_t cp = 0x10000 + ((char32_t{u} - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      if (!IsZeroWidthCodePoint(cp)) out.append(text.substr(i, 2));
      ++i;
      continue;
    }
    if (u == kWideFiller) continue;
    if (IsZeroWidthCodePoint(u)) {
      // Composes with the character before it, as in a line; else it has no cell.
      if (!out.empty() && out.back() != kWideFiller)
        if (const std::uint16_t c = ComposeMark(out.back(), u)) out.back() = static_cast<char16_t>(c);
      continue;
    }
    out.push_back(u);
    if (IsWideCodePoint(u)) out.push_back(static_cast<char16_t>(kWideFiller));
  }
  return out;
}

std::u16string FromCellUnits(std::u16string_view cells) {
  std::u16string out;
  out.reserve(cells.size());
  for (char16_t u : cells)
    if (u != kWideFiller) out.push_back(u);
  return out;
}

}  // namespace orvane::engine
