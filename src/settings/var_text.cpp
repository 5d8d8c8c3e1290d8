/*
 * Converts setting values between numbers, byte strings and their text forms. ParseInt64 and
 * ParseInt32 read numbers leniently and wrap. ClampNumberText checks its text strictly, saturates
 * the number and then clamps it to a range. PrintUnsigned writes the unsigned decimal form, and
 * BinaryText and DecodeBinaryText turn bytes into groups of three characters and back. None of the
 * functions keeps any state.
 */
#include "settings/var_text.h"

#include <charconv>
#include <limits>

namespace orvane::settings {

std::int64_t ParseInt64(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t value = 0;  // unsigned arithmetic wraps instead of overflowing
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
  // Negating in unsigned arithmetic: "-5" gives 2^64 - 5, which the cast below turns back into -5.
  if (negative) value = 0 - value;
  return static_cast<std::int64_t>(value);
}

std::int32_t ParseInt32(std::string_view text) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ParseInt64(text)));
}

std::optional<std::string> ClampNumberText(std::string_view text, std::int64_t min, std::int64_t max) {
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // The magnitude, saturated: no range reaches past the 64-bit numbers.
  constexpr std::uint64_t kBig = std::uint64_t{1} << 63;
  std::uint64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Once the magnitude would pass 2^63 it sticks at kBig, and every later digit keeps it there.
    // For "-9223372036854775808" the last step has magnitude 922337203685477580 and digit 8. That
    // equals the limit rather than passing it, so the result is exactly 2^63, which reads as the
    // lowest int64.
    magnitude = magnitude > (kBig - digit) / 10 ? kBig : magnitude * 10 + digit;
  }
  std::int64_t value;
  if (negative)
    value = magnitude == kBig ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
  else
    value = magnitude == kBig ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(magnitude);
  if (value < min) value = min;
  if (value > max) value = max;
  return std::to_string(value);
}

std::string PrintUnsigned(std::uint64_t value) {
  // 24 characters hold the 20 digits of the largest 64-bit value.
  char buf[24];
  auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

std::string BinaryText(const void* bytes, std::size_t count) {
  static const char kHex[] = "0123456789abcdef";
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  std::string text;
  text.reserve(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    text += kHex[p[i] >> 4];
    text += kHex[p[i] & 15];
    text += ' ';
  }
  return text;
}

namespace {
std::uint8_t Digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return 0;
}
}  // namespace

std::vector<std::uint8_t> DecodeBinaryText(std::string_view text) {
  // A trailing partial group is dropped: "a5 0" gives one byte.
  std::vector<std::uint8_t> bytes(text.size() / 3);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(16 * Digit(text[3 * i]) + Digit(text[3 * i + 1]));
  return bytes;
}

}  // namespace orvane::settings
