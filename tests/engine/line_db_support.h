// Helpers for the line database, scanner and hex source tests: open a file through the block
// reader, build a text database over it, and compute the lines a reference parse gives.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "engine/line_parser.h"

namespace orvane::engine {

std::unique_ptr<BlockFile> OpenTestFile(const std::string& path, std::uint32_t blockShift = 12,
                                        std::uint32_t cacheBytes = 64 * 1024);
std::unique_ptr<LineParser> MakeTextParser(std::uint16_t maxLineLength = 32766, bool wordWrap = false,
                                           std::uint32_t tabSize = 8);
// Waits (without a time limit; ctest has one) until the source's scan has finished.
void WaitComplete(const LineSource& source);

// The display lines of bytes, parsed one byte at a time in storing mode, and the offset of each.
struct ReferenceLines {
  std::vector<LineRecord> lines;
  std::vector<std::uint64_t> offsets;
};
ReferenceLines ParseReference(const LineParser& prototype, std::string_view bytes);

// Expects the database's lines, their offsets and its widest line to be those of a reference
// parse of bytes (gtest assertions; check HasFatalFailure after).
void ExpectAllLinesMatch(CFileLinesDB& db, const LineParser& parser, const std::string& bytes);
// The same against a reference parse already made.
void ExpectAllLinesMatch(CFileLinesDB& db, const ReferenceLines& ref);

// A text of display lines as a std::string of their low bytes (for readable failures).
std::string TextOf(const LineRecord& record);

// A database over a file with its own block reader and parser. pieceWeight: where the pieces
// of a chunk end (small values make many pieces of a few lines).
struct TextDb {
  std::unique_ptr<BlockFile> file;
  std::unique_ptr<LineParser> parser;
  std::unique_ptr<CFileLinesDB> db;
};
TextDb MakeTextDb(const std::string& path, std::uint16_t maxLineLength = 32766,
                  std::uint32_t chunkShift = 10, std::uint32_t cacheChunks = 8,
                  std::uint32_t blockShift = 12, bool wordWrap = false,
                  std::uint64_t pieceWeight = CFileLinesDB::kPieceWeight);

}  // namespace orvane::engine
