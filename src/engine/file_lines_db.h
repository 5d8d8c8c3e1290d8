// The text-mode line source: numbered display lines of the open file, without holding the file
// in memory.
//
// A sparse index keeps one SeekPoint (byte offset and continued flag of the first line) for
// every chunk of 2^chunkShift consecutive lines. A chunk is parsed in pieces: a piece ends at
// the chunk's end, or at the first line where the piece has reached its weight (about its bytes
// in memory, see kPieceWeight) and the parse can restart; a chunk of short lines is one piece,
// a chunk of a very long line (1,024 display lines can be 32 MB) is many, so what is held and
// what one lookup parses stay bounded however long the lines are. The start of every piece
// after a chunk's first is remembered once a parse has passed it (a few bytes per piece). A
// small LRU cache keeps parsed pieces; a line is served from its cached piece, or its piece is
// parsed again from the piece's start (a chunk's first piece: the chunk's seek point) with the
// database's own parser copy. The index is built by a ScannerThread that starts with the
// database and publishes seek points, the line count, the widest line, progress and the average
// line length while the viewer already reads lines; Rescan starts another one from a later line
// (tailing).
//
// Invariant: a line below the line count always has its chunk's seek point stored, and the
// bytes it covers lie below the size the scanner works to, so it can be parsed again at any
// time and reads back the same record.
//
// Lock order: lock_ (the database), then the BlockFile's lock; never the reverse. The scanner
// object is created and destroyed under lock_ only when it has finished (see Rescan and the
// destructor).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/line_source.h"
#include "engine/lru_map.h"

namespace orvane::engine {

class LineParser;
class ScannerThread;

// Where a chunk's first line starts. 16 bytes: the index of a huge file holds millions.
struct SeekPoint {
  // carry when the state a continued line takes over is not known (an index read from a hive
  // file, which keeps no carries, or a state too large for a carry): LineParser::kCarryUnknown.
  static constexpr std::uint16_t kCarryUnknown = 0x8000;

  std::uint64_t offset = 0;  // byte offset of the chunk's first line
  bool continued = false;    // that line continues a line that reached the maximum length
  std::uint16_t carry = 0;   // continued lines: the parser's carry (LineParser::Restart)
};

// Called once when a scan ends, without the database lock: on the scanner thread, or on the
// thread that called Rescan when no scanner thread could be created. ok is false when the scan
// could not start.
using ScanCallback = void (*)(bool ok, void* userData);

class CFileLinesDB : public LineSource {
 public:
  // The weight at which a piece of a chunk ends: the bytes its lines cover plus about the memory
  // their text, colour runs and marks take.
  static constexpr std::uint64_t kPieceWeight = std::uint64_t{4} << 20;

  // Takes a Clone of parser; starts the first scan (from line 0) at once. cacheChunks: the
  // pieces the cache keeps (a chunk of short lines is one piece).
  CFileLinesDB(BlockFile* file, const LineParser& parser, std::uint16_t maxLineLength,
               std::uint32_t chunkShift, std::uint32_t cacheChunks, std::uint32_t tabSize,
               std::uint64_t pieceWeight = kPieceWeight);
  // Stops the scan (waiting for it) before anything else is torn down.
  ~CFileLinesDB() override;

  bool GetLine(std::uint64_t line, LineRecord** record) override;

  // Stores the seek point of a chunk-first line (other lines are ignored). A seek point that
  // moves drops the chunk parsed from the old one. carry: that of the line's record.
  void AddSeekPoint(std::uint64_t line, std::uint64_t offset, bool continued,
                    std::uint16_t carry = SeekPoint::kCarryUnknown);
  // Byte offset of a line's first byte; false for line >= line count or an unreadable chunk.
  bool LineToOffset(std::uint64_t line, std::uint64_t* offset);
  // byteLength of a line (0 when its chunk cannot be parsed); continued and carry (the record's)
  // may be null.
  std::uint64_t LineByteLength(std::uint64_t line, bool* continued, std::uint16_t* carry = nullptr);
  // A line containing the offset (a line start may be reported as the line before).
  bool FindLineForOffset(std::uint64_t offset, std::uint64_t* line);
  void DropChunk(std::uint64_t line);
  void DropAllChunks();
  // Starts a new scan from startLine when none runs; false (and nothing happens) while one runs.
  // False too when no thread could be created: the database is complete again at once (its
  // lines as before the call) and the callback has been told of the failure.
  bool Rescan(std::uint64_t startLine, ScanCallback callback = nullptr, void* userData = nullptr);

  // True once a scan has ended early because the file could not be read (its reader not
  // opened, the start line's offset unreadable, a block inside the file unreadable): the lines
  // published before the failure stay readable, the rest of the file is missing. ScanOsError is
  // the system error of the failed read (0 when there is none). Both are cleared when a scan
  // starts; read them once IsComplete is true.
  bool ScanFailed() const { return scanFailed_.load(std::memory_order_acquire); }
  std::uint32_t ScanOsError() const { return scanOsError_.load(std::memory_order_acquire); }

  // For the scanner and the index hive. The seek points are a copy taken under the lock.
  std::vector<SeekPoint> GetSeekPoints();
  std::uint32_t GetChunkShift() const { return chunkShift_; }
  std::uint16_t GetMaxLineLength() const { return maxLineLength_; }
  std::uint32_t GetTabSize() const { return tabSize_; }
  const LineParser& GetParser() const { return *parser_; }
  double GetAverageLineBytes() const { return averageLineBytes_.load(std::memory_order_relaxed); }
  void SetAverageLineBytes(double bytes) { averageLineBytes_.store(bytes, std::memory_order_relaxed); }

  // Statistics for the file-information page.
  std::uint64_t SeekPointBytes();
  std::uint64_t SeekPointCount();
  std::uint64_t TextCacheBytes();
  // Cached pieces (a chunk of short lines is one).
  std::uint64_t CachedChunkCount();
  // Line records the cached pieces have room for: a piece holds the lines the file has, not
  // 2^chunkShift of them (at the largest granularity that would be 16 Mi records per chunk).
  std::uint64_t CachedRecordCapacity();

  // The scanner publishes under the database lock, once per block of input.
  friend class ScannerThread;

 private:
  // One parsed piece of a chunk: its records in one allocation (an allocation per record was a
  // good part of a jump's time). Records never move while the piece is cached.
  struct LinePiece {
    std::vector<LineRecord> records;
    // The chunk's last piece: its lines past these are past the end of the file (served by
    // pastEnd_); a piece that is not the last is followed by a known piece start.
    bool last = false;
  };
  // The start of a piece other than a chunk's first: its first line's index in the chunk and the
  // place a parse restarts at for it.
  struct PieceStart {
    std::uint32_t index;
    SeekPoint at;
  };
  static constexpr std::uint64_t kNoPiece = ~std::uint64_t{0};

  // The record of a line from the cached pieces, without parsing; null when not cached.
  // touch: make the piece the newest of the cache.
  LineRecord* FindCached(std::uint64_t line, bool touch);
  // The record, parsing its piece when needed; null when it cannot be parsed.
  LineRecord* RecordFor(std::uint64_t line, bool touch);
  // The known piece of chunk that holds the line at index: 0 for the chunk's first piece, else
  // 1 + its position in the chunk's piece starts. first: the index of the piece's first line.
  std::size_t PieceFor(std::uint64_t chunk, std::uint64_t index, std::uint32_t* first) const;
  // Parses the piece of line and caches it, passing over (and noting the starts of) the pieces
  // before it that were not known yet. Only the end of the file ends a chunk early (its
  // remaining lines are empty); a read that fails inside the piece caches nothing.
  void LoadPiece(std::uint64_t line);
  // Where parsing must start to rebuild a chunk's first piece: the seek point to restart the
  // parser at, and how many display lines to discard there before the chunk's first line.
  void ChunkParseStart(std::uint64_t chunk, SeekPoint* start, std::uint64_t* skipLines) const;
  // Removes a piece from the cache and hands it over (null when it is not cached); its start
  // stays known.
  std::unique_ptr<LinePiece> TakePiece(std::uint64_t key);
  // Drops the cached pieces of a chunk and forgets where its pieces start.
  void DropChunkNumber(std::uint64_t chunk);
  // Drops every cached chunk at or after `chunk` (the part a rescan may change).
  void DropChunksFrom(std::uint64_t chunk);

  // Fields below are guarded by lock_ (LineSource), except the constants set by the
  // constructor and averageLineBytes_ (written by the scanner, read without the lock).
  std::unique_ptr<LineParser> parser_;
  std::uint32_t cacheChunks_;
  std::vector<SeekPoint> seekPoints_;  // index i: chunk i, i.e. line i << chunkShift_
  std::uint32_t chunkShift_;
  std::uint64_t chunkMask_;
  std::uint16_t maxLineLength_;
  std::uint64_t pieceWeight_;
  LruMap<LinePiece*> pieceCache_;  // first line of the piece -> owned piece
  // chunk -> the starts of its pieces after the first, ascending, as far as parses have passed;
  // only chunks found to have more than one piece have an entry.
  std::unordered_map<std::uint64_t, std::vector<PieceStart>> pieceStarts_;
  std::uint64_t memoLine_ = 0;
  std::uint64_t memoOffset_ = 0;
  std::uint64_t lastFirstLine_ = kNoPiece;  // first line of lastPiece_
  LinePiece* lastPiece_ = nullptr;  // a cache entry, not owned separately
  LineRecord pastEnd_;  // every line past the end of the file in a cached piece: empty, never changed
  std::uint32_t tabSize_;
  std::atomic<double> averageLineBytes_{0.0};
  // Written by the scanner before it marks the database complete; cleared by Rescan.
  std::atomic<bool> scanFailed_{false};
  std::atomic<std::uint32_t> scanOsError_{0};
  std::unique_ptr<ScannerThread> scanner_;
};

}  // namespace orvane::engine
