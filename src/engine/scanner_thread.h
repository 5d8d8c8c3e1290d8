// The background scan of a line database: reads the file from a start line to its end with a
// private sequential reader (large runs, opened like the database's BlockFile, whose private
// clone serves the hive), counts display lines with a private parser copy, and publishes seek
// points, the line count, the widest line, progress and the average line length into the
// database as it goes. A scan from a later line (tailing) replaces the index from there.
//
// Publishing: the database lock is taken once per slice of input (64 KiB); inside it every
// finished line's seek point is stored before the count is raised past that line, so a reader
// never sees a line whose chunk cannot be parsed.
//
// Segments: with a parser whose state a line feed resets (LineParser::RestartsAfterLineFeed)
// and a long enough range, the range is cut into segments that this thread and helper threads
// parse at once (scanner_segments.cpp). A segment's lines start after the first line feed at or
// past its nominal start and run to the first one past its nominal end, so the lines are exactly
// those of one parse from the start; segments parsed ahead of their turn are kept in a compact
// form until the ones before them are published. This thread alone publishes, in file order.
//
// End: whatever way Run ends (finished, aborted, clone not opened, no start offset, bytes
// that cannot be read), its last act is to mark the database complete, after the callback. A
// scan that could not read the file reports callback(false), records the failure in the
// database (ScanFailed) and leaves the progress where it stopped; the others end at progress
// 100 with callback(true). The destructor asks the database to abort, waits for that mark and
// joins the thread.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/file_lines_db.h"
#include "engine/worker_thread.h"

namespace orvane::engine {

class SequentialReader;

// How the scan cuts a long range into segments (see above); for tests, which make segments
// small and ask for a helper even on one processor.
struct ScanSegmenting {
  std::uint32_t segmentBytes = 8u << 20;  // nominal segment length; ranges under two stay whole
  std::uint32_t helpers = 0;              // helper threads; 0: one per further processor, up to 3
};
// Applies to scans that start afterwards; ScanSegmenting{} restores the defaults.
void SetScanSegmenting(const ScanSegmenting& segmenting);

class ScannerThread : public WorkerThread {
 public:
  // sizeLimit: the size of the database's own BlockFile when the scan was asked for. The scan
  // stops there even if its clone sees a larger file, so every published line can be parsed
  // again through the database's file; the next tail update picks up the rest.
  ScannerThread(CFileLinesDB* database, std::uint64_t startLine, ScanCallback callback,
                void* userData, std::uint64_t sizeLimit);
  ~ScannerThread() override;

 protected:
  bool Run() override;

 private:
  enum class ScanOutcome {
    kEnd,        // the end of the data was reached and its lines published
    kStopped,    // aborted, or the file ended before its recorded size (it shrank meanwhile)
    kFailed,     // a block inside the file could not be read
    kBeyondEnd,  // the start offset lies at or past the end of the file
  };
  void Scan();
  // The read-parse-publish loop from startOffset (the first byte of startLine_).
  ScanOutcome ScanBlocks(std::uint64_t startOffset);
  // Whether ScanBlocks hands [startOffset, size) to ScanSegments.
  bool SplitsRange(std::uint64_t startOffset, std::uint64_t size) const;
  // ScanBlocks over segments parsed by several threads; size is where the scan ends.
  ScanOutcome ScanSegments(std::uint64_t startOffset, std::uint64_t size);
  // The outcome of a reader that stopped before the end of its range.
  ScanOutcome ReadFailure(const SequentialReader& reader);
  // ok false: the file could not be read; osError is the system's reason (0 when none).
  void Finish(bool ok, std::uint32_t osError = 0);

  std::uint64_t startLine_;
  CFileLinesDB* database_;  // not owned
  std::uint64_t hiveLineCount_ = 0;
  std::uint32_t hiveWidestLine_ = 0;
  bool writeHive_ = true;
  std::unique_ptr<BlockFile> file_;     // private clone, made on the scanner thread
  std::unique_ptr<LineParser> parser_;  // private counting copy
  bool loadedFromHive_ = false;
  bool startContinued_ = false;     // the start line continues a long line: restart with
  std::uint16_t startCarry_ = 0;    // this carry (LineParser::Restart)
  std::uint32_t tabSize_ = 0;
  std::uint16_t maxLineLength_ = 0;
  ScanCallback callback_;
  void* userData_;
  std::uint64_t sizeLimit_;
  std::uint64_t scannedBytes_ = 0;
  std::uint32_t readError_ = 0;     // system error of the block that ended the scan (kFailed)
};

}  // namespace orvane::engine
