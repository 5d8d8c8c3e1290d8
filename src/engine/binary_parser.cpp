/*
 * Feeds bytes one per character: PutBytes counts each byte, and Handle keeps CR unemitted, maps
 * NUL to a space, emits others and flushes any pending word at once.
 */
#include "engine/binary_parser.h"

namespace orvane::engine {

std::unique_ptr<LineParser> BinaryParser::Clone() const {
  return std::make_unique<BinaryParser>(Options(), GetIndex());
}

void BinaryParser::Handle(std::uint8_t byte) {
  if (byte == 13) {
    current_ = 13;
    return;
  }
  current_ = byte == 0 ? 32 : byte;
  Emit();
  if (WordPending()) FlushWord();
}

void BinaryParser::PutBytes(const std::uint8_t* data, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    ++currentBytes_;
    Handle(data[i]);
  }
}

}  // namespace orvane::engine
