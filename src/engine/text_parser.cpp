#include "engine/text_parser.h"

#include "engine/byte_scan.h"

namespace orvane::engine {

std::unique_ptr<LineParser> TextParser::Clone() const {
  return std::make_unique<TextParser>(Options(), GetIndex());
}

void TextParser::PutBytes(const std::uint8_t* data, std::size_t count) {
  if (!IsCounting() && !WordWrap()) {
    StoreLines(data, count);
  } else if (!IsCounting()) {
    for (const std::uint8_t* p = data, *end = data + count; p != end; ++p) {
      ++currentBytes_;
      Handle(*p);
    }
  } else if (WordWrap()) {
    CountWords(data, count);
  } else {
    CountLines(data, count);
  }
}

// Ordinary bytes between control bytes are counted as one run; a run may span blocks.
void TextParser::CountLines(const std::uint8_t* data, std::size_t count) {
  SplitAtStops<TextControlCandidates, IsTextControl>(
      data, count, [this](const std::uint8_t* p, std::size_t n) { CountRun(p, n); },
      [this](const std::uint8_t* at) {
        ++currentBytes_;
        switch (*at) {
          case 10:
            CountLineFeed();
            break;
          case 9:
            CountTab();
            break;
          default:  // NUL or CR: counted with the next character
            current_ = *at;
        }
      },
      [this](const std::uint8_t* block) { SkipNoCharacterBlock(block); });
}

// Storing mode: ordinary bytes between control bytes are copied as one run; each control byte
// goes through the reference handler.
void TextParser::StoreLines(const std::uint8_t* data, std::size_t count) {
  SplitAtStops<TextControlCandidates, IsTextControl>(
      data, count, [this](const std::uint8_t* p, std::size_t n) { StoreRun(p, n); },
      [this](const std::uint8_t* at) {
        ++currentBytes_;
        Handle(*at);
      },
      [this](const std::uint8_t* block) { SkipNoCharacterBlock(block); });
}

// The same with word wrap: the bytes between word breaks extend the pending word in bulk; each
// break goes through the reference handler.
void TextParser::CountWords(const std::uint8_t* data, std::size_t count) {
  SplitAtStops<WordBreakCandidates, IsWordBreak>(
      data, count, [this](const std::uint8_t* p, std::size_t n) { CountWordRun(p, n); },
      [this](const std::uint8_t* at) {
        ++currentBytes_;
        if (*at == 32)
          CountSpace();
        else
          Handle(*at);
      },
      [this](const std::uint8_t* block) { SkipNoCharacterBlock(block); });
}

}  // namespace orvane::engine
