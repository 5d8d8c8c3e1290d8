// Checked access to the lines of the viewer's current text source, for the renderer and the
// search driver. Failures of the source become std::runtime_error with fixed texts, which the
// viewer's top-level handlers report.
//
// Records belong to the source, which may free them on its scanner thread at any time it does
// not hold the source's lock (a tail update dropping every chunk, a file that shrank or was
// rotated, the chunk cache evicting). So no record leaves this interface bare: a LineRef either
// holds the source's lock for as long as it lives, or owns what it points at. Keep LineRefs
// short-lived (the scanner waits for the lock to publish) and never keep the raw pointer past
// the LineRef. The source's lock is recursive for its holder, and it is taken before the
// source's BlockFile lock, as everywhere in the engine.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/line_source.h"

namespace orvane::engine {

class LineRef {
 public:
  LineRef() = default;
  // Borrows a record of source: the caller already holds source's lock once; the LineRef holds
  // it once more and releases that hold when it goes.
  static LineRef Borrowed(LineSource& source, const LineRecord* record);
  // Owns a record made for the caller (no lock).
  static LineRef Owned(std::unique_ptr<LineRecord> record);

  LineRef(LineRef&& other) noexcept;
  LineRef& operator=(LineRef&& other) noexcept;
  LineRef(const LineRef&) = delete;
  LineRef& operator=(const LineRef&) = delete;
  ~LineRef();

  const LineRecord* get() const { return record_; }
  const LineRecord* operator->() const { return record_; }
  const LineRecord& operator*() const { return *record_; }
  explicit operator bool() const { return record_ != nullptr; }
  // True when this LineRef holds the source's lock (a borrowed record).
  bool HoldsLock() const { return source_ != nullptr; }

 private:
  void Release();
  LineSource* source_ = nullptr;  // set while the lock is held for a borrowed record
  const LineRecord* record_ = nullptr;
  std::unique_ptr<LineRecord> owned_;
};

// The record of line, borrowed from the source under its lock.
LineRef GetLine(LineSource& source, std::uint64_t line);

// The same, with the error texts of the range accessors below (for a caller that walks or joins
// the lines of a logical line itself).
LineRef GetLineOfRange(LineSource& source, std::uint64_t line);

// Finds the last display line of the logical line starting at first: the first line from first
// on that ends with a line feed, or limit - 1. Returns false (last = first) when first >= limit.
// Each record is read under the source's lock.
bool FindLogicalLineEnd(LineSource& source, std::uint64_t first, std::uint64_t limit,
                        std::uint64_t* last);

// Lines first..last joined into one record. A single line is the source's own record, borrowed
// under its lock; several are joined into a new owned record (no colour runs). lengths, when
// given, receives the units each line contributed.
LineRef GetLineRange(LineSource& source, std::uint64_t first, std::uint64_t last,
                     std::vector<std::uint32_t>* lengths = nullptr);

}  // namespace orvane::engine
