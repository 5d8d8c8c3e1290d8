// The parser for little-endian UTF-16 text: bytes are paired (low byte first) into units, each
// unit is one character. The byte-order mark and NUL units produce nothing, tabs are expanded,
// carriage returns produce nothing. Surrogate pairs stay two characters. An East Asian wide
// character takes two cells, as in the UTF-8 parser: it is followed by engine::kWideFiller
// (engine/unicode_width.h), and a filler unit in the file shows as U+FFFD.
#pragma once
#include "engine/line_parser.h"

namespace orvane::engine {

class UnicodeParser final : public LineParser {
 public:
  using LineParser::LineParser;

  bool IsWide() const override { return true; }
  std::unique_ptr<LineParser> Clone() const override;
  void PutByteRaw(std::uint8_t byte) override { Handle(byte); }
  void PutBytes(const std::uint8_t* data, std::size_t count) override;

 protected:
  void ResetDecoder() override { byteCounter_ = 0; }

 private:
  void Handle(std::uint8_t byte);

  std::uint8_t low_ = 0;
  std::uint8_t high_ = 0;
  std::int32_t byteCounter_ = 0;  // even: the next byte is the low byte of a unit
};

}  // namespace orvane::engine
