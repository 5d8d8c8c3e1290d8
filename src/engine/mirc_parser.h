// The parser for chat logs with inline formatting codes: 2 bold, 22 reverse, 31 underline,
// 15 plain, and 3 followed by up to two foreground digits, optionally a comma and up to two
// background digits (numbers into a 16-colour palette). The codes produce no characters; they
// are recorded as colour runs. A line feed ends all formatting.
#pragma once
#include <array>

#include "engine/line_parser.h"

namespace orvane::engine {

class MircParser final : public LineParser {
 public:
  // The chat palette, numbers 0..15; any other number is black.
  static ColorRef PaletteColor(std::int32_t number);

  MircParser(const ParserOptions& options, std::uint16_t index);

  bool IsWide() const override { return false; }
  std::unique_ptr<LineParser> Clone() const override;
  void PutByteRaw(std::uint8_t byte) override { Handle(byte); }
  void PutBytes(const std::uint8_t* data, std::size_t count) override;

 protected:
  void ResetDecoder() override;

 private:
  // Where the parser is in a colour code.
  enum State : std::uint8_t {
    kText = 0,         // ordinary text
    kColor = 1,        // after 3
    kForeground1 = 2,  // after the first foreground digit
    kForeground2 = 3,  // after the second foreground digit
    kComma = 4,        // after the comma
    kBackground1 = 5,  // after the first background digit
    kBackground2 = 6,  // after the second background digit
  };

  void Handle(std::uint8_t byte);
  void HandleText(std::uint8_t byte);
  void Plain();
  // The colours with bold, reverse and underline applied.
  CellColors Effective() const;
  // Ends a colour code: the code's colours take effect and the byte is handled as text.
  void EndCode(std::uint8_t byte);

  bool bold_ = false;
  bool colorActive_ = false;
  bool reverse_ = false;
  bool underline_ = false;
  CellColors colors_;   // the current chat colours
  State state_ = kText;
  std::int32_t fgDigit1_ = 0, fgDigit2_ = 0, bgDigit1_ = 0, bgDigit2_ = 0;
};

}  // namespace orvane::engine
