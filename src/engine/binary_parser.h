// The parser for binary files: every byte is one character; NUL shows as a space, a tab stays a
// single character 9, carriage returns produce nothing. With word wrap it breaks lines at any
// character, not only at word boundaries.
#pragma once
#include "engine/line_parser.h"

namespace orvane::engine {

class BinaryParser final : public LineParser {
 public:
  using LineParser::LineParser;

  bool IsWide() const override { return false; }
  std::unique_ptr<LineParser> Clone() const override;
  void PutByteRaw(std::uint8_t byte) override { Handle(byte); }
  void PutBytes(const std::uint8_t* data, std::size_t count) override;

 private:
  void Handle(std::uint8_t byte);
};

}  // namespace orvane::engine
