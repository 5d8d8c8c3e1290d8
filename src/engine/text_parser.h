// The parser for plain 8-bit text: every byte is one character (its value), tabs are expanded,
// carriage returns and NUL bytes produce nothing (they are counted with the next character).
#pragma once
#include "engine/byte_scan.h"
#include "engine/line_parser.h"

namespace orvane::engine {

class TextParser final : public LineParser {
 public:
  using LineParser::LineParser;

  bool IsWide() const override { return false; }
  std::unique_ptr<LineParser> Clone() const override;
  void PutByteRaw(std::uint8_t byte) override { Handle(byte); }
  // Without word wrap a line feed ends the line and nothing else carries over.
  bool RestartsAfterLineFeed() const override { return !WordWrap(); }
  // In counting mode, runs of ordinary bytes are counted in bulk between the control bytes (or,
  // with word wrap, the word breaks) found a 64-byte block at a time; in storing mode without
  // word wrap they are copied in bulk the same way (the line database parses whole chunks).
  void PutBytes(const std::uint8_t* data, std::size_t count) override;
  // Counting mode without word wrap: the usual line (ended by its line feed, shorter than the
  // maximum length) goes straight into `out` from where the control bytes are; the first line
  // that is not usual (and the rest of a line begun before) goes through the parse above.
  void PutBytesCoded(const std::uint8_t* data, std::size_t count, LineCode& out, std::uint32_t* widest) override;

 private:
  void CountLines(const std::uint8_t* data, std::size_t count);
  template <std::uint64_t (*Candidates)(const std::uint8_t*)>
  void CountLinesWith(const std::uint8_t* data, std::size_t count);
  // CountLines with the control bytes found 32 bytes per instruction, on processors that can.
  void CountLinesWide(const std::uint8_t* data, std::size_t count);
  // From a line start: the whole usual lines at the front of data into `out`; the bytes they
  // cover.
  std::size_t CodeLines(const std::uint8_t* data, std::size_t count, LineCode& out, std::uint32_t* widest);
  template <LineFeedsAndTabs (*Masks)(const std::uint8_t*), std::uint64_t (*Candidates)(const std::uint8_t*)>
  std::size_t CodeLinesWith(const std::uint8_t* data, std::size_t count, LineCode& out, std::uint32_t* widest);
  std::size_t CodeLinesWide(const std::uint8_t* data, std::size_t count, LineCode& out, std::uint32_t* widest);
  void StoreLines(const std::uint8_t* data, std::size_t count);
  void CountWords(const std::uint8_t* data, std::size_t count);
  // 64 NUL or CR bytes: what handling them one at a time does, they only add to the bytes
  // counted with the next character.
  void SkipNoCharacterBlock(const std::uint8_t* block) {
    currentBytes_ += 64;
    current_ = block[63];
  }
  void Handle(std::uint8_t byte) {
    switch (byte) {
      case 0:
        current_ = 0;
        break;
      case 9:
        ExpandTab();
        break;
      case 13:
        current_ = 13;
        break;
      default:
        current_ = byte;
        Emit();
    }
  }
};

}  // namespace orvane::engine
