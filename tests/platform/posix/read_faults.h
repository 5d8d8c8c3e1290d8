// A misbehaving file system for the platform's read calls, installed below the platform seam
// through the system call table: reads that fail, that come back in short pieces, a file that
// shrank after it was opened, and a file system that takes O_DIRECT at open but refuses every
// direct transfer with EINVAL. Both ways of asynchronous reading see the same faults: the
// reader threads through pread, the kernel ring through each completion's result.
//
// One ReadFaults object at a time; the plan is read from any thread (reader threads, the ring's
// reaping thread), so its fields are atomics.
#pragma once
#include <fcntl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/posix/syscall_hooks.h"

namespace orvane::test {

class ReadFaults {
 public:
  // What reads do while the object lives. Every field may be changed at any time.
  struct Plan {
    std::atomic<int> failErrno{0};       // nonzero: reads fail with this error ...
    std::atomic<int> failTimes{-1};      // ... this many more times (-1: always)
    std::atomic<std::uint32_t> chunk{0};  // nonzero: a read delivers at most this many bytes
    std::atomic<std::uint64_t> endAt{~std::uint64_t{0}};  // the file seems to end here
    std::atomic<bool> refuseDirect{false};  // O_DIRECT taken at open, every transfer refused
    std::atomic<int> reads{0};              // pread, preadv and ring completions seen
  };

  ReadFaults() { Reset(); }
  ReadFaults(const ReadFaults&) = delete;
  ReadFaults& operator=(const ReadFaults&) = delete;

  static Plan& plan() {
    static Plan p;
    return p;
  }
  // The file descriptors opened with O_DIRECT while refuseDirect is set, until F_SETFL clears
  // the flag (-1: a free slot).
  static std::array<std::atomic<int>, 8>& directFds() {
    static std::array<std::atomic<int>, 8> fds;
    return fds;
  }

 private:
  using Table = platform::posix::SyscallTable;
  static Table& T() { return platform::posix::Syscalls(); }

  static void Reset() {
    Plan& p = plan();
    p.failErrno = 0;
    p.failTimes = -1;
    p.chunk = 0;
    p.endAt = ~std::uint64_t{0};
    p.refuseDirect = false;
    p.reads = 0;
    for (auto& fd : directFds()) fd = -1;
  }

  static bool IsDirect(int fd) {
    for (const auto& slot : directFds())
      if (fd >= 0 && slot.load() == fd) return true;
    return false;
  }
  static void MarkDirect(int fd) {
    for (auto& slot : directFds()) {
      int free = -1;
      if (slot.compare_exchange_strong(free, fd)) return;
    }
  }
  static void ClearDirect(int fd) {
    for (auto& slot : directFds()) {
      int mine = fd;
      slot.compare_exchange_strong(mine, -1);
    }
  }

  // The error this read fails with, or 0.
  static int TakeFailure() {
    Plan& p = plan();
    const int err = p.failErrno.load();
    if (err == 0) return 0;
    int times = p.failTimes.load();
    while (times != -1) {
      if (times == 0) return 0;
      if (p.failTimes.compare_exchange_weak(times, times - 1)) break;
    }
    return err;
  }

  // How many of count bytes at offset the faulty file system delivers.
  static std::uint64_t Deliverable(std::uint64_t offset, std::uint64_t count) {
    const std::uint64_t end = plan().endAt.load();
    std::uint64_t n = offset >= end ? 0 : std::min(count, end - offset);
    if (const std::uint32_t chunk = plan().chunk.load()) n = std::min<std::uint64_t>(n, chunk);
    return n;
  }

  static int Open(const char* path, int flags, mode_t mode) {
    if (!(flags & O_DIRECT) || !plan().refuseDirect) return T().open.real(path, flags, mode);
    const int fd = T().open.real(path, flags & ~O_DIRECT, mode);
    if (fd >= 0) MarkDirect(fd);
    return fd;
  }
  static int Fcntl(int fd, int cmd, int arg) {
    if (!IsDirect(fd)) return T().fcntl.real(fd, cmd, arg);
    if (cmd == F_GETFL) {
      const int fl = T().fcntl.real(fd, cmd, arg);
      return fl < 0 ? fl : fl | O_DIRECT;
    }
    if (cmd == F_SETFL && !(arg & O_DIRECT)) ClearDirect(fd);
    return T().fcntl.real(fd, cmd, arg & ~O_DIRECT);
  }
  static ssize_t Pread(int fd, void* buffer, size_t count, off_t offset) {
    ++plan().reads;
    if (IsDirect(fd)) return errno = EINVAL, -1;
    if (const int err = TakeFailure()) return errno = err, -1;
    return T().pread.real(fd, buffer, Deliverable(static_cast<std::uint64_t>(offset), count), offset);
  }
  // A short preadv is legal: deliver what the first piece holds, within the plan.
  static ssize_t Preadv(int fd, const iovec* iov, int iovcnt, off_t offset) {
    if (iovcnt < 1) return T().preadv.real(fd, iov, iovcnt, offset);
    return Pread(fd, iov[0].iov_base, iov[0].iov_len, offset);
  }
  // The ring read the real bytes; its result is what the faulty file system would have said.
  static int RingResult(int fd, std::uint64_t offset, std::uint32_t, int result) {
    ++plan().reads;
    if (IsDirect(fd)) return -EINVAL;
    if (const int err = TakeFailure()) return -err;
    if (result <= 0) return result;
    return static_cast<int>(Deliverable(offset, static_cast<std::uint64_t>(result)));
  }

  platform::posix::ScopedSyscall<Table::OpenFn> open_{T().open, &Open};
  platform::posix::ScopedSyscall<Table::FcntlFn> fcntl_{T().fcntl, &Fcntl};
  platform::posix::ScopedSyscall<Table::PreadFn> pread_{T().pread, &Pread};
  platform::posix::ScopedSyscall<Table::PreadvFn> preadv_{T().preadv, &Preadv};
  platform::posix::ScopedSyscall<Table::RingResultFn> ring_{T().ring_result, &RingResult};
};

}  // namespace orvane::test
