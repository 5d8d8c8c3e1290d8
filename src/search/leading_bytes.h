// Where a regular expression can start, read from its syntax where that is plain: the bytes the
// first and the second byte of every match fall in, and a vector search for the places where
// two such bytes stand side by side. The raw reading starts its matcher only there when the
// matcher's own search for a start would go byte by byte (more than two possible first bytes,
// as a case-insensitive class of letters has).
//
// The sets may hold more bytes than the expression can match there (escapes such as \w take
// every byte from 0x80 up), never fewer: a place the search skips holds no match.
#pragma once
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace orvane::search {

using ByteSet = std::bitset<256>;
using LeadingSets = std::array<ByteSet, 2>;

// The sets of the first two bytes, when the expression begins with two characters, classes,
// dots or class escapes (the first of them there once: no ?, * or +), has no alternative at
// its top level and both are read with certainty; nothing otherwise. caseless: as the 8-bit
// compile without UTF folds (the ASCII letters).
std::optional<LeadingSets> LeadingBytes(const std::string& expression, bool caseless);

// Finds the places where a byte of the first set is followed by one of the second.
class LeadingPairFinder {
 public:
  explicit LeadingPairFinder(const LeadingSets& sets);
  // The first i in [from, n - 1) with data[i] in the first set and data[i + 1] in the second;
  // n when there is none.
  std::size_t Find(const std::uint8_t* data, std::size_t n, std::size_t from) const;

 private:
  std::size_t FindWide(const std::uint8_t* data, std::size_t n, std::size_t from) const;
  std::size_t FindBytes(const std::uint8_t* data, std::size_t n, std::size_t from) const;

  LeadingSets sets_;
  // Per set: byte b is in it when table[b & 15] has bit (b >> 4) & 7, `low` for b below 0x80,
  // `high` for the others (one table lookup per 16 bytes with the byte shuffle).
  alignas(16) std::uint8_t low_[2][16] = {};
  alignas(16) std::uint8_t high_[2][16] = {};
};

}  // namespace orvane::search
