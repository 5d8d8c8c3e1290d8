// Standard-input capture of the Windows program: when no file is named, what arrives on
// standard input is copied by a background thread into a capture file, which the window shows
// with tailing on. Every byte is kept as it arrived (binary copy). The file lives in the
// temporary folder under a name created exclusively, so two captures never share a file; the
// owner deletes it when the window closes.
//
// A capture never fills the disk and stops at the size cap (app/capture_guard.h): a stopped
// capture reads no more, closes its input, keeps what it has and tells why (StopReason), which
// the window shows in the bottom bar.
//
// Threads: the start-up thread creates and destroys the capture; the capture thread reads the
// input and appends to the file. A pipe is polled for waiting bytes instead of blocking in a
// read, so stopping never waits on a writer that keeps its end open; a pipe the system cannot
// poll is read by a detached reader thread that hands its bytes over through ReaderState (its
// own lock, a leaf) and may stay blocked until the process ends. stop_ (an event) is the
// owner's hand-over to the capture thread; captured_ and stopReason_ (atomics, written by the
// capture thread) are the capture thread's word to the owner.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "app/capture_guard.h"
#include "engine/worker_thread.h"

namespace orvane::app::win32 {

inline constexpr const char* kPipeErrorText = "Could not duplicate stdin handle";
inline constexpr const char* kPipeErrorCaption = "Orvane Pipe Error";

class StdinCapture : public engine::WorkerThread {
 public:
  // How a pipe is read: polled for waiting bytes where the system can (kAuto), or always
  // through the blocking reader thread.
  enum class ReadMode { kAuto, kReaderThread };
  struct ReaderState;

  // Takes ownership of input. Creates the capture file in folder (the temporary folder when
  // empty); Ok() tells whether that worked. Limits without a disk ask the folder's disk.
  StdinCapture(HANDLE input, const std::string& folder = {}, ReadMode mode = ReadMode::kAuto,
               CaptureLimits limits = {});
  // Stops the thread (without waiting for more input) and closes the handles; the file stays.
  ~StdinCapture() override;
  StdinCapture(const StdinCapture&) = delete;
  StdinCapture& operator=(const StdinCapture&) = delete;

  bool Ok() const { return output_ != INVALID_HANDLE_VALUE; }
  const std::string& CaptureFileName() const { return fileName_; }
  // Asks the thread to end and waits until it has.
  void Stop();
  // Bytes written to the capture file so far.
  std::uint64_t BytesCaptured() const { return captured_.load(); }
  // Why the capture stopped before its input ended (kNone while it goes on or after the end).
  CaptureStop StopReason() const { return stopReason_.load(); }

 protected:
  bool Run() override;

 private:
  // Copies what is waiting now; false once the input has ended for good (the writer closed
  // the pipe) or failed.
  bool Drain();
  bool StartReader();
  bool DrainReader();
  // Tells the blocking reader, if any, to keep no more bytes and end after its current read.
  void AbandonReader();
  // Writes what the guard allows; false when the capture stops (StopReason says why).
  bool Append(const char* bytes, DWORD count);
  bool WriteAll(const char* bytes, DWORD count);

  HANDLE pipe_ = INVALID_HANDLE_VALUE;    // the duplicated standard input (owned)
  HANDLE output_ = INVALID_HANDLE_VALUE;  // the capture file (owned)
  HANDLE stop_ = nullptr;                 // manual-reset: the owner wants the thread to end
  bool isPipe_ = false;
  ReadMode mode_ = ReadMode::kAuto;
  std::shared_ptr<ReaderState> reader_;  // the blocking reader's hand-over, when there is one
  std::string fileName_;
  CaptureLimits limits_;
  std::atomic<std::uint64_t> captured_{0};
  std::atomic<CaptureStop> stopReason_{CaptureStop::kNone};
};

// Duplicates the process's standard input and starts capturing it within limits; null when
// standard input cannot be duplicated or the capture file cannot be created.
std::unique_ptr<StdinCapture> StartCapture(const CaptureLimits& limits);

// "_$orv" + 16 characters of [0-9a-z] + ".tmp".
std::string MakeCaptureName(std::uint64_t random);

}  // namespace orvane::app::win32
