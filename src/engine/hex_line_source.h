// The line source of hex mode. Every display line covers bytesPerLine bytes of the file and
// shows the offset of its first byte, the bytes grouped into words in hexadecimal, and the same
// bytes as characters:
//
//   AAAAAAAA  hh hh hh ... hh  cccc...c        (A = 8 address digits, 16 for files >= 4 GiB)
//
// Lines are formatted on demand from the viewer's BlockFile and kept in a small LRU cache. There
// is no scan: the line count follows from the size at construction, and the source is complete
// at once. Used on the viewer thread only.
//
// Lock order: lock_ (this source), then the BlockFile's lock.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/line_source.h"
#include "engine/lru_map.h"

namespace orvane::engine {

class HexLineSource : public LineSource {
 public:
  // width: the columns available. When it cannot hold one word the source still shows one word
  // per line (bytesPerLine is never 0); lines are then wider than width.
  HexLineSource(BlockFile* file, std::uint16_t width, std::uint32_t cacheLines,
                std::uint32_t wordSize, bool littleEndian);
  ~HexLineSource() override;

  bool GetLine(std::uint64_t line, LineRecord** record) override;

  std::uint16_t LineWidth() const { return lineWidth_; }
  std::uint16_t GivenWidth() const { return givenWidth_; }
  // 0..3 for word sizes 1, 2, 4, 8; -1 otherwise.
  int WordSizeLog2() const;
  std::uint32_t BytesPerLine() const { return wordSize_ * wordsPerLine_; }
  // Kept for the setting; the formatting always reads words as little-endian numbers.
  bool LittleEndian() const { return littleEndian_; }
  std::uint64_t LineToOffset(std::uint64_t line) const { return line * BytesPerLine(); }
  std::uint64_t OffsetToLine(std::uint64_t offset) const { return offset / BytesPerLine(); }

  // Statistics for the file-information page.
  std::uint64_t HexCacheBytes();
  std::uint64_t CachedLineCount();

 private:
  std::unique_ptr<LineRecord> Format(std::uint64_t line);

  // Constants after construction.
  std::uint16_t lineWidth_ = 0;
  std::uint16_t givenWidth_;
  std::uint32_t wordSize_;
  bool littleEndian_;
  std::uint32_t wordsPerLine_ = 1;
  bool wideAddress_ = false;
  // Guarded by lock_.
  std::vector<std::uint8_t> data_;  // one line's bytes
  LruMap<LineRecord*> lineCache_;   // line number -> owned record
};

}  // namespace orvane::engine
