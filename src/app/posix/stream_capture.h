// Copies a stream (standard input, a pipe or FIFO, a file that reports no size) into a capture
// file while the viewer shows that file (tailing on), so that it can be viewed as it arrives.
//
// The file is created with mkstemp in $TMPDIR (or /tmp), mode 0600, under a name no other
// capture can take. Every byte is kept as it came (no text translation, NULs included), and
// each chunk is written as soon as it was read, so the viewer's tail updates see it.
//
// A capture never fills the disk and stops at the size cap (app/capture_guard.h). A stopped
// capture closes its input (so the writer learns that nobody reads), keeps what it has and
// says why it stopped.
//
// Threads: the capture thread reads and writes; the owner starts and stops it and reads the
// atomics. Stop never waits for input: the thread waits on the input and a stop pipe together,
// so a writer that keeps the pipe open without writing cannot hold up the end of the program.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "app/capture_guard.h"

namespace orvane::app::posix {

using app::CaptureLimits;
using app::CaptureRoom;
using app::CaptureStop;
using app::CaptureStopNotice;

class StreamCapture {
 public:
  StreamCapture() = default;
  ~StreamCapture();  // stops the thread, closes everything and deletes the file
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;

  // Creates the capture file and starts copying from inputFd (not owned; it is duplicated).
  // False with *error set when the file or the thread could not be made.
  bool Start(int inputFd, const CaptureLimits& limits, std::string* error);
  // Ends the copying (without waiting for input), closes the file and deletes it.
  void Stop();

  const std::string& FileName() const { return fileName_; }
  // Bytes written to the capture file so far.
  std::uint64_t BytesCaptured() const { return captured_.load(); }
  // True once the writer closed its end, reading failed or the capture stopped.
  bool InputEnded() const { return ended_.load(); }
  CaptureStop StopReason() const { return stopReason_.load(); }

 private:
  void Run();
  int input_ = -1;              // our duplicate of the input
  int output_ = -1;             // the capture file
  int stopPipe_[2] = {-1, -1};  // the owner writes one byte to end the thread's wait
  int cleanupSlot_ = -1;        // the file's slot in the exit cleanup
  std::string fileName_;
  CaptureLimits limits_;
  std::thread thread_;
  std::atomic<std::uint64_t> captured_{0};
  std::atomic<bool> ended_{false};
  std::atomic<CaptureStop> stopReason_{CaptureStop::kNone};
};

// The folder for temporary files: $TMPDIR when set and not empty, else /tmp.
std::string TemporaryFolder();

}  // namespace orvane::app::posix
