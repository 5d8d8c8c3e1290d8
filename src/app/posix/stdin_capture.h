// Copies the program's standard input into a capture file while the viewer shows that file
// (tailing on), so that piped output can be viewed as it arrives.
//
// The file is created with mkstemp in $TMPDIR (or /tmp), mode 0600, under a name no other
// capture can take. Every byte is kept as it came (no text translation, NULs included), and
// each chunk is written as soon as it was read, so the viewer's tail updates see it.
//
// Threads: the capture thread reads and writes; the owner starts and stops it. Stop never
// waits for input: the thread waits on standard input and a stop pipe together, so a writer
// that keeps the pipe open without writing cannot hold up the end of the program.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace orvane::app::posix {

class StdinCapture {
 public:
  StdinCapture() = default;
  ~StdinCapture();  // stops the thread, closes everything and deletes the file
  StdinCapture(const StdinCapture&) = delete;
  StdinCapture& operator=(const StdinCapture&) = delete;

  // Creates the capture file and starts copying from inputFd (not owned; it is duplicated).
  // False with *error set when the file or the thread could not be made.
  bool Start(int inputFd, std::string* error);
  // Ends the copying (without waiting for input), closes the file and deletes it.
  void Stop();

  const std::string& FileName() const { return fileName_; }
  // Bytes written to the capture file so far.
  std::uint64_t BytesCaptured() const { return captured_.load(); }
  // True once the writer closed its end (or reading failed).
  bool InputEnded() const { return ended_.load(); }

 private:
  void Run();

  int input_ = -1;              // our duplicate of standard input
  int output_ = -1;             // the capture file
  int stopPipe_[2] = {-1, -1};  // the owner writes one byte to end the thread's wait
  std::string fileName_;
  std::thread thread_;
  std::atomic<std::uint64_t> captured_{0};
  std::atomic<bool> ended_{false};
};

// The folder for temporary files: $TMPDIR when set and not empty, else /tmp.
std::string TemporaryFolder();

}  // namespace orvane::app::posix
