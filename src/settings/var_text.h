// The text forms of setting values. Every value is kept as text; these are the rules by which
// numbers and byte strings are printed into it and read back out of it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::settings {

// Reads a decimal integer the way the C library's atoi does: leading blanks (space, \t, \n, \v,
// \f, \r) skipped, an optional sign, then digits up to the first non-digit; 0 when there are
// none. Instead of overflowing, the number wraps modulo 2^64, so that an unsigned 64-bit value
// printed by PrintUnsigned reads back as the same bit pattern.
std::int64_t ParseInt64(std::string_view text);

// The same, wrapped to 32 bits: "4294967295" reads as -1, the bit pattern of the unsigned
// 32-bit value that printed it.
std::int32_t ParseInt32(std::string_view text);

// A number kept within [min, max]: the text must be an optionally signed decimal number, blanks
// around it allowed and of any length (one past 64 bits lies beyond the end on its side). The
// result is the nearest number of the range, as plain decimal text; nullopt for any other text.
std::optional<std::string> ClampNumberText(std::string_view text, std::int64_t min, std::int64_t max);

// Unsigned decimal text of a number, as "%u" and "%I64u" print it.
std::string PrintUnsigned(std::uint64_t value);

// The Binary form: each byte as two lowercase hexadecimal digits followed by one space.
std::string BinaryText(const void* bytes, std::size_t count);

// Decodes the Binary form three characters at a time: length / 3 bytes, each from the first two
// characters of its group (0-9, a-f and A-F are digits, every other character counts as 0); the
// third character of a group is ignored.
std::vector<std::uint8_t> DecodeBinaryText(std::string_view text);

}  // namespace orvane::settings
