#include "engine/scanner_thread.h"

#include <algorithm>

#include "engine/block_file.h"
#include "engine/hive_config.h"
#include "engine/line_parser.h"
#include "platform/clock.h"
#include "platform/types.h"

namespace orvane::engine {

namespace {
// Blocks requested ahead of the one being parsed.
constexpr std::uint64_t kPrefetchAhead = 8;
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

  // A rescan must start where a line starts: from the middle of a wrapped line the parser
  // would split, expand tabs and mark the first line differently from the original scan.
  if (!loadedFromHive_) {
    while (startLine_ > 0) {
      bool continued = false;
      if (db.LineByteLength(startLine_, &continued) == 0 && startLine_ < db.GetLineCount()) {
        // The line cannot be read now (the file shrank under the database's reader), so it
        // cannot say whether it continues another. The line a parse of its chunk starts from
        // is a line start without reading anything.
        OwnerLock::Guard guard(db.lock_);
        const std::uint64_t chunk = startLine_ >> db.chunkShift_;
        std::uint64_t offset = 0, skipLines = 0;
        if (chunk < db.seekPoints_.size()) db.ChunkParseStart(chunk, &offset, &skipLines);
        startLine_ = chunk < db.seekPoints_.size() ? (chunk << db.chunkShift_) - skipLines : 0;
        break;
      }
      if (!continued) break;
      --startLine_;
    }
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

ScannerThread::ScanOutcome ScannerThread::ReadFailure(const BlockFile& file) {
  writeHive_ = false;
  // A block that came back short: the file now ends before the size the scan works to. The
  // lines up to there are published; the next tail update reads the file as it is now.
  if (file.LastOsError() == platform::kErrorHandleEof) return ScanOutcome::kStopped;
  readError_ = file.LastOsError();
  return ScanOutcome::kFailed;
}

ScannerThread::ScanOutcome ScannerThread::ScanBlocks(std::uint64_t startOffset) {
  CFileLinesDB& db = *database_;
  BlockFile& file = *file_;
  const std::uint64_t bs = file.BlockSize();
  const std::uint64_t size = std::min(file.GetSize(), sizeLimit_);

  file.Seek(startOffset);
  parser_->SetCounting(true);
  parser_->Reset(0);

  if (startOffset > 0 && startOffset >= size) {
    // The file shrank under a tail rescan: nothing to read, nothing to add.
    writeHive_ = false;
    return ScanOutcome::kBeyondEnd;
  }

  std::uint64_t block = startOffset / bs;
  std::uint64_t lastBlock = size == 0 ? 0 : (size - 1) / bs;
  auto limitOf = [&](std::uint64_t b) -> std::uint64_t {
    if (size == 0) return 0;
    return b == lastBlock ? size - lastBlock * bs : bs;
  };
  std::uint64_t limit = limitOf(block);
  // Read-ahead only pays when the system cache is bypassed. Through the cache the system
  // already reads ahead of a sequential scan, and the block reader brings runs of blocks in
  // with one read; per-block asynchronous reads on top measured about twice as slow.
  const bool readAhead = file.GetHandle().BypassesCache();
  const std::uint8_t* data = nullptr;
  std::uint32_t valid = 0;  // file bytes the reader actually has in the block
  if (size > 0) {
    // Prefetch first, then take the block: a pointer is only used after the last request
    // that could recycle a buffer of a small cache.
    if (readAhead)
      for (std::uint64_t k = 0; k <= kPrefetchAhead; ++k) file.Prefetch((block + k) * bs);
    if (!file.GetBlock(block, &data, &valid)) return ReadFailure(file);
    if (valid < limit) {  // the file ends earlier than recorded: this block is the last
      limit = valid;
      lastBlock = block;
    }
  }

  std::uint64_t pos = startOffset % bs;
  std::uint64_t offset = startOffset;
  std::uint64_t line = startLine_;
  std::uint64_t counter = 0;
  std::uint32_t widest = db.GetWidestLine();

  for (;;) {
    if (db.IsAbortRequested()) return ScanOutcome::kStopped;
    if (limit > pos) parser_->PutBytes(data + pos, static_cast<std::size_t>(limit - pos));
    const bool end = block >= lastBlock;
    if (end) {
      writeHive_ = true;
      parser_->Flush();
    }

    {
      OwnerLock::Guard guard(db.lock_);
      while (const LineRecord* record = parser_->FrontLine()) {
        // The seek point goes in before the count can pass the line.
        db.AddSeekPoint(line, offset, record->continued != 0);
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
    // block is parsed outside the lock, which leaves it ample room.

    if (end) {
      scannedBytes_ = offset;
      return ScanOutcome::kEnd;
    }
    ++block;
    if (readAhead) file.Prefetch((block + kPrefetchAhead) * bs);
    limit = limitOf(block);
    pos = 0;
    if (!file.GetBlock(block, &data, &valid)) return ReadFailure(file);
    // Never parse bytes the reader did not get (a file that shrank under the scan).
    if (valid < limit) {  // the file ends earlier than recorded: this block is the last
      limit = valid;
      lastBlock = block;
    }
  }
}

}  // namespace orvane::engine
