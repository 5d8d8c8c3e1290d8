// The table of parser kinds, in the order the Parsers menu lists them and the index hive keys
// them: "Text", "Binary", "Unicode Text", "mIRC log file", "UTF-8 Text". Each entry has a factory and a
// detector that scores the first bytes of a file; the highest score picks the parser.
//
// The table is constant: every file view gets the same five entries, so readers on any thread
// (the window thread building the menu, the viewer thread creating parsers) need no lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "engine/line_parser.h"

namespace orvane::engine {

class ParserRegistry {
 public:
  // Bytes of the start of a file the detectors look at; shorter files are padded with 0.
  static constexpr std::size_t kDetectBytes = 512;
  using DetectBuffer = std::span<const std::uint8_t, kDetectBytes>;

  static std::size_t Count();
  // The entry's name, "n/a" for an index out of range.
  static std::string_view Name(std::size_t index);
  // A new parser of the entry's kind (storing mode, reset) with the given index stored in it;
  // null for an index out of range.
  static std::unique_ptr<LineParser> Create(std::size_t index, const ParserOptions& options);
  // The entry's detector score for the first kDetectBytes bytes of a file; 0 out of range.
  static int Detect(std::size_t index, DetectBuffer head);
  static constexpr std::size_t kUtf8Index = 4;
  // The index with the highest score, the earliest among equal scores. `head` is the start of
  // the file (any length; only the first kDetectBytes bytes are used, the rest read as 0).
  // asciiAsUtf8: a head of nothing but ASCII that would be shown as "Text" is shown as
  // "UTF-8 Text" instead (where the program's text goes through a UTF-8 locale).
  static std::size_t Choose(std::span<const std::uint8_t> head, bool asciiAsUtf8 = false);
};

// The detectors, usable on their own.
int DetectLineEnds(ParserRegistry::DetectBuffer head);
int DetectBinary(ParserRegistry::DetectBuffer head);
int DetectByteOrderMark(ParserRegistry::DetectBuffer head);
int DetectChatLog(ParserRegistry::DetectBuffer head);
// UTF-8: above every other score with a byte-order mark; above "Text", "mIRC log file" and the
// binary score of the same bytes when the head is valid UTF-8 text (a sequence cut at its end
// counts as valid; no NUL before the zero padding) holding a multi-byte sequence or an ESC [;
// else 0.
int DetectUtf8(ParserRegistry::DetectBuffer head);
// True when every byte of the head is below 0x80.
bool IsAsciiHead(ParserRegistry::DetectBuffer head);

}  // namespace orvane::engine
