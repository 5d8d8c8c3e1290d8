/*
 * Formats hex-mode display lines on demand. Each line number maps to a fixed byte range of the
 * file, which Format reads under the BlockFile's lock and renders as address, hex words and
 * characters. GetLine keeps the rendered records in an LRU cache of owned raw pointers, which
 * eviction and the destructor delete. The layout (words per line, line width, line count) is fixed
 * by the constructor from the given width and the file size at that moment.
 */
#include "engine/hex_line_source.h"

#include <algorithm>

#include "engine/block_file.h"

namespace orvane::engine {

namespace {
constexpr char kHexDigits[] = "0123456789abcdef";
}  // namespace

HexLineSource::HexLineSource(BlockFile* file, std::uint16_t width, std::uint32_t cacheLines,
                             std::uint32_t wordSize, bool littleEndian)
    : LineSource(file),
      givenWidth_(width),
      wordSize_(std::max<std::uint32_t>(wordSize, 1)),
      littleEndian_(littleEndian),
      lineCache_(std::max<std::uint32_t>(cacheLines, 1)) {
  const std::uint64_t size = file->GetSize();
  // Sixteen address digits are used once offsets can reach 2^32; this is decided from the size at
  // construction.
  wideAddress_ = size >= (std::uint64_t{1} << 32);
  SetWidestLine(width);
  const std::int64_t addressDigits = wideAddress_ ? 16 : 8;
  // Signed: a width below the address and its gaps would wrap around as an unsigned number.
  const std::int64_t room = static_cast<std::int64_t>(width) - addressDigits - 3;
  // A word takes two hex digits and one character per byte plus a separating space; the address
  // takes its digits plus three gap columns. E.g. width 80, 8 address digits, word size 1: room
  // 69, 17 words of 4 columns, 17 bytes per line, line width 8 + 3 + 68 = 79.
  const std::int64_t perWord = 3 * static_cast<std::int64_t>(wordSize_) + 1;
  wordsPerLine_ = static_cast<std::uint32_t>(std::max<std::int64_t>(1, room / perWord));
  const std::uint64_t bytesPerLine = BytesPerLine();
  // Rounds up so a trailing partial line counts: 100 bytes at 17 per line give 6 lines; an empty
  // file gives 0.
  SetLineCount((size + bytesPerLine - 1) / bytesPerLine);
  lineWidth_ = static_cast<std::uint16_t>(addressDigits + 3 + wordsPerLine_ * perWord);
  data_.assign(bytesPerLine, 0);
  SetProgress(100.0f);
  SetComplete(true);
}

// The cache holds owned raw pointers, so each record is deleted before its entry is removed.
HexLineSource::~HexLineSource() {
  OwnerLock::Guard guard(lock_);
  while (lineCache_.Count() > 0) {
    const std::uint64_t oldest = lineCache_.Oldest();
    delete *lineCache_.Find(oldest);
    lineCache_.Remove(oldest);
  }
}

int HexLineSource::WordSizeLog2() const {
  switch (wordSize_) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return -1;
  }
}

std::unique_ptr<LineRecord> HexLineSource::Format(std::uint64_t line) {
  const std::uint32_t bytesPerLine = BytesPerLine();
  const std::uint64_t start = line * bytesPerLine;
  std::uint64_t n = 0;
  {
    BlockFile& file = *File();
    BlockFile::LockGuard fileGuard(file);
    std::fill(data_.begin(), data_.end(), 0);
    // A line past the end (the file shrank) must not show bytes from wherever the position was.
    if (!file.Seek(start) || !file.Read(data_.data(), bytesPerLine, &n)) n = 0;
  }
  // A trailing partial word is left blank in the hex columns, but its bytes still appear in the
  // character column, which goes by n: word size 4 and n = 6 show one hex word and six characters.
  const std::uint64_t wordsRead = n / wordSize_;

  auto record = std::make_unique<LineRecord>();
  record->text = std::make_unique<std::uint16_t[]>(std::size_t{lineWidth_} + 1);
  std::uint16_t* out = record->text.get();
  std::uint32_t at = 0;
  const int addressDigits = wideAddress_ ? 16 : 8;
  // Most significant nibble first, zero-padded to the fixed digit count.
  for (int d = addressDigits - 1; d >= 0; --d) out[at++] = kHexDigits[(start >> (4 * d)) & 0xF];
  out[at++] = ' ';
  out[at++] = ' ';
  for (std::uint32_t w = 0; w < wordsPerLine_; ++w) {
    if (w < wordsRead) {
      // The word as a little-endian number: highest address first.
      for (std::uint32_t b = wordSize_; b-- > 0;) {
        const std::uint8_t byte = data_[w * wordSize_ + b];
        out[at++] = kHexDigits[byte >> 4];
        out[at++] = kHexDigits[byte & 0xF];
      }
    } else {
      for (std::uint32_t b = 0; b < 2 * wordSize_; ++b) out[at++] = ' ';
    }
    out[at++] = ' ';
  }
  out[at++] = ' ';
  for (std::uint32_t p = 0; p < bytesPerLine; ++p) {
    const std::uint8_t byte = p < n ? data_[p] : 0;
    // Zero bytes, including the padding past n, show as spaces; other bytes are stored as their
    // own value.
    out[at++] = byte == 0 ? 32 : byte;
  }
  out[at] = 0;
  record->length = at;
  // The full line span even for a short last line, matching LineToOffset's line * BytesPerLine.
  record->byteLength = bytesPerLine;
  record->continued = 0;
  record->lastChar = static_cast<std::int16_t>(at ? out[at - 1] : -1);
  return record;
}

bool HexLineSource::GetLine(std::uint64_t line, LineRecord** record) {
  OwnerLock::Guard guard(lock_);
  if (LineRecord** cached = lineCache_.Find(line)) {
    *record = *cached;
    return true;
  }
  std::unique_ptr<LineRecord> fresh = Format(line);
  // Evicts before inserting so the count never exceeds the capacity (at least 1). A record handed
  // out earlier belongs to the cache and is deleted when it is evicted here.
  while (lineCache_.Count() >= lineCache_.Capacity()) {
    const std::uint64_t oldest = lineCache_.Oldest();
    delete *lineCache_.Find(oldest);
    lineCache_.Remove(oldest);
  }
  *record = fresh.get();
  lineCache_.Insert(line, fresh.release());
  return true;
}

std::uint64_t HexLineSource::CachedLineCount() {
  OwnerLock::Guard guard(lock_);
  return lineCache_.Count();
}

std::uint64_t HexLineSource::HexCacheBytes() {
  const std::uint64_t lines = CachedLineCount();
  // An estimate from the cached count and the line width; it takes the lock through
  // CachedLineCount.
  return 48 * lines + lines * (std::uint64_t{lineWidth_} * 16 + 4);
}

}  // namespace orvane::engine
