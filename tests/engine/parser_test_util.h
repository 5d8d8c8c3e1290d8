// Helpers for the parser tests: feeding bytes, collecting the finished lines and describing
// them compactly, so that expected line structures fit in a table.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/line_parser.h"
#include "engine/line_record.h"
#include "engine/parser_registry.h"

namespace orvane::engine {

inline constexpr std::size_t kTextParser = 0, kBinaryParser = 1, kUnicodeParser = 2, kMircParser = 3,
                             kUtf8Parser = 4;
inline constexpr ColorRef kTestForeground = 0xC0C0C0, kTestBackground = 0x202020;

inline std::unique_ptr<LineParser> MakeParser(std::size_t kind, std::uint16_t maxLineLength = 32766,
                                              bool wordWrap = false, std::uint32_t tabSize = 8) {
  return ParserRegistry::Create(kind, {maxLineLength, wordWrap, tabSize, kTestForeground, kTestBackground, 0});
}

inline std::vector<LineRecord> Drain(LineParser& parser) {
  std::vector<LineRecord> lines;
  LineRecord r;
  while (parser.TakeLine(r)) lines.push_back(std::move(r));
  return lines;
}

// Feeds the bytes one at a time (the reference), flushes and returns every line.
inline std::vector<LineRecord> ParseBytewise(LineParser& parser, std::string_view bytes) {
  for (char c : bytes) parser.PutByte(static_cast<std::uint8_t>(c));
  parser.Flush();
  return Drain(parser);
}

// One line as "{text:byteLength}", with "+" in front when it continues the previous line.
// Characters below 32 and above 126 are written as \n, \t, \r, \0 or \xNN (\uNNNN above 255).
inline std::string Describe(const LineRecord& line) {
  std::string out = line.continued ? "+{" : "{";
  for (std::uint16_t c : line.Chars()) {
    static const char* const kHex = "0123456789ABCDEF";
    if (c == 10) out += "\\n";
    else if (c == 9) out += "\\t";
    else if (c == 13) out += "\\r";
    else if (c == 0) out += "\\0";
    else if (c >= 32 && c < 127) out += static_cast<char>(c);
    else if (c < 256) out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    else out += std::string("\\u") + kHex[c >> 12] + kHex[(c >> 8) & 15] + kHex[(c >> 4) & 15] + kHex[c & 15];
  }
  return out + ":" + std::to_string(line.byteLength) + "}";
}

inline std::string Describe(const std::vector<LineRecord>& lines) {
  std::string out;
  for (const LineRecord& line : lines) out += (out.empty() ? "" : " ") + Describe(line);
  return out;
}

// The colours character i of a line is drawn in: the last run covering it, else the defaults.
inline CellColors ColorAt(const LineRecord& line, std::int32_t i, const CellColors& defaults) {
  CellColors c = defaults;
  for (const ColorRun& r : line.runs)
    if (i >= r.start && i < r.start + r.length) c = r.colors;
  return c;
}

}  // namespace orvane::engine
