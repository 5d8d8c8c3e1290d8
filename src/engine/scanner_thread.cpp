#include "engine/scanner_thread.h"

#include <algorithm>

#include "engine/block_file.h"
#include "engine/hive_config.h"
#include "engine/line_parser.h"
#include "engine/sequential_reader.h"
#include "platform/clock.h"
#include "platform/types.h"

namespace orvane::engine {

namespace {
// Input parsed between two publications (one database lock each).
constexpr std::uint32_t kPublishBytes = 64 * 1024;
// Progress and the average line length are refreshed every this many lines.
constexpr std::uint64_t kProgressEvery = 64;

// Whether two readers have the same file open (false only when both identities are known and
// differ).
bool SameFile(BlockFile& a, BlockFile& b) {
  platform::FileInformation x, y;
  if (!a.GetHandle().GetInformation(&x) || !b.GetHandle().GetInformation(&y)) return true;
  return x.volumeSerial == y.volumeSerial && x.fileIndex == y.fileIndex;
}
}  // namespace

ScannerThread::ScannerThread(CFileLinesDB* database, std::uint64_t startLine,
                             ScanCallback callback, void* userData, std::uint64_t sizeLimit)
    : startLine_(startLine),
      database_(database),
      callback_(callback),
      userData_(userData),
      sizeLimit_(sizeLimit) {}

ScannerThread::~ScannerThread() {
  database_->RequestAbort();
  // Completion is the scan's last act; the thread only returns after it.
  while (!database_->IsComplete()) platform::SleepMs(1);
  Join();
}

bool ScannerThread::Run() {
  Scan();
  return false;
}

void ScannerThread::Finish(bool ok, std::uint32_t osError) {
  if (database_->IsAbortRequested()) writeHive_ = false;
  if (ok && writeHive_ && file_) StoreInHive(*database_, *file_, scannedBytes_);
  file_.reset();
  parser_.reset();
  if (ok) {
    database_->SetProgress(100.0f);
  } else {
    // Set before the callback and the completion mark, so whoever sees either sees this too.
    database_->scanOsError_.store(osError, std::memory_order_release);
    database_->scanFailed_.store(true, std::memory_order_release);
  }
  if (callback_) callback_(ok, userData_);
  database_->SetComplete(true);
}

void ScannerThread::Scan() {
  CFileLinesDB& db = *database_;
  hiveLineCount_ = 0;
  hiveWidestLine_ = 0;
  writeHive_ = true;
  loadedFromHive_ = false;
  tabSize_ = db.GetTabSize();
  maxLineLength_ = db.GetMaxLineLength();

  // Both clones are made here so that this thread may prefetch through its own file.
  file_ = db.File()->Clone(0);
  parser_ = db.GetParser().Clone();

  if (startLine_ == 0) {
    db.SetAverageLineBytes(0.0);
    db.SetWidestLine(0);
  }
  if (!file_ || file_->Status() != BlockFileStatus::Ok) {
    writeHive_ = false;
    Finish(false, file_ ? file_->LastOsError() : 0);
    return;
  }
  // The clone opens the file by its name. Once that name belongs to another file (the viewed
  // one was renamed away and replaced, as by log rotation), the clone's bytes are not those the
  // database parses its lines from: publishing an index of them would show wrong lines.
  if (!SameFile(*file_, *db.File())) {
    writeHive_ = false;
    Finish(false);
    return;
  }

  HiveLoadResult hive;
  if (TryLoadFromHive(db, *file_, &hive)) {
    loadedFromHive_ = true;
    writeHive_ = false;
    hiveLineCount_ = hive.lineCount;
    hiveWidestLine_ = hive.widestLine;
  }

  // A rescan starts at its start line. When that line continues a long line the parser restarts
  // there with the state the line took over (LineParser::Restart), which gives exactly the lines
  // of the original scan, without walking back to the long line's beginning.
  startContinued_ = false;
  startCarry_ = 0;
  if (!loadedFromHive_ && startLine_ > 0) {
    bool continued = false;
    std::uint16_t carry = 0;
    const bool readable = db.LineByteLength(startLine_, &continued, &carry) != 0;
    if ((!readable && startLine_ < db.GetLineCount()) || (continued && carry == SeekPoint::kCarryUnknown)) {
      // The line cannot be read now (the file shrank under the database's reader), so it cannot
      // say whether it continues another or what it took over; or it took over more than a
      // carry holds. The line a parse of its chunk starts from is known without reading
      // anything: start there.
      OwnerLock::Guard guard(db.lock_);
      const std::uint64_t chunk = startLine_ >> db.chunkShift_;
      SeekPoint start;
      std::uint64_t skipLines = 0;
      if (chunk < db.seekPoints_.size()) {
        db.ChunkParseStart(chunk, &start, &skipLines);
        startLine_ = (chunk << db.chunkShift_) - skipLines;
      } else {
        startLine_ = 0;
      }
      continued = startLine_ > 0 && start.continued;
      carry = continued ? start.carry : 0;
    }
    startContinued_ = continued;
    startCarry_ = carry;
  }

  std::uint64_t startOffset = 0;
  if (startLine_ != 0 && !db.LineToOffset(startLine_, &startOffset)) {
    writeHive_ = false;
    Finish(false);
    return;
  }

  ScanOutcome outcome = ScanOutcome::kStopped;
  while (!loadedFromHive_) {
    {
      // Lines from the start line on are about to be republished: until then they are not
      // available (their old seek points may no longer match the file).
      OwnerLock::Guard guard(db.lock_);
      if (db.GetLineCount() > startLine_) db.SetLineCount(startLine_);
    }
    outcome = ScanBlocks(startOffset);
    if (outcome != ScanOutcome::kBeyondEnd || startLine_ == 0) break;
    // The file now ends before the start line (it was truncated, as by log rotation): the old
    // index describes other bytes. Forget it and read the file again from the top.
    {
      OwnerLock::Guard guard(db.lock_);
      db.SetLineCount(0);
      db.DropAllChunks();
      db.seekPoints_.clear();
      db.memoLine_ = db.memoOffset_ = 0;
      db.SetWidestLine(0);
      db.SetAverageLineBytes(0.0);
    }
    startLine_ = 0;
    startOffset = 0;
    startContinued_ = false;
  }
  const bool reachedEnd = outcome == ScanOutcome::kEnd;

  if (reachedEnd && !db.IsAbortRequested()) {
    // A file that shrank leaves seek points past the new end: forget them.
    OwnerLock::Guard guard(db.lock_);
    const std::uint64_t count = db.GetLineCount();
    const std::uint64_t chunks = (count + db.chunkMask_) >> db.chunkShift_;
    if (db.seekPoints_.size() > chunks) {
      db.DropChunksFrom(chunks);
      db.seekPoints_.resize(chunks);
    }
  }
  if (outcome == ScanOutcome::kFailed && !db.IsAbortRequested()) {
    Finish(false, readError_);
    return;
  }
  Finish(true);
}

ScannerThread::ScanOutcome ScannerThread::ReadFailure(const SequentialReader& reader) {
  writeHive_ = false;
  // A run that came back short: the file now ends before the size the scan works to. The
  // lines up to there are published; the next tail update reads the file as it is now.
  if (reader.GetStatus() == SequentialReader::Status::kShort) return ScanOutcome::kStopped;
  readError_ = reader.OsError();
  return ScanOutcome::kFailed;
}

ScannerThread::ScanOutcome ScannerThread::ScanBlocks(std::uint64_t startOffset) {
  CFileLinesDB& db = *database_;
  const std::uint64_t size = std::min(file_->GetSize(), sizeLimit_);

  parser_->SetCounting(true);
  if (startContinued_)
    parser_->Restart(startCarry_);
  else
    parser_->Reset(0);

  if (startOffset > 0 && startOffset >= size) {
    // The file shrank under a tail rescan: nothing to read, nothing to add.
    writeHive_ = false;
    return ScanOutcome::kBeyondEnd;
  }
  if (SplitsRange(startOffset, size)) return ScanSegments(startOffset, size);

  // The bytes come from a reader of their own, in large runs (several in flight when the
  // system cache is bypassed); the clone's block cache is not involved.
  std::unique_ptr<SequentialReader> reader = OpenSequentialReader(*file_, startOffset, size);
  if (reader->GetStatus() == SequentialReader::Status::kOpenFailed) return ReadFailure(*reader);
  ByteSpan span;
  std::uint32_t pos = 0;  // bytes of span already parsed

  std::uint64_t offset = startOffset;
  std::uint64_t line = startLine_;
  std::uint64_t counter = 0;
  std::uint32_t widest = db.GetWidestLine();

  for (;;) {
    if (db.IsAbortRequested()) return ScanOutcome::kStopped;
    bool end = false;
    if (pos == span.size) {
      pos = 0;
      span = ByteSpan{};
      if (!reader->Next(&span)) {
        if (reader->GetStatus() != SequentialReader::Status::kEnd) return ReadFailure(*reader);
        end = true;
      }
    }
    // A slice of the span at a time, so that lines are published while the run is parsed.
    const std::uint32_t slice = std::min(span.size - pos, kPublishBytes);
    if (slice > 0) parser_->PutBytes(span.data + pos, slice);
    pos += slice;
    if (end) {
      writeHive_ = true;
      parser_->Flush();
      // Bytes after the last line that make no character are that line's; when an earlier
      // block already published it they only move the end (no line of their own).
      offset += parser_->TakeTrailingBytes();
    }

    {
      OwnerLock::Guard guard(db.lock_);
      while (const LineRecord* record = parser_->FrontLine()) {
        // The seek point goes in before the count can pass the line.
        db.AddSeekPoint(line, offset, record->continued != 0, record->carry);
        offset += record->byteLength;
        widest = std::max(widest, record->length);
        ++line;
        if (++counter % kProgressEvery == 0) {
          db.SetProgress(size ? static_cast<float>(static_cast<double>(offset) / static_cast<double>(size) * 100.0)
                              : 100.0f);
          db.SetAverageLineBytes(static_cast<double>(offset) / static_cast<double>(line));
        }
        parser_->PopLine(true);
      }
      if (end) {
        db.SetProgress(size ? static_cast<float>(static_cast<double>(offset) / static_cast<double>(size) * 100.0)
                            : 100.0f);
        if (line > 0) db.SetAverageLineBytes(static_cast<double>(offset) / static_cast<double>(line));
      }
      db.SetWidestLine(static_cast<std::uint16_t>(std::min<std::uint32_t>(widest, 0xFFFF)));
      if (line > hiveLineCount_) db.SetLineCount(line);
    }
    // No yield here: a reader waiting for the lock is woken by its release, and the next
    // slice is parsed outside the lock, which leaves it ample room.

    if (end) {
      scannedBytes_ = offset;
      return ScanOutcome::kEnd;
    }
  }
}

}  // namespace orvane::engine
