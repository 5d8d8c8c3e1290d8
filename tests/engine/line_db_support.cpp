/*
 * Builds the objects the engine tests share and the expected result they are checked against: a
 * block reader over a file, a registry parser, and a CFileLinesDB over both. ParseReference feeds
 * a clone of a parser one byte at a time and records each line with its starting offset.
 * ExpectAllLinesMatch compares a database's count, lines, offsets and widest line with that
 * reference. Callers run WaitComplete first, since it polls until the scan reports complete.
 */
#include "line_db_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/parser_registry.h"
#include "platform/clock.h"

namespace orvane::engine {

std::unique_ptr<BlockFile> OpenTestFile(const std::string& path, std::uint32_t blockShift,
                                        std::uint32_t cacheBytes) {
  BlockFileSettings settings;
  settings.blockSizeLog2 = blockShift;
  // The cache size is given in bytes but stored in whole kilobytes, so 64 * 1024 becomes 64.
  settings.fileCacheSizeKB = cacheBytes / 1024;
  settings.allowNonCached = false;
  return OpenForViewing(path, settings);
}

std::unique_ptr<LineParser> MakeTextParser(std::uint16_t maxLineLength, bool wordWrap,
                                           std::uint32_t tabSize) {
  ParserOptions options;
  options.maxLineLength = maxLineLength;
  options.wordWrap = wordWrap;
  options.tabSize = tabSize;
  return ParserRegistry::Create(0, options);
}

void WaitComplete(const LineSource& source) {
  while (!source.IsComplete()) platform::SleepMs(1);
}

ReferenceLines ParseReference(const LineParser& prototype, std::string_view bytes) {
  // The prototype is const, so the parse runs on a clone of it.
  std::unique_ptr<LineParser> parser = prototype.Clone();
  ReferenceLines out;
  std::uint64_t offset = 0;
  // Each offset is the sum of the byte lengths before it: lines of 5 and 7 bytes get offsets 0 and
  // 5, and the next starts at 12.
  auto drain = [&] {
    while (LineRecord* r = parser->FrontLine()) {
      out.offsets.push_back(offset);
      offset += r->byteLength;
      out.lines.push_back(*r);
      parser->PopLine(true);
    }
  };
  for (char c : bytes) {
    parser->PutByte(static_cast<std::uint8_t>(c));
    drain();
  }
  parser->Flush();
  // Draining after Flush takes whatever lines Flush released, such as a last line with no line
  // feed.
  drain();
  // Bytes at the end that made no character belong to the last line, already taken.
  if (!out.lines.empty()) out.lines.back().byteLength += parser->TakeTrailingBytes();
  return out;
}

std::string TextOf(const LineRecord& record) {
  std::string s;
  for (std::uint16_t u : record.Chars()) s.push_back(static_cast<char>(u));
  return s;
}

TextDb MakeTextDb(const std::string& path, std::uint16_t maxLineLength, std::uint32_t chunkShift,
                  std::uint32_t cacheChunks, std::uint32_t blockShift, bool wordWrap,
                  std::uint64_t pieceWeight) {
  TextDb t;
  t.file = OpenTestFile(path, blockShift);
  t.parser = MakeTextParser(maxLineLength, wordWrap);
  // The database gets a raw pointer to the reader; TextDb declares db last, so it is destroyed
  // before the file it points into.
  t.db = std::make_unique<CFileLinesDB>(t.file.get(), *t.parser, maxLineLength, chunkShift,
                                        cacheChunks, 8, pieceWeight);
  return t;
}

void ExpectAllLinesMatch(CFileLinesDB& db, const LineParser& parser, const std::string& bytes) {
  ExpectAllLinesMatch(db, ParseReference(parser, bytes));
}

void ExpectAllLinesMatch(CFileLinesDB& db, const ReferenceLines& ref) {
  ASSERT_EQ(db.GetLineCount(), ref.lines.size());
  std::uint32_t widest = 0;
  for (std::size_t i = 0; i < ref.lines.size(); ++i) {
    widest = std::max<std::uint32_t>(widest, ref.lines[i].length);
    LineRecord* record = nullptr;
    ASSERT_TRUE(db.GetLine(i, &record)) << i;
    ASSERT_EQ(*record, ref.lines[i]) << "line " << i;
    std::uint64_t offset = 0;
    ASSERT_TRUE(db.LineToOffset(i, &offset));
    ASSERT_EQ(offset, ref.offsets[i]) << "line " << i;
  }
  // Reference widths are clamped to 0xFFFF, so a 70000-cell line expects 65535.
  EXPECT_EQ(db.GetWidestLine(), std::min<std::uint32_t>(widest, 0xFFFF));
}

}  // namespace orvane::engine
