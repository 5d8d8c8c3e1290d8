// POSIX read-only files: open + pread. "No buffering" is O_DIRECT where the file system accepts
// it; otherwise (and for any read O_DIRECT refuses) plain reads with fadvise hints.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/error_text.h"
#include "platform/file.h"
#include "platform/posix/syscall_hooks.h"
#include "platform/posix/time_posix.h"

namespace orvane::platform {

using posix::Syscalls;

ReadOnlyFile::~ReadOnlyFile() { Close(); }

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      flags_(other.flags_),
      bypassesCache_(other.bypassesCache_.load()) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, -1);
    flags_ = other.flags_;
    bypassesCache_ = other.bypassesCache_.load();
  }
  return *this;
}

bool ReadOnlyFile::Open(const std::string& path, OpenFlags flags, std::uint32_t* osError) {
  Close();
  flags_ = flags;
  bypassesCache_ = false;
  int fd = -1;
  // Without blocking: opening a FIFO nobody writes to (or a serial line waiting for its carrier)
  // would otherwise wait for ever. The file's type decides afterwards.
  const int how = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (flags.noBuffering) {
    fd = Syscalls().open(path.c_str(), how | O_DIRECT, 0);
    bypassesCache_ = fd >= 0;
  }
  if (fd < 0) fd = Syscalls().open(path.c_str(), how, 0);
  if (fd < 0) {
    if (osError) *osError = static_cast<std::uint32_t>(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    // Only regular files have the size and the positioned reads the reader relies on.
    ::close(fd);
    if (osError) *osError = S_ISDIR(st.st_mode) ? EISDIR : kErrorNotAFile;
    return false;
  }
  const int status = ::fcntl(fd, F_GETFL, 0);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  if (flags.sequential) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (flags.noBuffering && !bypassesCache_) ::posix_fadvise(fd, 0, 0, POSIX_FADV_NOREUSE);
  handle_ = fd;
  if (osError) *osError = 0;
  return true;
}

void ReadOnlyFile::Close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

bool ReadOnlyFile::IsOpen() const { return handle_ >= 0; }

bool ReadOnlyFile::ReadAt(std::uint64_t offset, void* buffer, std::uint32_t count,
                          std::uint32_t* bytesRead, std::uint32_t* osError) {
  const int fd = static_cast<int>(handle_);
  std::uint32_t done = 0;
  while (done < count) {
    ssize_t n = Syscalls().pread(fd, static_cast<char*>(buffer) + done, count - done,
                        static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    const int readError = n < 0 ? errno : 0;
    if (readError == EINVAL && bypassesCache_) {
      // The file system took O_DIRECT at open but refuses this transfer: fall back to cached
      // reads for this file rather than failing.
      int fl = Syscalls().fcntl(fd, F_GETFL, 0);
      if (fl >= 0 && Syscalls().fcntl(fd, F_SETFL, fl & ~O_DIRECT) == 0) {
        bypassesCache_ = false;
        continue;
      }
    }
    if (n < 0) {  // the read's own error, not that of a failed fallback
      if (bytesRead) *bytesRead = done;
      if (osError) *osError = static_cast<std::uint32_t>(readError);
      return false;
    }
    if (n == 0) break;  // end of file
    done += static_cast<std::uint32_t>(n);
  }
  if (bytesRead) *bytesRead = done;
  if (osError) *osError = 0;
  return true;
}

namespace {
// Pieces handed to one preadv; well under every system's IOV_MAX.
constexpr int kMaxScatterPieces = 256;
}  // namespace

bool ReadOnlyFile::ReadAtScatter(std::uint64_t offset, std::uint8_t* const* buffers,
                                 std::uint32_t count, std::uint32_t pieceBytes,
                                 std::uint32_t* bytesRead, std::uint32_t* osError) {
  const int fd = static_cast<int>(handle_);
  const std::uint64_t total = std::uint64_t{count} * pieceBytes;
  std::uint64_t done = 0;
  auto finish = [&](bool ok, std::uint32_t err) {
    if (bytesRead) *bytesRead = static_cast<std::uint32_t>(done);
    if (osError) *osError = err;
    return ok;
  };
  while (done < total) {
    iovec iov[kMaxScatterPieces];
    int n = 0;
    for (std::uint64_t at = done; at < total && n < kMaxScatterPieces; ++n) {
      const auto off = static_cast<std::uint32_t>(at % pieceBytes);
      iov[n].iov_base = buffers[at / pieceBytes] + off;
      iov[n].iov_len = pieceBytes - off;
      at += pieceBytes - off;
    }
    const ssize_t r = Syscalls().preadv(fd, iov, n, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno == EINVAL && bypassesCache_) {
      // O_DIRECT refused: finish piece by piece, ReadAt falls back to cached reads.
      while (done < total) {
        const auto off = static_cast<std::uint32_t>(done % pieceBytes);
        std::uint32_t got = 0, err = 0;
        if (!ReadAt(offset + done, buffers[done / pieceBytes] + off, pieceBytes - off, &got, &err))
          return finish(false, err);
        done += got;
        if (got < pieceBytes - off) break;
      }
      return finish(true, 0);
    }
    if (r < 0) return finish(false, static_cast<std::uint32_t>(errno));
    if (r == 0) break;  // end of file
    done += static_cast<std::uint64_t>(r);
  }
  return finish(true, 0);
}

bool ReadOnlyFile::GetSize(std::uint64_t* size, std::uint32_t* osError) const {
  struct stat st {};
  if (::fstat(static_cast<int>(handle_), &st) != 0) {
    if (osError) *osError = static_cast<std::uint32_t>(errno);
    return false;
  }
  *size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool ReadOnlyFile::GetLastWriteTime(FileTime* time) const {
  struct stat st {};
  if (::fstat(static_cast<int>(handle_), &st) != 0) return false;
  *time = ToFileTime(st.st_mtim);
  return true;
}

bool ReadOnlyFile::GetInformation(FileInformation* info) const {
  const int fd = static_cast<int>(handle_);
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
    info->volumeSerial = static_cast<std::uint32_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor));
    info->fileIndex = sx.stx_ino;
    info->creationTime = (sx.stx_mask & STATX_BTIME)
                             ? ToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                             : 0;
    info->lastWriteTime = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    info->size = sx.stx_size;
    return true;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  info->volumeSerial = static_cast<std::uint32_t>(st.st_dev);
  info->fileIndex = st.st_ino;
  info->creationTime = 0;  // no birth time known: identity rests on index, size and write time
  info->lastWriteTime = ToFileTime(st.st_mtim);
  info->size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

void ForceSteppedFilePositioning(bool) {}

}  // namespace orvane::platform
