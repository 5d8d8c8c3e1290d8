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
  void PutByteRaw(std::uint8_t byte) override { Feed(byte); }
  void PutBytes(const std::uint8_t* data, std::size_t count) override;
  bool CarriesState() const override { return true; }

 protected:
  void ResetDecoder() override;
  // The carry of a continued line is the formatting in force at its first byte: the chat
  // colours as palette numbers (16: the default), bold, reverse, underline, and whether the
  // colours being drawn are the code's own (right after a colour code) or the effective ones.
  std::uint16_t CaptureCarry(bool wordCarried) const override {
    return wordCarried ? wordStartCarry_ : Carry();
  }
  void RestoreCarry(std::uint16_t carry) override;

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

  // Handle, first noting the formatting where a word's bytes start (word wrap only): a word that
  // moves to the next line takes that line's start back to there.
  void Feed(std::uint8_t byte) {
    if (WordWrap() && currentBytes_ == 1 && !WordPending()) wordStartCarry_ = Carry();
    Handle(byte);
  }
  std::uint16_t Carry() const;
  void Handle(std::uint8_t byte);
  void HandleText(std::uint8_t byte);
  void Plain();
  // Opens a colour run in Effective().
  void SetEffective();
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
  bool codeColors_ = false;  // the open colour run has colors_ as they are, not Effective()
  std::uint16_t wordStartCarry_ = 0;
  std::int32_t fgDigit1_ = 0, fgDigit2_ = 0, bgDigit1_ = 0, bgDigit2_ = 0;
};

}  // namespace orvane::engine
