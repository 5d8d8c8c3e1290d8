#include "engine/file_lines_db.h"

#include <algorithm>

#include "engine/block_file.h"
#include "engine/line_parser.h"
#include "engine/line_record_ops.h"
#include "engine/scanner_thread.h"

namespace orvane::engine {

static_assert(SeekPoint::kCarryUnknown == LineParser::kCarryUnknown, "one marker for a state no carry holds");

namespace {
// Chunks are parsed from 4096-byte reads; each read is fed to the parser in slices of this many
// bytes and the finished lines are taken after every slice, so the queue stays short.
constexpr std::uint64_t kChunkReadBytes = 4096;
constexpr std::size_t kFeedSlice = 512;
constexpr std::size_t kChunkReserveLines = 4096;
}  // namespace

CFileLinesDB::CFileLinesDB(BlockFile* file, const LineParser& parser, std::uint16_t maxLineLength,
                           std::uint32_t chunkShift, std::uint32_t cacheChunks, std::uint32_t tabSize)
    : LineSource(file),
      parser_(parser.Clone()),
      cacheChunks_(std::max<std::uint32_t>(cacheChunks, 1)),
      chunkShift_(chunkShift),
      chunkMask_((std::uint64_t{1} << chunkShift) - 1),
      maxLineLength_(maxLineLength),
      chunkCache_(cacheChunks_),
      tabSize_(tabSize) {
  pastEnd_.SetText(nullptr, 0);
  SetComplete(true);
  Rescan(0, nullptr, nullptr);
}

CFileLinesDB::~CFileLinesDB() {
  // The scanner publishes through this object: stop and reap it before anything goes away.
  // Its destructor waits for the scan to end, so the database lock must not be held meanwhile.
  std::unique_ptr<ScannerThread> scanner;
  {
    OwnerLock::Guard guard(lock_);
    scanner = std::move(scanner_);
  }
  scanner.reset();
  OwnerLock::Guard guard(lock_);
  DropAllChunks();
}

LineRecord* CFileLinesDB::RecordIn(LineChunk& chunk, std::uint64_t line) {
  const std::uint64_t index = line & chunkMask_;
  return index < chunk.size() ? &chunk[static_cast<std::size_t>(index)] : &pastEnd_;
}

LineRecord* CFileLinesDB::FindCached(std::uint64_t line, bool touch) {
  const std::uint64_t chunk = line >> chunkShift_;
  if (chunk == lastChunkNumber_ && lastChunk_) {
    if (touch) chunkCache_.Touch(chunk);
    return RecordIn(*lastChunk_, line);
  }
  LineChunk** entry = chunkCache_.Find(chunk);
  if (!entry) return nullptr;
  if (touch) chunkCache_.Touch(chunk);
  lastChunk_ = *entry;
  lastChunkNumber_ = chunk;
  return RecordIn(*lastChunk_, line);
}

LineRecord* CFileLinesDB::RecordFor(std::uint64_t line, bool touch) {
  LineRecord* record = FindCached(line, touch);
  if (record) return record;
  LoadChunk(line);
  return FindCached(line, false);
}

bool CFileLinesDB::GetLine(std::uint64_t line, LineRecord** record) {
  OwnerLock::Guard guard(lock_);
  if (line >= GetLineCount()) return false;
  LineRecord* found = RecordFor(line, false);
  if (!found) return false;
  *record = found;
  return true;
}

void CFileLinesDB::ChunkParseStart(std::uint64_t chunk, SeekPoint* start, std::uint64_t* skipLines) const {
  // A chunk whose first line continues a long line restarts the parser at that line with the
  // state the scan recorded for it (LineParser::Restart), which gives exactly the scanner's
  // display lines: chunks of a one-line file cost the same as any other. Only a seek point whose
  // state is unknown (an index from a hive file) for a parser that carries state walks back to
  // the nearest chunk that can be restarted; the chunks in between are skipped.
  const bool carries = parser_->CarriesState();
  std::uint64_t k = chunk;
  while (k > 0 && seekPoints_[k].continued && carries && seekPoints_[k].carry == SeekPoint::kCarryUnknown) --k;
  *start = seekPoints_[k];
  if (!carries) start->carry = 0;
  *skipLines = (chunk - k) << chunkShift_;
}

void CFileLinesDB::LoadChunk(std::uint64_t line) {
  const std::uint64_t chunk = line >> chunkShift_;
  if (chunkCache_.Find(chunk)) {
    chunkCache_.Touch(chunk);
    return;
  }
  if (chunk >= seekPoints_.size()) return;

  const std::size_t chunkLines = std::size_t{1} << chunkShift_;
  std::unique_ptr<LineChunk> fresh;
  if (chunkCache_.Count() >= cacheChunks_) {
    // A full cache gives up its oldest chunk now, and the new lines go into its records: the
    // parser takes over their buffers (the room for colour runs), so lines are not allocated
    // and freed one by one.
    fresh = TakeChunkNumber(chunkCache_.Oldest());
  } else {
    fresh = std::make_unique<LineChunk>();
    // Room for a whole chunk at the usual granularities; the coarsest ones grow as lines come.
    fresh->reserve(std::min<std::size_t>(chunkLines, kChunkReserveLines));
  }
  SeekPoint start;
  std::uint64_t skip = 0;
  ChunkParseStart(chunk, &start, &skip);
  const std::uint64_t startOffset = start.offset;

  BlockFile& file = *File();
  BlockFile::LockGuard fileGuard(file);
  const std::uint64_t savedPosition = file.Tell();
  // The chunk's bytes end where the next chunk starts. Its blocks come in with one transfer
  // (up to half the cache; a read per block made a jump wait for the disk over and over when
  // the system cache is bypassed), and the parse reads no further than that end unless the
  // lines there turn out longer than the index said.
  const std::uint64_t spanEnd =
      std::max(startOffset, chunk + 1 < seekPoints_.size() ? seekPoints_[chunk + 1].offset : file.GetSize());
  file.LoadSpan(startOffset, spanEnd - startOffset);
  std::uint64_t readAt = startOffset;
  auto readSize = [&] { return readAt < spanEnd ? std::min(kChunkReadBytes, spanEnd - readAt) : kChunkReadBytes; };
  const bool wasCounting = parser_->IsCounting();
  parser_->SetCounting(false);
  if (start.continued)
    parser_->Restart(start.carry);
  else
    parser_->Reset(0);

  std::size_t filled = 0;
  auto drain = [&] {
    while (filled < chunkLines && parser_->LineCount() > 0) {
      if (skip > 0) {
        parser_->PopLine(true);
        --skip;
      } else {
        parser_->TakeLine(filled < fresh->size() ? (*fresh)[filled] : fresh->emplace_back());
        ++filled;
      }
    }
  };
  // The chunk is done once it is full and its last line is known not to be the file's last:
  // the file's last line also takes the bytes after it that make no character, so in the last
  // chunk parsing goes on until another line has begun or the data ends.
  const bool lastChunk = chunk + 1 >= seekPoints_.size();
  auto done = [&] {
    return filled == chunkLines && (!lastChunk || parser_->LineCount() > 0 || parser_->LineStarted());
  };
  auto endOfData = [&] {
    parser_->Flush();
    drain();
    if (filled > 0) (*fresh)[filled - 1].byteLength += parser_->TakeTrailingBytes();
  };

  bool built = false;
  std::uint8_t buffer[kChunkReadBytes];
  std::uint64_t got = 0;
  std::uint64_t asked = readSize();
  if (file.Seek(startOffset) && file.Read(buffer, asked, &got)) {
    built = true;
    for (;;) {
      readAt += got;
      for (std::uint64_t at = 0; at < got && !done(); at += kFeedSlice) {
        parser_->PutBytes(buffer + at, static_cast<std::size_t>(std::min<std::uint64_t>(kFeedSlice, got - at)));
        drain();
      }
      if (done()) break;
      if (got < asked) {
        endOfData();
        break;
      }
      asked = readSize();
      if (!file.Read(buffer, asked, &got)) {
        if (file.Status() != BlockFileStatus::EndOfFile) {
          // A block that cannot be read (perhaps only for now): the lines after it are
          // unknown, so nothing is cached and the caller's lookup fails; a later one retries.
          built = false;
          break;
        }
        // The data ended exactly at a read boundary.
        endOfData();
        break;
      }
    }
  }

  if (built) {
    while (chunkCache_.Count() >= cacheChunks_) DropChunkNumber(chunkCache_.Oldest());
    fresh->resize(filled);   // records a recycled chunk had beyond these go
    fresh->shrink_to_fit();  // a chunk cut short by the end of the file, or a coarse one
    LineChunk* raw = fresh.release();
    chunkCache_.Insert(chunk, raw);
    lastChunk_ = raw;
    lastChunkNumber_ = chunk;
  }

  parser_->SetCounting(wasCounting);
  parser_->Reset(0);
  file.Seek(savedPosition);
}

std::uint64_t CFileLinesDB::LineByteLength(std::uint64_t line, bool* continued, std::uint16_t* carry) {
  OwnerLock::Guard guard(lock_);
  LineRecord* record = RecordFor(line, true);
  if (continued) *continued = record && record->continued != 0;
  if (carry) *carry = record ? record->carry : 0;
  return record ? record->byteLength : 0;
}

void CFileLinesDB::AddSeekPoint(std::uint64_t line, std::uint64_t offset, bool continued,
                                std::uint16_t carry) {
  if ((line & chunkMask_) != 0) return;
  if (!continued) carry = 0;
  OwnerLock::Guard guard(lock_);
  const std::uint64_t chunk = line >> chunkShift_;
  if (chunk >= seekPoints_.size()) {
    seekPoints_.resize(chunk + 1);
  } else if (seekPoints_[chunk].offset != offset || seekPoints_[chunk].continued != continued ||
             seekPoints_[chunk].carry != carry) {
    DropChunkNumber(chunk);  // the cached parse started from the old place
    if (memoLine_ >= line) memoLine_ = memoOffset_ = 0;
  }
  seekPoints_[chunk] = {offset, continued, carry};
}

bool CFileLinesDB::LineToOffset(std::uint64_t line, std::uint64_t* offset) {
  OwnerLock::Guard guard(lock_);
  if (line == 0) {
    *offset = 0;
    return true;
  }
  if (line >= GetLineCount()) return false;
  std::uint64_t result = 0;
  if (line == memoLine_) {
    result = memoOffset_;
  } else if (line == memoLine_ + 1) {
    LineRecord* record = RecordFor(memoLine_, true);
    if (!record) return false;
    result = memoOffset_ + record->byteLength;
  } else if (line + 1 == memoLine_) {
    LineRecord* record = RecordFor(line, true);
    if (!record) return false;
    result = memoOffset_ - record->byteLength;
  } else {
    const std::uint64_t chunk = line >> chunkShift_;
    if (chunk >= seekPoints_.size()) return false;
    result = seekPoints_[chunk].offset;
    for (std::uint64_t l = chunk << chunkShift_; l < line; ++l) {
      LineRecord* record = RecordFor(l, true);
      if (!record) return false;
      result += record->byteLength;
    }
  }
  memoLine_ = line;
  memoOffset_ = result;
  *offset = result;
  return true;
}

bool CFileLinesDB::FindLineForOffset(std::uint64_t target, std::uint64_t* line) {
  OwnerLock::Guard guard(lock_);
  const std::uint64_t count = GetLineCount();
  if (count == 0) return false;
  std::uint64_t lo = 0;
  std::uint64_t hi = count - 1;
  while (lo <= hi) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    std::uint64_t a = 0;
    if (!LineToOffset(mid, &a)) return false;
    // The line's end: the next line's start, computed from the line's own length so that the
    // last line (which has no successor) covers its bytes as well.
    LineRecord* record = RecordFor(mid, true);
    if (!record) return false;
    const std::uint64_t b = a + record->byteLength;
    if (a <= target && target <= b) {
      *line = mid;
      return true;
    }
    if (target > b) {
      lo = mid + 1;
    } else {
      if (mid == 0) break;
      hi = mid - 1;
    }
  }
  return false;
}

std::unique_ptr<CFileLinesDB::LineChunk> CFileLinesDB::TakeChunkNumber(std::uint64_t chunk) {
  LineChunk** entry = chunkCache_.Find(chunk);
  if (!entry) return nullptr;
  std::unique_ptr<LineChunk> taken(*entry);
  chunkCache_.Remove(chunk);
  if (chunk == lastChunkNumber_) {
    lastChunkNumber_ = kNoChunk;
    lastChunk_ = nullptr;
  }
  return taken;
}

void CFileLinesDB::DropChunkNumber(std::uint64_t chunk) { TakeChunkNumber(chunk); }

void CFileLinesDB::DropChunk(std::uint64_t line) {
  OwnerLock::Guard guard(lock_);
  DropChunkNumber(line >> chunkShift_);
}

void CFileLinesDB::DropAllChunks() {
  OwnerLock::Guard guard(lock_);
  while (chunkCache_.Count() > 0) DropChunkNumber(chunkCache_.Oldest());
  lastChunkNumber_ = kNoChunk;
  lastChunk_ = nullptr;
}

void CFileLinesDB::DropChunksFrom(std::uint64_t chunk) {
  std::vector<std::uint64_t> doomed;
  chunkCache_.ForEach([&](std::uint64_t key, LineChunk*) {
    if (key >= chunk) doomed.push_back(key);
  });
  for (std::uint64_t key : doomed) DropChunkNumber(key);
}

bool CFileLinesDB::Rescan(std::uint64_t startLine, ScanCallback callback, void* userData) {
  {
    OwnerLock::Guard guard(lock_);
    if (!IsComplete()) return false;
    scanner_.reset();  // its thread has finished: completion is its last act
    BlockFile& file = *File();
    file.RefreshSize();
    file.RefreshTime();
    file.ResetCache();
    // Chunks from the start line on were parsed from the file as it was: their last lines may
    // have been cut at the old end. Lines there become readable again as the scan republishes
    // them and must then show the new bytes, so their chunks go now.
    DropChunksFrom(startLine >> chunkShift_);
    if (memoLine_ >= startLine) memoLine_ = memoOffset_ = 0;
    scanFailed_.store(false, std::memory_order_release);
    scanOsError_.store(0, std::memory_order_release);
    SetComplete(false);
    ClearAbort();
    scanner_ = std::make_unique<ScannerThread>(this, startLine, callback, userData, file.GetSize());
    if (scanner_->Start()) return true;
    // No thread: the scan ends before it began, as a failed scan. The database is complete
    // again before the scanner goes, because its destructor waits for completion.
    scanFailed_.store(true, std::memory_order_release);
    SetProgress(100.0f);
    SetComplete(true);
    scanner_.reset();
  }
  // As a scan that ends on its own thread, the callback runs without the database lock.
  if (callback) callback(false, userData);
  return false;
}

std::vector<SeekPoint> CFileLinesDB::GetSeekPoints() {
  OwnerLock::Guard guard(lock_);
  return seekPoints_;
}

std::uint64_t CFileLinesDB::SeekPointCount() {
  OwnerLock::Guard guard(lock_);
  return seekPoints_.size();
}

static_assert(sizeof(SeekPoint) == 16, "the index of a huge file holds millions of seek points");
std::uint64_t CFileLinesDB::SeekPointBytes() { return sizeof(SeekPoint) * SeekPointCount(); }

std::uint64_t CFileLinesDB::CachedChunkCount() {
  OwnerLock::Guard guard(lock_);
  return chunkCache_.Count();
}

std::uint64_t CFileLinesDB::CachedRecordCapacity() {
  OwnerLock::Guard guard(lock_);
  std::uint64_t records = 0;
  chunkCache_.ForEach([&](std::uint64_t, LineChunk* chunk) { records += chunk->capacity(); });
  return records;
}

std::uint64_t CFileLinesDB::TextCacheBytes() {
  OwnerLock::Guard guard(lock_);
  std::uint64_t bytes = 48 * std::uint64_t{chunkCache_.Count()};
  chunkCache_.ForEach([&](std::uint64_t, LineChunk* chunk) {
    for (const LineRecord& record : *chunk) bytes += record.byteLength;
  });
  return bytes;
}

}  // namespace orvane::engine
