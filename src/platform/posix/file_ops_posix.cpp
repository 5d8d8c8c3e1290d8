/*
 * Whole-file operations on POSIX. Open, write, close and rename go through posix::Syscalls(), free
 * space comes from statvfs, and compression is the file's ioctl flag.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/file_ops.h"
#include "platform/posix/syscall_hooks.h"

namespace orvane::platform {

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size) {
  const posix::SyscallTable& sys = posix::Syscalls();
  // The mode 0666 is reduced by the process umask.
  const int fd = sys.open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const auto* bytes = static_cast<const char*>(data);
  bool ok = true;
  for (std::size_t done = 0; ok && done < size;) {
    const ssize_t n = sys.write(fd, bytes + done, size - done);
    // A write interrupted by a signal is retried; a zero or negative count ends the loop as a
    // failure.
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // Close runs even after a failed write, so the descriptor is released, and a failing close fails
  // the whole write.
  ok = sys.close(fd) == 0 && ok;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

bool RenameReplacing(const std::string& from, const std::string& to) {
  return posix::Syscalls().rename(from.c_str(), to.c_str()) == 0;
}

bool DiskSpace(const std::string& folder, std::uint64_t* available, std::uint64_t* total) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return false;
  *available = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
  *total = static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
  return true;
}

bool TrySetCompression(const std::string& path) {
  // The per-file compression flag; honoured by file systems that compress (e.g. btrfs),
  // refused by the others.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  // A file that already carries the flag skips the set call and reports success.
  if (ok && !(flags & FS_COMPR_FL)) {
    flags |= FS_COMPR_FL;
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

}  // namespace orvane::platform
