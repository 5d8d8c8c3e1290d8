#include "settings/var_text.h"

#include <charconv>

namespace orvane::settings {

std::int64_t ParseInt64(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t value = 0;  // unsigned arithmetic wraps instead of overflowing
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
  if (negative) value = 0 - value;
  return static_cast<std::int64_t>(value);
}

std::int32_t ParseInt32(std::string_view text) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ParseInt64(text)));
}

std::string PrintUnsigned(std::uint64_t value) {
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
  std::vector<std::uint8_t> bytes(text.size() / 3);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(16 * Digit(text[3 * i]) + Digit(text[3 * i + 1]));
  return bytes;
}

}  // namespace orvane::settings
