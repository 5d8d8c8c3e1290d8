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
                           std::uint32_t chunkShift, std::uint32_t cacheChunks, std::uint32_t tabSize,
                           std::uint64_t pieceWeight)
    : LineSource(file),
      parser_(parser.Clone()),
      cacheChunks_(std::max<std::uint32_t>(cacheChunks, 1)),
      chunkShift_(chunkShift),
      chunkMask_((std::uint64_t{1} << chunkShift) - 1),
      maxLineLength_(maxLineLength),
      pieceWeight_(pieceWeight),
      pieceCache_(cacheChunks_),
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

std::size_t CFileLinesDB::PieceFor(std::uint64_t chunk, std::uint64_t index, std::uint32_t* first) const {
  *first = 0;
  const auto found = pieceStarts_.find(chunk);
  if (found == pieceStarts_.end()) return 0;
  const std::vector<PieceStart>& starts = found->second;
  const auto after = std::upper_bound(starts.begin(), starts.end(), index,
                                      [](std::uint64_t i, const PieceStart& start) { return i < start.index; });
  if (after == starts.begin()) return 0;
  *first = std::prev(after)->index;
  return static_cast<std::size_t>(after - starts.begin());
}

LineRecord* CFileLinesDB::FindCached(std::uint64_t line, bool touch) {
  // Lines are mostly read near the last one: its piece first, without looking anything up.
  if (lastPiece_ && line >= lastFirstLine_ && line - lastFirstLine_ < lastPiece_->records.size()) {
    if (touch) pieceCache_.Touch(lastFirstLine_);
    return &lastPiece_->records[static_cast<std::size_t>(line - lastFirstLine_)];
  }
  const std::uint64_t chunk = line >> chunkShift_;
  std::uint32_t first = 0;
  PieceFor(chunk, line & chunkMask_, &first);
  const std::uint64_t key = (chunk << chunkShift_) + first;
  LinePiece** entry = pieceCache_.Find(key);
  if (!entry) return nullptr;
  if (touch) pieceCache_.Touch(key);
  lastPiece_ = *entry;
  lastFirstLine_ = key;
  const std::uint64_t at = line - key;
  if (at < lastPiece_->records.size()) return &lastPiece_->records[static_cast<std::size_t>(at)];
  return lastPiece_->last ? &pastEnd_ : nullptr;
}

LineRecord* CFileLinesDB::RecordFor(std::uint64_t line, bool touch) {
  LineRecord* record = FindCached(line, touch);
  if (record) return record;
  LoadPiece(line);
  return FindCached(line, false);
}

bool CFileLinesDB::GetLine(std::uint64_t line, LineRecord** record) {
  OwnerLock::Guard guard(lock_);
  if (line >= GetLineCount()) return false;
  // The piece read last is the newest: a caller holding this record while it reads a line of
  // another piece does not see its own piece evicted by that read.
  LineRecord* found = RecordFor(line, true);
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

namespace {
// What a parsed line weighs in a piece: the bytes it covers (what parsing it costs) and about
// the memory its record holds.
std::uint64_t PieceWeightOf(const LineRecord& record) {
  return record.byteLength + 2 * std::uint64_t{record.length} + sizeof(ColorRun) * record.runs.size() +
         sizeof(CellMarks) * record.marks.size();
}
}  // namespace

void CFileLinesDB::LoadPiece(std::uint64_t line) {
  const std::uint64_t chunk = line >> chunkShift_;
  if (chunk >= seekPoints_.size()) return;
  const std::uint64_t index = line & chunkMask_;
  const std::uint64_t chunkLines = std::uint64_t{1} << chunkShift_;
  const std::uint64_t chunkFirstLine = chunk << chunkShift_;

  // The parse starts at the last known piece start at or before the line.
  std::uint32_t knownFirst = 0;
  const std::size_t known = PieceFor(chunk, index, &knownFirst);
  SeekPoint start;
  std::uint64_t skip = 0;
  if (known == 0) {
    ChunkParseStart(chunk, &start, &skip);
  } else {
    start = pieceStarts_[chunk][known - 1].at;
  }
  const bool carries = parser_->CarriesState();

  std::unique_ptr<LinePiece> fresh;
  if (pieceCache_.Count() >= cacheChunks_) {
    // A full cache gives up its oldest piece now, and the new lines go into its records: the
    // parser takes over their buffers (the room for colour runs), so lines are not allocated
    // and freed one by one.
    fresh = TakePiece(pieceCache_.Oldest());
  } else {
    fresh = std::make_unique<LinePiece>();
    // Room for a whole chunk at the usual granularities; the coarsest ones grow as lines come.
    fresh->records.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(chunkLines, kChunkReserveLines)));
  }
  std::vector<LineRecord>& records = fresh->records;

  BlockFile& file = *File();
  BlockFile::LockGuard fileGuard(file);
  const std::uint64_t savedPosition = file.Tell();
  // The chunk's bytes end where the next chunk starts. Its blocks come in with one transfer per
  // stretch of a few pieces (a read per block made a jump wait for the disk over and over when
  // the system cache is bypassed), and the parse reads no further than that end unless the lines
  // there turn out longer than the index said.
  const std::uint64_t spanEnd =
      std::max(start.offset, chunk + 1 < seekPoints_.size() ? seekPoints_[chunk + 1].offset : file.GetSize());
  const std::uint64_t spanStep = std::max<std::uint64_t>(pieceWeight_, std::uint64_t{1} << 20);
  std::uint64_t loadedTo = start.offset;
  std::uint64_t readAt = start.offset;
  auto readSize = [&] {
    if (readAt >= loadedTo && readAt < spanEnd) {
      const std::uint64_t span = std::min(spanStep, spanEnd - readAt);
      file.LoadSpan(readAt, span);
      loadedTo = readAt + span;
    }
    return readAt < spanEnd ? std::min(kChunkReadBytes, spanEnd - readAt) : kChunkReadBytes;
  };
  const bool wasCounting = parser_->IsCounting();
  parser_->SetCounting(false);
  if (start.continued)
    parser_->Restart(start.carry);
  else
    parser_->Reset(0);

  std::uint64_t offset = start.offset;  // where the next line taken from the parser starts
  std::uint64_t pieceFirst = knownFirst;  // index in the chunk of records[0]
  std::size_t filled = 0;
  std::uint64_t weight = 0;
  bool ended = false;  // the wanted piece ended before a line of a later piece
  auto drain = [&] {
    while (!ended && parser_->LineCount() > 0 && pieceFirst + filled < chunkLines) {
      const LineRecord& next = *parser_->FrontLine();
      if (skip > 0) {
        offset += next.byteLength;
        parser_->PopLine(true);
        --skip;
        continue;
      }
      // A piece ends before the first line that finds it at its weight and where a parse can
      // restart: the same places whichever start a parse came from.
      if (filled > 0 && weight >= pieceWeight_ &&
          (!next.continued || !carries || next.carry != SeekPoint::kCarryUnknown)) {
        const std::uint64_t nextIndex = pieceFirst + filled;
        std::vector<PieceStart>& starts = pieceStarts_[chunk];
        if (starts.empty() || starts.back().index < nextIndex) {
          const bool continued = next.continued != 0;
          starts.push_back({static_cast<std::uint32_t>(nextIndex),
                            SeekPoint{offset, continued, continued && carries ? next.carry : std::uint16_t{0}}});
        }
        if (index < nextIndex) {
          ended = true;
          return;
        }
        // A piece before the wanted one: its records are overwritten by the next.
        pieceFirst = nextIndex;
        filled = 0;
        weight = 0;
      }
      LineRecord& slot = filled < records.size() ? records[filled] : records.emplace_back();
      parser_->TakeLine(slot);
      offset += slot.byteLength;
      weight += PieceWeightOf(slot);
      ++filled;
    }
  };
  // The piece is done once it ends before a later piece, or once the chunk is full and its last
  // line is known not to be the file's last: the file's last line also takes the bytes after it
  // that make no character, so in the last chunk parsing goes on until another line has begun
  // or the data ends.
  const bool lastChunk = chunk + 1 >= seekPoints_.size();
  auto done = [&] {
    return ended || (pieceFirst + filled == chunkLines &&
                     (!lastChunk || parser_->LineCount() > 0 || parser_->LineStarted()));
  };
  auto endOfData = [&] {
    parser_->Flush();
    drain();
    if (!ended && filled > 0) records[filled - 1].byteLength += parser_->TakeTrailingBytes();
  };

  bool built = false;
  std::uint8_t buffer[kChunkReadBytes];
  std::uint64_t got = 0;
  std::uint64_t asked = readSize();
  if (file.Seek(start.offset) && file.Read(buffer, asked, &got)) {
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
    const std::uint64_t key = chunkFirstLine + pieceFirst;
    TakePiece(key);  // a stale copy (none in normal use)
    while (pieceCache_.Count() >= cacheChunks_) TakePiece(pieceCache_.Oldest());
    records.resize(filled);   // records a recycled piece had beyond these go
    records.shrink_to_fit();  // a piece cut short by its weight or the end of the file
    fresh->last = !ended;
    LinePiece* raw = fresh.release();
    pieceCache_.Insert(key, raw);
    lastPiece_ = raw;
    lastFirstLine_ = key;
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
    // From the start of the line's piece. A line that starts a known piece needs no read; for
    // another, the parse of its piece notes where that piece starts.
    const std::uint64_t chunk = line >> chunkShift_;
    if (chunk >= seekPoints_.size()) return false;
    const std::uint64_t index = line & chunkMask_;
    std::uint32_t first = 0;
    std::size_t piece = PieceFor(chunk, index, &first);
    if (index != first) {
      if (!RecordFor(line, true)) return false;
      piece = PieceFor(chunk, index, &first);
    }
    result = piece == 0 ? seekPoints_[chunk].offset : pieceStarts_[chunk][piece - 1].at.offset;
    for (std::uint64_t l = (chunk << chunkShift_) + first; l < line; ++l) {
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

std::unique_ptr<CFileLinesDB::LinePiece> CFileLinesDB::TakePiece(std::uint64_t key) {
  LinePiece** entry = pieceCache_.Find(key);
  if (!entry) return nullptr;
  std::unique_ptr<LinePiece> taken(*entry);
  pieceCache_.Remove(key);
  if (key == lastFirstLine_) {
    lastFirstLine_ = kNoPiece;
    lastPiece_ = nullptr;
  }
  return taken;
}

void CFileLinesDB::DropChunkNumber(std::uint64_t chunk) {
  const std::uint64_t firstLine = chunk << chunkShift_;
  TakePiece(firstLine);
  const auto found = pieceStarts_.find(chunk);
  if (found == pieceStarts_.end()) return;
  for (const PieceStart& start : found->second) TakePiece(firstLine + start.index);
  pieceStarts_.erase(found);
}

void CFileLinesDB::DropChunk(std::uint64_t line) {
  OwnerLock::Guard guard(lock_);
  DropChunkNumber(line >> chunkShift_);
}

void CFileLinesDB::DropAllChunks() {
  OwnerLock::Guard guard(lock_);
  while (pieceCache_.Count() > 0) TakePiece(pieceCache_.Oldest());
  pieceStarts_.clear();
  lastFirstLine_ = kNoPiece;
  lastPiece_ = nullptr;
}

void CFileLinesDB::DropChunksFrom(std::uint64_t chunk) {
  std::vector<std::uint64_t> doomed;
  pieceCache_.ForEach([&](std::uint64_t key, LinePiece*) {
    if ((key >> chunkShift_) >= chunk) doomed.push_back(key);
  });
  for (std::uint64_t key : doomed) TakePiece(key);
  std::erase_if(pieceStarts_, [&](const auto& entry) { return entry.first >= chunk; });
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
  return pieceCache_.Count();
}

std::uint64_t CFileLinesDB::CachedRecordCapacity() {
  OwnerLock::Guard guard(lock_);
  std::uint64_t records = 0;
  pieceCache_.ForEach([&](std::uint64_t, LinePiece* piece) { records += piece->records.capacity(); });
  return records;
}

std::uint64_t CFileLinesDB::TextCacheBytes() {
  OwnerLock::Guard guard(lock_);
  std::uint64_t bytes = 48 * std::uint64_t{pieceCache_.Count()};
  pieceCache_.ForEach([&](std::uint64_t, LinePiece* piece) {
    for (const LineRecord& record : piece->records) bytes += record.byteLength;
  });
  return bytes;
}

}  // namespace orvane::engine
