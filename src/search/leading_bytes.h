// Where a regular expression can start, read from its syntax where that is plain: the bytes each
// of the first bytes of every match fall in, and a vector search for the places where two such
// bytes stand side by side at their distance from the start. The raw reading starts its matcher
// only there when that leaves few places, and its own search for a start would go byte by byte
// (more than two possible first bytes, as a case-insensitive class of letters has) or stop at
// nearly every byte (a first byte as common as a letter).
//
// The sets may hold more bytes than the expression can match there (escapes such as \w take
// every byte from 0x80 up), never fewer: a place the search skips holds no match.
#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::search {

using ByteSet = std::bitset<256>;

// The sets of the first bytes (at least two, at most kMostLeading), when the expression begins
// with characters, classes, dots or class escapes each there a fixed number of times (a ?, * or
// + ends the reading), has no alternative at its top level and they are read with certainty;
// nothing otherwise. caseless: as the 8-bit compile without UTF folds (the ASCII letters).
constexpr std::size_t kMostLeading = 8;
std::optional<std::vector<ByteSet>> LeadingBytes(const std::string& expression, bool caseless);

// The pair of neighbouring sets that leaves the fewest places (by the product of their sizes):
// the index of the first of them.
std::size_t RarestPair(const std::vector<ByteSet>& sets);

// Finds the places where a byte of the first set stands `offset` bytes on and one of the second
// right after it.
class LeadingPairFinder {
 public:
  LeadingPairFinder(const ByteSet& first, const ByteSet& second, std::size_t offset);
  // The first i from `from` on with data[i + offset] in the first set and data[i + offset + 1]
  // in the second (both before n); n when there is none.
  std::size_t Find(const std::uint8_t* data, std::size_t n, std::size_t from) const;

 private:
  std::size_t FindWide(const std::uint8_t* data, std::size_t n, std::size_t from) const;
  std::size_t FindBytes(const std::uint8_t* data, std::size_t n, std::size_t from) const;

  ByteSet sets_[2];
  std::size_t offset_;
  // Per set: byte b is in it when table[b & 15] has bit (b >> 4) & 7, `low` for b below 0x80,
  // `high` for the others (one table lookup per 16 bytes with the byte shuffle).
  alignas(16) std::uint8_t low_[2][16] = {};
  alignas(16) std::uint8_t high_[2][16] = {};
};

}  // namespace orvane::search
