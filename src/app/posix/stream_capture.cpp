/*
 * Copies a readable descriptor into a private temporary file on a worker thread, keeping only what
 * the capture limits allow. Start duplicates the input, creates the file, registers it for
 * deletion at exit, makes the stop pipe and launches Run. Run waits on the input and the stop pipe
 * together, writes each chunk at once, and ends on end of input, a failed write or a reached
 * limit. Stop wakes and joins the thread, closes every descriptor and removes the file; captured_,
 * ended_ and stopReason_ are the atomics the owner reads meanwhile.
 */
#include "app/posix/stream_capture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/posix/exit_cleanup.h"
#include "platform/file_ops.h"

namespace orvane::app::posix {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Writes all of data, retrying interrupted and short writes; false on an error.
bool WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string TemporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; trailing slashes are trimmed but a lone "/" stays, so
  // "/tmp//" becomes "/tmp".
  std::string folder = dir && *dir ? dir : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

StreamCapture::~StreamCapture() { Stop(); }

bool StreamCapture::Start(int inputFd, const CaptureLimits& limits, std::string* error) {
  limits_ = limits;
  if (!limits_.diskSpace) {
    const std::string folder = TemporaryFolder();
    // The folder is captured by value, so the default disk-space query outlives this call.
    limits_.diskSpace = [folder](std::uint64_t* available, std::uint64_t* total) {
      return platform::DiskSpace(folder, available, total);
    };
  }
  // A minimum of 3 keeps the duplicate off the standard descriptor numbers, and close-on-exec
  // keeps it out of started programs.
  input_ = ::fcntl(inputFd, F_DUPFD_CLOEXEC, 3);
  if (input_ < 0) {
    *error = "Could not duplicate stdin handle";
    return false;
  }
  std::string pattern = TemporaryFolder() + "/orvane-capture-XXXXXX";
  // mkostemp rewrites the X's in place, so it needs a writable, NUL-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  output_ = ::mkostemp(name.data(), O_CLOEXEC);  // mode 0600
  if (output_ < 0) {
    *error = "Could not create the capture file in " + TemporaryFolder() + ": " + std::strerror(errno);
    CloseFd(input_);
    return false;
  }
  fileName_ = name.data();
  cleanupSlot_ = AddFileToDeleteOnExit(fileName_);
  if (::pipe2(stopPipe_, O_CLOEXEC) != 0) {
    *error = std::string("Could not start reading the input: ") + std::strerror(errno);
    // No thread is running yet, so Stop only closes the descriptors and deletes the file.
    Stop();
    return false;
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

void StreamCapture::Run() {
  std::vector<char> buffer(kChunkBytes);
  for (;;) {
    pollfd fds[2] = {{input_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    const int n = ::poll(fds, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // A stop request wins over pending input, which is then left unread.
    if (fds[1].revents) break;
    // Hang-up and error events fall through so that read reports the end or the failure.
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
    const ssize_t got = ::read(input_, buffer.data(), buffer.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      // The writer closed its end (or reading failed): nothing more will come. The file
      // stays as it is and the viewer keeps showing it.
      ended_ = true;
      return;
    }
    CaptureStop why = CaptureStop::kNone;
    // When a limit is reached, keep can be less than got and why is set; the kept prefix is still
    // written before the capture stops.
    const std::size_t keep = CaptureAllowance(limits_, captured_.load(), static_cast<std::size_t>(got), &why);
    if (keep > 0 && !WriteAll(output_, buffer.data(), keep)) why = CaptureStop::kWriteFailed;
    else captured_ += keep;
    if (why != CaptureStop::kNone) {
      // Nothing more is read: the writer sees the pipe closed (for standard input once the
      // program's own descriptor is gone too), and what was captured stays viewable.
      CloseFd(input_);
      stopReason_ = why;
      ended_ = true;
      return;
    }
  }
}

void StreamCapture::Stop() {
  if (thread_.joinable()) {
    const char wake = 1;
    (void)!::write(stopPipe_[1], &wake, 1);
    thread_.join();
  }
  CloseFd(stopPipe_[0]);
  CloseFd(stopPipe_[1]);
  CloseFd(input_);
  CloseFd(output_);
  // An empty name means nothing was created or Stop already ran, so a second Stop does nothing
  // more here.
  if (!fileName_.empty()) {
    ::unlink(fileName_.c_str());
    ForgetFileToDeleteOnExit(cleanupSlot_);
    cleanupSlot_ = -1;
    fileName_.clear();
  }
}

}  // namespace orvane::app::posix
