// Helpers shared by the fuzz targets: reading settings from the front of an input, turning bytes
// into the 16-bit text the matchers take, and failing loudly when an oracle disagrees.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::fuzz {

// Stops the run with a message; libFuzzer records the input that got here as a crash.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz oracle failed: %s\n", what);
  std::abort();
}

inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// Reads values off the front of the input; past the end every value reads as 0.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t Word() {
    const std::uint16_t lo = Byte();
    return static_cast<std::uint16_t>(lo | Byte() << 8);
  }
  std::uint32_t Dword() {
    const std::uint32_t lo = Word();
    return lo | static_cast<std::uint32_t>(Word()) << 16;
  }
  // The bytes not read yet.
  const std::uint8_t* Rest() const { return data_ + at_; }
  std::size_t RestSize() const { return size_ - at_; }
  std::string_view RestText() const { return {reinterpret_cast<const char*>(Rest()), RestSize()}; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Bytes as 16-bit units: one unit per byte (zero-extended), or, when wide, little-endian byte
// pairs (an odd last byte is dropped).
inline std::u16string Units(std::string_view bytes, bool wide) {
  std::u16string out;
  if (!wide) {
    for (char c : bytes) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
  }
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                        static_cast<unsigned char>(bytes[i + 1]) << 8));
  return out;
}

// Splits units at line feeds; each piece keeps its line feed, as the lines a matcher sees do.
inline std::vector<std::u16string> SplitLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(u'\n', start);
    end = end == std::u16string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

}  // namespace orvane::fuzz
