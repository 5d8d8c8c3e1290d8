#include "engine/text_parser.h"

#include "engine/byte_scan.h"

namespace orvane::engine {

std::unique_ptr<LineParser> TextParser::Clone() const {
  return std::make_unique<TextParser>(Options(), GetIndex());
}

void TextParser::PutBytes(const std::uint8_t* data, std::size_t count) {
  const std::uint8_t* const end = data + count;
  if (!IsCounting() || WordWrap()) {
    for (const std::uint8_t* p = data; p != end; ++p) {
      ++currentBytes_;
      Handle(*p);
    }
    return;
  }
  const std::uint8_t* p = data;
  while (p != end) {
    const std::uint8_t* control = FindTextControl(p, end);
    if (control != p) CountRun(p, static_cast<std::size_t>(control - p));
    if (control == end) break;
    ++currentBytes_;
    Handle(*control);
    p = control + 1;
  }
}

}  // namespace orvane::engine
