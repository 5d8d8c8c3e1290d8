// A numbered sequence of display lines, the thing the viewer draws and searches. The text-mode
// line database and the hex-mode source implement it.
//
// Records handed out by GetLine stay owned by the source; GetLineCopy returns an owned copy.
//
// Concurrency: lineCount, progress, widestLine, abortRequested and complete are single values
// written by one thread (the scanner) and read by others without the lock; they are atomics so
// that readers see whole values (a stale one is fine for one pass of the viewer loop). Every
// other piece of state of a subclass is guarded by lock_. Lock order: a source's lock may be
// held while its BlockFile's lock is taken, never the reverse.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/line_record.h"
#include "engine/owner_lock.h"

namespace orvane::engine {

class BlockFile;

class LineSource {
 public:
  explicit LineSource(BlockFile* file);
  virtual ~LineSource();
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;

  // The record of line, owned by the source and valid until it leaves the source's cache (for
  // the line database: until its chunk is dropped, which its scanner thread may do at any time
  // it holds the lock). Callers hold Lock() for as long as they use the record; outside the
  // engine use line_access.h, whose LineRef does that for them.
  virtual bool GetLine(std::uint64_t line, LineRecord** record) = 0;
  // GetLine, then a new copy of the record with its text and runs, owned by the caller.
  virtual bool GetLineCopy(std::uint64_t line, std::unique_ptr<LineRecord>* copy);

  std::uint64_t GetLineCount() const { return lineCount_.load(std::memory_order_acquire); }
  void SetLineCount(std::uint64_t count) { lineCount_.store(count, std::memory_order_release); }
  bool IsComplete() const { return complete_.load(std::memory_order_acquire); }
  bool IsAbortRequested() const { return abortRequested_.load(std::memory_order_acquire); }
  void RequestAbort() { abortRequested_.store(true, std::memory_order_release); }
  float GetProgress() const { return progress_.load(std::memory_order_relaxed); }
  void SetProgress(float percent) { progress_.store(percent, std::memory_order_relaxed); }
  std::uint16_t GetWidestLine() const { return widestLine_.load(std::memory_order_relaxed); }
  void SetWidestLine(std::uint16_t width) { widestLine_.store(width, std::memory_order_relaxed); }
  BlockFile* File() const { return file_; }

  // The source's lock, for callers that read several values consistently.
  void Lock() { lock_.Lock(); }
  void Unlock() { lock_.Unlock(); }

  // Holds a source's lock for a scope.
  class Guard {
   public:
    explicit Guard(LineSource& source) : source_(source) { source_.Lock(); }
    ~Guard() { source_.Unlock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    LineSource& source_;
  };

 protected:
  void SetComplete(bool complete) { complete_.store(complete, std::memory_order_release); }
  void ClearAbort() { abortRequested_.store(false, std::memory_order_release); }

  OwnerLock lock_;

 private:
  std::atomic<float> progress_{0.0f};
  BlockFile* file_;  // not owned
  std::atomic<std::uint16_t> widestLine_{0};
  std::atomic<std::uint64_t> lineCount_{0};
  std::atomic<bool> abortRequested_{false};
  std::atomic<bool> complete_{false};
};

}  // namespace orvane::engine
