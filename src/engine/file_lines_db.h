// The text-mode line source: numbered display lines of the open file, without holding the file
// in memory.
//
// A sparse index keeps one SeekPoint (byte offset and continued flag of the first line) for
// every chunk of 2^chunkShift consecutive lines; a small LRU cache keeps parsed chunks. A line is
// served from its cached chunk, or its chunk is parsed again from the chunk's seek point with
// the database's own parser copy. The index is built by a ScannerThread that starts with the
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
  // Takes a Clone of parser; starts the first scan (from line 0) at once.
  CFileLinesDB(BlockFile* file, const LineParser& parser, std::uint16_t maxLineLength,
               std::uint32_t chunkShift, std::uint32_t cacheChunks, std::uint32_t tabSize);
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
  std::uint64_t CachedChunkCount();
  // Line records the cached chunks have room for: a chunk holds the lines the file has, not
  // 2^chunkShift of them (at the largest granularity that would be 16 Mi records per chunk).
  std::uint64_t CachedRecordCapacity();

  // The scanner publishes under the database lock, once per block of input.
  friend class ScannerThread;

 private:
  // One parsed chunk: its records in one allocation (a jump parses a whole chunk, and an
  // allocation per record was a good part of its time). A chunk cut short by the end of the
  // file holds only the lines there are; its lines past the end are served by pastEnd_. Records
  // never move while the chunk is cached.
  using LineChunk = std::vector<LineRecord>;
  static constexpr std::uint64_t kNoChunk = ~std::uint64_t{0};

  // The record of a line from the cached chunks, without parsing; null when not cached.
  // touch: make the chunk the newest of the cache.
  LineRecord* FindCached(std::uint64_t line, bool touch);
  // The record of line within a cached chunk: its own, or the empty record of a line past the
  // end of the file.
  LineRecord* RecordIn(LineChunk& chunk, std::uint64_t line);
  // The record, parsing its chunk when needed; null when the chunk cannot be parsed.
  LineRecord* RecordFor(std::uint64_t line, bool touch);
  // Parses the chunk of line and caches it. Only the end of the file ends a chunk early (its
  // remaining lines are empty); a read that fails inside it caches nothing.
  void LoadChunk(std::uint64_t line);
  // Where parsing must start to rebuild `chunk`: the seek point to restart the parser at, and
  // how many display lines to discard there before the chunk's first line.
  void ChunkParseStart(std::uint64_t chunk, SeekPoint* start, std::uint64_t* skipLines) const;
  void DropChunkNumber(std::uint64_t chunk);
  // Removes a chunk from the cache and hands it over (null when it is not cached).
  std::unique_ptr<LineChunk> TakeChunkNumber(std::uint64_t chunk);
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
  LruMap<LineChunk*> chunkCache_;  // chunk number -> owned chunk
  std::uint64_t memoLine_ = 0;
  std::uint64_t memoOffset_ = 0;
  std::uint64_t lastChunkNumber_ = kNoChunk;
  LineChunk* lastChunk_ = nullptr;  // a cache entry, not owned separately
  LineRecord pastEnd_;  // every line past the end of the file in a cached chunk: empty, never changed
  std::uint32_t tabSize_;
  std::atomic<double> averageLineBytes_{0.0};
  // Written by the scanner before it marks the database complete; cleared by Rescan.
  std::atomic<bool> scanFailed_{false};
  std::atomic<std::uint32_t> scanOsError_{0};
  std::unique_ptr<ScannerThread> scanner_;
};

}  // namespace orvane::engine
