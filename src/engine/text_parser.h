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
  // In counting mode, runs of ordinary bytes are counted in bulk between the control bytes (or,
  // with word wrap, the word breaks) found a 64-byte block at a time.
  void PutBytes(const std::uint8_t* data, std::size_t count) override;

 private:
  void CountLines(const std::uint8_t* data, std::size_t count);
  void CountWords(const std::uint8_t* data, std::size_t count);
  // Counts the 64 bytes at block in one step when they are all NUL or CR (`candidates` is the
  // block's mask of candidate breaks), first the ordinary bytes from run on (as a word's when
  // `words`); run then points past the block. False, with nothing done, for any other block.
  // A zero-filled region so costs a few compares per block.
  bool SkipNoCharacterBlock(const std::uint8_t* block, std::uint64_t candidates, const std::uint8_t*& run,
                            bool words) {
    if (candidates != ~std::uint64_t{0} || !OnlyNulOrCr(block)) return false;
    if (block != run) {
      const auto n = static_cast<std::size_t>(block - run);
      if (words)
        CountWordRun(run, n);
      else
        CountRun(run, n);
    }
    // What handling them one at a time does: they only add to the bytes counted with the next
    // character.
    currentBytes_ += 64;
    current_ = block[63];
    run = block + 64;
    return true;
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
