// The table of parser kinds, in the order the Parsers menu lists them and the index hive keys
// them: "Text", "Binary", "Unicode Text", "mIRC log file". Each entry has a factory and a
// detector that scores the first bytes of a file; the highest score picks the parser.
//
// The table is constant: every file view gets the same four entries, so readers on any thread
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
  // The index with the highest score, the earliest among equal scores. `head` is the start of
  // the file (any length; only the first kDetectBytes bytes are used, the rest read as 0).
  static std::size_t Choose(std::span<const std::uint8_t> head);
};

// The detectors, usable on their own.
int DetectLineEnds(ParserRegistry::DetectBuffer head);
int DetectBinary(ParserRegistry::DetectBuffer head);
int DetectByteOrderMark(ParserRegistry::DetectBuffer head);
int DetectChatLog(ParserRegistry::DetectBuffer head);

}  // namespace orvane::engine
