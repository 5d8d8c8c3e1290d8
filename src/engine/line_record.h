// One display line as the parsers produce it and the line sources, matchers and renderer share
// it: the line's 16-bit characters, the file bytes it covers, its colour runs and whether it
// continues the previous line.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/cell_colors.h"

namespace orvane::engine {

// The colours of a range of characters in a line. Runs may be empty and may overlap; where they
// overlap the run recorded later wins when drawn. The parsers set the attribute to 1 for
// underlined text and 0 otherwise.
struct ColorRun {
  std::int32_t start = 0;   // index of the first character
  std::int32_t length = 0;  // characters covered (may be 0)
  CellColors colors;

  friend bool operator==(const ColorRun&, const ColorRun&) = default;
};

// Characters of no width (combining marks and the like) that have no precomposed form with the
// character before them. They take no cell: they are drawn over the cell of that character,
// `index` (the first cell of a two-cell character). A cell holds up to kCellMarkUnits UTF-16
// units of marks; further ones are not shown (their bytes still count).
inline constexpr std::size_t kCellMarkUnits = 3;
struct CellMarks {
  std::int32_t index = 0;
  std::array<std::uint16_t, kCellMarkUnits> units{};  // 0 after the last

  friend bool operator==(const CellMarks&, const CellMarks&) = default;
};

// A display line. It is a value type: copying copies the text. Records made in counting mode
// carry no text (Text() is null) and no runs; everything else is the same in both modes.
//
// Characters are 16-bit units: the byte parsers store the byte value 0..255 zero-extended, the
// Unicode parser stores UTF-16 units. A line that ends with a line feed keeps it (unit 10) as
// its last character.
struct LineRecord {
  // File bytes this line covers: every byte consumed from the end of the previous line to the
  // end of this one, line-end bytes and bytes that produced no character included. 64-bit: a
  // run of bytes that make no character (a zero-filled image) may pass 4 GiB in one line.
  // (First, so that the record stays as small as the 32-bit targets allow.)
  std::uint64_t byteLength = 0;
  // length units followed by one 0 unit; null for records made in counting mode.
  std::unique_ptr<std::uint16_t[]> text;
  std::vector<ColorRun> runs;     // in the order they were recorded; empty in counting mode
  std::vector<CellMarks> marks;   // by index; empty in counting mode
  std::uint32_t length = 0;       // characters in text
  std::uint8_t continued = 0;     // 1: the previous line was ended only because it was full
  std::int16_t lastChar = -1;     // the last character appended, -1 while the line is empty
  // Continued lines only: the state the line takes over from the lines before it besides its
  // bytes (see LineParser::Restart); 0 for other lines.
  std::uint16_t carry = 0;

  LineRecord() = default;
  LineRecord(LineRecord&&) noexcept = default;
  LineRecord& operator=(LineRecord&&) noexcept = default;
  LineRecord(const LineRecord& other)
      : byteLength(other.byteLength),
        runs(other.runs),
        marks(other.marks),
        length(other.length),
        continued(other.continued),
        lastChar(other.lastChar),
        carry(other.carry) {
    if (other.text) SetText(other.text.get(), other.length);
  }
  LineRecord& operator=(const LineRecord& other) {
    if (this != &other) *this = LineRecord(other);
    return *this;
  }

  bool HasText() const { return text != nullptr; }
  // The characters without the terminating 0 unit (empty when there is no text).
  const std::uint16_t* Text() const { return text.get(); }
  std::span<const std::uint16_t> Chars() const {
    return text ? std::span<const std::uint16_t>(text.get(), length) : std::span<const std::uint16_t>();
  }
  // Replaces the text with a copy of `count` units (plus the 0 unit); length becomes count.
  void SetText(const std::uint16_t* units, std::uint32_t count) {
    text = std::make_unique_for_overwrite<std::uint16_t[]>(std::size_t{count} + 1);
    std::copy(units, units + count, text.get());
    text[count] = 0;
    length = count;
  }
};

// Compares everything a line shows and covers, text included.
inline bool operator==(const LineRecord& a, const LineRecord& b) {
  if (a.byteLength != b.byteLength || a.length != b.length || a.continued != b.continued ||
      a.lastChar != b.lastChar || a.runs != b.runs || a.marks != b.marks || a.HasText() != b.HasText())
    return false;
  return !a.HasText() || std::equal(a.text.get(), a.text.get() + a.length + 1, b.text.get());
}

}  // namespace orvane::engine
