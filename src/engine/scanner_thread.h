// The background scan of a line database: reads the file from a start line to its end through
// a private BlockFile clone, counts display lines with a private parser copy, and publishes
// seek points, the line count, the widest line, progress and the average line length into the
// database, block by block. A scan from a later line (tailing) replaces the index from there.
//
// Publishing: the database lock is taken once per block; inside it every finished line's seek
// point is stored before the count is raised past that line, so a reader never sees a line
// whose chunk cannot be parsed.
//
// End: whatever way Run ends (finished, aborted, clone not opened, no start offset, a block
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
  // The block-by-block loop from startOffset (the first byte of startLine_).
  ScanOutcome ScanBlocks(std::uint64_t startOffset);
  // The outcome of a block the clone could not give.
  ScanOutcome ReadFailure(const BlockFile& file);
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
  std::uint32_t readError_ = 0;     // system error of the block that ended the scan (kFailed)  // where the published lines end, once the end is reached
};

}  // namespace orvane::engine
