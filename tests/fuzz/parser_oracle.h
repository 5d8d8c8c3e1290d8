// The oracle of the parser fuzz targets. The input starts with a header that picks the parser's
// six options and the split points; the rest is the file's bytes. The byte-at-a-time path
// (PutByte, storing mode) is the reference; against it:
//   - PutBytes in storing mode, cut at the header's split points and drained in the ways the
//     line database and the scanner drain, must give identical lines (text and runs included);
//   - counting mode, through PutBytes at the same split points and through PutByte, must give
//     the same byteLength, length, continued and lastChar for every line, and no text or runs.
// The reference lines must also cover every byte exactly once and be shaped as the line rules
// say (no line past the maximum length, a NUL unit after the text, lastChar the last unit,
// a line that does not continue its predecessor follows a line feed).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/line_parser.h"
#include "engine/line_record.h"
#include "engine/parser_registry.h"
#include "engine/unicode_width.h"
#include "fuzz_input.h"

namespace orvane::fuzz {

// Header layout, one byte each:
//   0     bit 0 word wrap; bits 1-2 how bytes 1-2 give the maximum line length: 0 small (1..64),
//         1 medium (1..512), 2 the raw 16-bit value (clamped by the parser), 3 the default
//   1, 2  maximum line length, low byte first
//   3     tab size, raw (the parser clamps it to 1..64)
//   4     colour seed for the default foreground, background and attribute
//   5-12  split bytes, used in turn: below 192 a piece of (value mod 24) bytes, else a piece of
//         (value - 192) * 97 bytes; the low two bits also pick how the queue is drained after it
inline constexpr std::size_t kParserHeaderBytes = 13;

struct ParserSetup {
  engine::ParserOptions options;
  std::uint8_t splits[8] = {};
};

inline ParserSetup ReadParserSetup(Input& in) {
  ParserSetup s;
  const std::uint8_t flags = in.Byte();
  const std::uint16_t length = in.Word();
  s.options.wordWrap = (flags & 1) != 0;
  switch ((flags >> 1) & 3) {
    case 0: s.options.maxLineLength = static_cast<std::uint16_t>(1 + length % 64); break;
    case 1: s.options.maxLineLength = static_cast<std::uint16_t>(1 + length % 512); break;
    case 2: s.options.maxLineLength = length; break;
    default: s.options.maxLineLength = engine::LineParser::kLongestLine; break;
  }
  s.options.tabSize = in.Byte();
  const std::uint8_t colour = in.Byte();
  s.options.foreground = colour * 0x010101u;
  s.options.background = ~s.options.foreground & 0xFFFFFFu;
  s.options.attribute = colour & 1u;
  for (std::uint8_t& b : s.splits) b = in.Byte();
  return s;
}

// The line starts with a character two cells wide.
inline bool StartsWithPair(const engine::LineRecord& r) {
  return r.length >= 2 && ((engine::IsHighSurrogate(r.Text()[0]) && engine::IsLowSurrogate(r.Text()[1])) ||
                           r.Text()[1] == engine::kWideFiller);
}

inline std::vector<engine::LineRecord> DrainAll(engine::LineParser& parser) {
  std::vector<engine::LineRecord> lines;
  engine::LineRecord r;
  while (parser.TakeLine(r)) lines.push_back(std::move(r));
  return lines;
}

inline std::vector<engine::LineRecord> FeedBytewise(engine::LineParser& parser, const std::uint8_t* data,
                                                    std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) parser.PutByte(data[i]);
  parser.Flush();
  return DrainAll(parser);
}

inline std::vector<engine::LineRecord> FeedSplit(engine::LineParser& parser, const ParserSetup& setup,
                                                 const std::uint8_t* data, std::size_t size) {
  std::vector<engine::LineRecord> out;
  std::size_t at = 0;
  std::size_t idle = 0;  // empty pieces in a row
  for (std::size_t turn = 0; at < size; ++turn) {
    const std::uint8_t split = setup.splits[turn % 8];
    std::size_t want = split < 192 ? split % 24u : (split - 192u) * 97u;
    if (want == 0 && ++idle > 8) want = 1;  // eight split bytes that all say 0 still get through
    if (want > 0) idle = 0;
    const std::size_t piece = want < size - at ? want : size - at;
    parser.PutBytes(data + at, piece);
    at += piece;
    switch (split & 3) {
      case 0:  // the scanner: look at the front line, release it
        while (const engine::LineRecord* r = parser.FrontLine()) {
          out.push_back(*r);
          parser.PopLine(true);
        }
        break;
      case 1:  // the line database: take the records over
        while (auto r = parser.PopLine(false)) out.push_back(std::move(*r));
        break;
      case 2: {
        engine::LineRecord r;
        while (parser.TakeLine(r)) out.push_back(std::move(r));
        break;
      }
      default:  // leave the queue to grow
        break;
    }
  }
  parser.Flush();
  // Bytes at the end that made no character belong to the last line; when that line was taken
  // already, the parser hands them over separately (the scanner's way).
  if (const std::uint64_t trailing = parser.TakeTrailingBytes(); trailing > 0) {
    Check(!out.empty(), "trailing bytes come only after a line was taken");
    out.back().byteLength += trailing;
  }
  for (engine::LineRecord& r : DrainAll(parser)) out.push_back(std::move(r));
  return out;
}

inline void CheckSameStructure(const std::vector<engine::LineRecord>& counted,
                               const std::vector<engine::LineRecord>& stored, const char* what) {
  Check(counted.size() == stored.size(), what);
  for (std::size_t i = 0; i < counted.size(); ++i) {
    const engine::LineRecord& c = counted[i];
    const engine::LineRecord& s = stored[i];
    Check(!c.HasText() && c.runs.empty(), what);
    Check(c.byteLength == s.byteLength && c.length == s.length && c.continued == s.continued &&
              c.lastChar == s.lastChar,
          what);
  }
}

inline void CheckLineShapes(const std::vector<engine::LineRecord>& lines, const engine::LineParser& parser,
                            std::size_t bytes) {
  std::uint64_t covered = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const engine::LineRecord& r = lines[i];
    covered += r.byteLength;
    Check(r.HasText(), "a stored line has text");
    Check(r.length <= parser.MaxLineLength(), "no line is longer than the maximum length");
    Check(r.Text()[r.length] == 0, "a NUL unit follows the text");
    const std::int16_t last = r.length > 0 ? static_cast<std::int16_t>(r.Text()[r.length - 1]) : -1;
    Check(r.lastChar == last, "lastChar is the last unit");
    if (i > 0 && !r.continued) Check(lines[i - 1].lastChar == 10, "only a line feed ends a line early");
    // A line one short of full is continued when the next starts with a two-cell character.
    if (i > 0 && r.continued && !parser.WordWrap())
      Check(lines[i - 1].length == parser.MaxLineLength() ||
                (lines[i - 1].length + 1 == parser.MaxLineLength() && StartsWithPair(r)),
            "without word wrap only a full line is continued");
    for (const engine::ColorRun& run : r.runs)
      Check(run.start >= 0 && run.length >= 0, "colour runs have no negative start or length");
  }
  Check(covered == bytes, "the lines cover every byte once");
}

inline int CheckParser(std::size_t kind, const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const ParserSetup setup = ReadParserSetup(in);
  const std::uint8_t* bytes = in.Rest();
  const std::size_t count = in.RestSize();

  std::unique_ptr<engine::LineParser> reference = engine::ParserRegistry::Create(kind, setup.options);
  Check(reference != nullptr, "the registry creates the parser");
  const std::vector<engine::LineRecord> expected = FeedBytewise(*reference, bytes, count);
  CheckLineShapes(expected, *reference, count);

  std::unique_ptr<engine::LineParser> bulk = reference->Clone();
  const std::vector<engine::LineRecord> stored = FeedSplit(*bulk, setup, bytes, count);
  Check(stored == expected, "storing PutBytes gives the lines of PutByte");

  std::unique_ptr<engine::LineParser> counter = reference->Clone();
  counter->SetCounting(true);
  CheckSameStructure(FeedSplit(*counter, setup, bytes, count), expected, "counting PutBytes gives the lines of PutByte");
  counter->Reset(0);
  CheckSameStructure(FeedBytewise(*counter, bytes, count), expected, "counting PutByte gives the lines of PutByte");
  return 0;
}

}  // namespace orvane::fuzz
